// Hands the layout of the Evolutions graph to its worker and answers the graph. Only the latest
// request counts: a newer one drops the work of an older one still running, so stepping through
// the eggs never waits for the trees passed on the way.

import type { Egg, Monster, StatDef } from '../document/schema';
import type { GraphElements } from './eggTreeLayout';

export interface GraphRequest {
  id: number;
  eggId: number | 'all';
  eggs: readonly Egg[];
  monsters: readonly Monster[];
  statCatalog: readonly StatDef[];
}

export interface GraphReply {
  id: number;
  graph: GraphElements;
}

export interface GraphBuilder {
  /** The laid-out graph, or null when a newer request came first. */
  build(request: Omit<GraphRequest, 'id'>): Promise<GraphElements | null>;
  stop(): void;
}

export function graphBuilder(): GraphBuilder {
  let worker: Worker | null = null;
  let latest = 0;
  let waiting: { id: number; resolve: (graph: GraphElements | null) => void } | null = null;

  const answer = (graph: GraphElements | null) => {
    const served = waiting;
    waiting = null;
    served?.resolve(graph);
  };
  const stop = () => {
    worker?.terminate();
    worker = null;
    answer(null);
  };

  const start = () => {
    const started = new Worker(new URL('./layoutWorker.ts', import.meta.url), { type: 'module' });
    started.onmessage = ({ data }: MessageEvent<GraphReply>) => {
      if (data.id === waiting?.id) answer(data.graph);
    };
    started.onerror = (event) => {
      console.error('The evolution graph could not be laid out:', event.message);
      stop();
    };
    return started;
  };

  return {
    build(request) {
      // The worker keeps the geometry it laid out before; it is ended only to drop work.
      if (waiting) stop();
      worker ??= start();
      const id = ++latest;
      const graph = new Promise<GraphElements | null>((resolve) => (waiting = { id, resolve }));
      worker.postMessage({ ...request, id } satisfies GraphRequest);
      return graph;
    },
    stop
  };
}
