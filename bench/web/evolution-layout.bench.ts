// @vitest-environment node
// Cost of the evolution graph's layout and edge routing, against the layered layout library
// (dagre) laying out the same graph by itself, measured in the same run on the same rosters.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts evolution
//
// Goal: one tree at most 1.5 times dagre alone at every size, where dagre gets the graph the
// column layout gives it (every node, the edges from one stage to the next), so the ratio is what
// the layout, the routing and the separation passes add to that one run. Dagre laying out every
// edge itself, as a dagre-only view would, is printed beside it. Every sample is a roster of its own,
// so neither the kept dagre orders nor the kept geometries help the cold figures; the relabel
// figure is the same tree again after a rename, which the kept geometry serves. The figures are
// printed, never asserted.

import { createRequire } from 'node:module';
import { beforeAll, test } from 'vitest';
import { builtInStatCatalog } from '../../web/document/catalogs';
import type { Monster } from '../../web/document/schema';
import { layoutAllEggs, layoutSingleEgg } from '../../web/evolution/eggTreeLayout';
import { layeredLayoutOptions } from '../../web/evolution/layoutConstants';
import { buildTreeGraph, type TreeGraph } from '../../web/evolution/treeGraph';
import { seededRandom } from '../../web/document/seededRandom';
import { egg, monster, randomRoster } from '../../web/evolution/testTrees';
import { median, time } from './timing';

// The front end's own copy of dagre, the one its column layout calls, so its runs can be counted.
const dagre: typeof import('../../web/node_modules/@dagrejs/dagre') = createRequire(new URL('../../web/', import.meta.url))(
  '@dagrejs/dagre'
);

const edgesPerMember = 2.7;

/** Dagre laying out the whole tree graph, every edge included, as a dagre-only view would. */
function dagreWholeGraph(tree: TreeGraph): void {
  const graph = new dagre.graphlib.Graph({ directed: true, multigraph: true });
  graph.setGraph({ ...layeredLayoutOptions });
  for (const node of tree.layoutNodes) graph.setNode(node.id, { width: node.width, height: node.height });
  tree.layoutEdges.forEach((edge, i) => graph.setEdge(edge.from, edge.to, {}, String(i)));
  dagre.layout(graph);
}

/** Dagre as the column layout calls it: only the edges from one stage to the next. */
function dagreNextStageEdges(tree: TreeGraph): void {
  const stage = new Map(tree.layoutNodes.map((node) => [node.id, node.stage]));
  const graph = new dagre.graphlib.Graph({ directed: true });
  graph.setGraph({ ...layeredLayoutOptions });
  graph.setDefaultEdgeLabel(() => ({}));
  for (const node of tree.layoutNodes) graph.setNode(node.id, { width: node.width, height: node.height });
  for (const edge of tree.layoutEdges) if (stage.get(edge.to) === stage.get(edge.from)! + 1) graph.setEdge(edge.from, edge.to, {});
  dagre.layout(graph);
}

/** Counts dagre's layout runs made inside `work`. */
function countDagreRuns(work: () => void): number {
  const layout = dagre.layout;
  let runs = 0;
  dagre.layout = (...args: Parameters<typeof layout>) => {
    runs++;
    return layout(...args);
  };
  try {
    work();
  } finally {
    dagre.layout = layout;
  }
  return runs;
}

function renamed(monsters: Monster[]): Monster[] {
  return monsters.map((m, i) => (i === 1 ? { ...m, name: `${m.name} renamed`, color: '#123456' } : m));
}

const row = (label: string, ms: number, extra = '') => console.log(`${label.padEnd(46)} ${ms.toFixed(2).padStart(9)} ms  ${extra}`);

/** Lets the test runner's messages through between samples of a long run. */
const breathe = () => new Promise((resolve) => setTimeout(resolve, 0));

// Warm every path once before measuring.
beforeAll(() => {
  layoutSingleEgg(egg(0, 0), randomRoster(seededRandom(1), 100, edgesPerMember), builtInStatCatalog);
});

test.each([50, 100, 200, 400])('one egg tree of %i members: layout and routing against dagre alone', async (size) => {
  const samples = size >= 200 ? 7 : 9;
  const figures = { whole: [] as number[], nextStage: [] as number[], ours: [] as number[], relabel: [] as number[], edges: 0 };
  for (let i = 0; i < samples; i++) {
    const monsters = randomRoster(seededRandom(1000 * size + i), size, edgesPerMember);
    const tree = buildTreeGraph(egg(0, 0), monsters, '');
    figures.edges += tree.layoutEdges.length;
    // Dagre on every edge takes about a minute at 400 members, longer than the test runner lets
    // a worker stay silent; three samples below that tell its size.
    if (i < 3 && size < 400) figures.whole.push(time(() => dagreWholeGraph(tree)));
    await breathe();
    figures.nextStage.push(time(() => dagreNextStageEdges(tree)));
    figures.ours.push(time(() => layoutSingleEgg(egg(0, 0), monsters, builtInStatCatalog)));
    const relabelled = renamed(monsters);
    figures.relabel.push(time(() => layoutSingleEgg(egg(0, 0), relabelled, builtInStatCatalog)));
    await breathe();
  }
  const whole = median(figures.whole);
  const nextStage = median(figures.nextStage);
  const ours = median(figures.ours);
  const ratio = ours / nextStage;
  console.log(`one egg tree of ${size} members, ${(figures.edges / samples).toFixed(0)} edges (${edgesPerMember} per member); medians of ${samples} rosters`);
  row('  dagre alone, the graph ours gives it (peer)', nextStage);
  if (figures.whole.length) row('  dagre alone, every edge (a dagre-only view)', whole);
  const besideWhole = figures.whole.length ? `  (${(ours / whole).toFixed(2)} × every-edge dagre)` : '';
  row('  layout + routing, cold', ours, `${ratio.toFixed(2)} × peer  ${ratio <= 1.5 ? 'within 1.5×' : 'OVER 1.5×'}${besideWhole}`);
  row('  after a rename (kept geometry)', median(figures.relabel));
});

/**
 * 200 monsters whose 16 hatch monsters' trees share subtrees: every monster grows from one or
 * two earlier ones, often of another egg's line, with about 2.7 links and defaults each.
 */
function sharedRoster(random: () => number): Monster[] {
  const pick = (n: number) => Math.floor(random() * n);
  const monsters: Monster[] = [];
  for (let id = 0; id < 200; id++) {
    const stage = id < 16 ? 0 : Math.min(6, 1 + Math.floor((id - 16) / 31));
    monsters.push(monster(id, stage));
  }
  const earlier = (id: number) => monsters.filter((m) => (m.stats.stage as number) === (monsters[id].stats.stage as number) - 1);
  for (let id = 16; id < 200; id++) {
    const parents = earlier(id);
    for (let k = 0; k < (random() < 0.5 ? 2 : 1); k++) parents[pick(parents.length)].evoLinks.push({ targetId: id, conditionSets: [], authors: [] });
  }
  let extra = Math.round(200 * edgesPerMember) - monsters.reduce((n, m) => n + m.evoLinks.length, 0);
  for (; extra > 0; extra--) {
    const source = monsters[16 + pick(184)];
    const target = random() < 0.8 ? monsters[pick(200)].id : source.id;
    if (source.defaultEvolutionId === null && random() < 0.3) source.defaultEvolutionId = target;
    else source.evoLinks.push({ targetId: target, conditionSets: [], authors: [] });
  }
  return monsters;
}

test('all eggs: 16 eggs over a 200-monster roster with shared subtrees', async () => {
  const eggs = Array.from({ length: 16 }, (_, id) => egg(id, id));
  layoutAllEggs(eggs, sharedRoster(seededRandom(1)), builtInStatCatalog);

  const samples = 5;
  const cold: number[] = [];
  const relabel: number[] = [];
  const dagreAlone: number[] = [];
  let coldRuns = 0;
  let relabelRuns = 0;
  let nodes = 0;
  for (let i = 0; i < samples; i++) {
    const monsters = sharedRoster(seededRandom(100 + i));
    const trees = eggs.map((e) => buildTreeGraph(e, monsters, `${e.id}:`));
    dagreAlone.push(time(() => trees.forEach(dagreNextStageEdges)));
    await breathe();
    coldRuns += countDagreRuns(() => cold.push(time(() => (nodes += layoutAllEggs(eggs, monsters, builtInStatCatalog).nodes.length))));
    const relabelled = renamed(monsters);
    relabelRuns += countDagreRuns(() => relabel.push(time(() => layoutAllEggs(eggs, relabelled, builtInStatCatalog))));
    await breathe();
  }
  console.log(`all eggs: 16 eggs, 200 monsters, ${(nodes / samples).toFixed(0)} nodes shown; medians of ${samples} rosters`);
  row('  dagre alone, each tree once, as ours gives it (peer)', median(dagreAlone), '16 dagre runs');
  const ratio = median(cold) / median(dagreAlone);
  row('  layout + routing, cold', median(cold), `${(coldRuns / samples).toFixed(0)} dagre runs, ${ratio.toFixed(2)} × peer`);
  row('  after a rename (kept geometry)', median(relabel), `${(relabelRuns / samples).toFixed(0)} dagre runs`);
});
