// Lays out the Evolutions graph on a thread of its own: a tree of hundreds of members takes the
// layout seconds, and the page keeps answering the keys and the pointer meanwhile.

import { layoutAllEggs, layoutSingleEgg } from './eggTreeLayout';
import type { GraphRequest, GraphReply } from './graphBuilder';

const scope = self as unknown as { onmessage: ((event: MessageEvent<GraphRequest>) => void) | null; postMessage(reply: GraphReply): void };

scope.onmessage = ({ data: { id, eggId, eggs, monsters, statCatalog } }) => {
  const egg = eggs.find((e) => e.id === eggId);
  const graph =
    eggId === 'all'
      ? layoutAllEggs(eggs, monsters, statCatalog)
      : egg
        ? layoutSingleEgg(egg, monsters, statCatalog)
        : { nodes: [], edges: [] };
  scope.postMessage({ id, graph });
};
