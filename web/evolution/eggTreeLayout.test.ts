// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { builtInStatCatalog } from '../document/catalogs';
import type { ColumnOrdering } from './columnOrder';
import { layoutEvolutionGraph } from './columnLayout';
import { layoutAllEggs, layoutEggTree, layoutSingleEgg, refineTreeLayout } from './eggTreeLayout';
import { layeredColumnOrder } from './columnOrder';
import { routeSpecs } from './edgeRouting';
import { seededRandom } from '../document/seededRandom';
import { egg, idOrder, monster, randomRoster } from './testTrees';
import { buildTreeGraph } from './treeGraph';

describe('graph elements', () => {
  it('labels nodes and edges for the view', () => {
    const monsters = [monster(0, null, [1], null, ''), { ...monster(1, 3), enemyOnly: true }];
    const { nodes, edges } = layoutSingleEgg(egg(2, 0, ''), monsters, builtInStatCatalog, idOrder);
    expect(nodes.map((node) => [node.id, node.type, node.data])).toEqual([
      ['egg:2', 'egg', { kind: 'egg', eggId: 2, name: 'Egg #2', baseSpriteId: 9002 }],
      ['d:0', 'monster', { kind: 'monster', monsterId: 0, color: '#000000', spriteId: 100, name: 'Untitled', stage: '—' }],
      ['d:1', 'monster', { kind: 'monster', monsterId: 1, color: 'var(--color-enemy-only)', spriteId: 116, name: 'M1', stage: 'Adult' }]
    ]);
    expect(edges.map(({ id, source, target, type, data }) => [id, source, target, type, { ...data, route: data.route.targetColor }])).toEqual([
      ['hatch:2', 'egg:2', 'd:0', 'hatch', { kind: 'hatch', color: 'var(--color-accent)', route: '#000000' }],
      [
        'evo:0:0',
        'd:0',
        'd:1',
        'evoEdge',
        { kind: 'evo', color: '#000000', sourceId: 0, linkSel: 0, title: 'Untitled → M1', route: 'var(--color-enemy-only)' }
      ]
    ]);
  });

  it('stacks all trees 100 px apart, a shared monster once per tree, with equal gutters', () => {
    const monsters = [monster(0, 0, [2]), monster(1, 0, [2, 3, 4]), monster(2, 1), monster(3, 1), monster(4, 1)];
    const eggs = [egg(1, 1), egg(0, 0), egg(2, null)];
    const { nodes, edges } = layoutAllEggs(eggs, monsters, builtInStatCatalog, idOrder);
    expect(nodes.map((node) => node.id)).toEqual(['egg:0', 'd:0:0', 'd:0:2', 'egg:1', 'd:1:1', 'd:1:2', 'd:1:3', 'd:1:4', 'egg:2']);
    expect(edges.map((edge) => edge.id)).toEqual(['hatch:0', 'evo:0:0:0', 'hatch:1', 'evo:1:1:0', 'evo:1:1:1', 'evo:1:1:2']);
    const y = (id: string) => nodes.find((node) => node.id === id)!.position.y;
    const x = (id: string) => nodes.find((node) => node.id === id)!.position.x;
    expect(y('egg:0')).toBe(0);
    // Tree 0 spans 0 to 132; tree 1 holds three nodes in column 1 (-254 to 254 around its middle).
    expect(y('d:1:2')).toBe(132 + 100);
    expect(y('egg:1')).toBe(132 + 100 + 188);
    expect(y('egg:2')).toBe(132 + 100 + 508 + 100);
    // Tree 1's fan widens gutter 0 to 200 in both trees.
    expect(x('d:0:2')).toBe(x('d:1:2'));
    expect(x('d:0:2')).toBe(120 + 170 + 120 + 200);
    const route = edges.find((edge) => edge.id === 'evo:1:1:0')!.data.route.points;
    expect(route[0]).toEqual([410, y('d:1:1') + 66]);
  });

  it('keeps the geometry of a tree through renames and recolours, and lays it out again when links change', () => {
    let runs = 0;
    const counting: ColumnOrdering = (nodes, edges) => {
      runs++;
      return idOrder(nodes, edges);
    };
    const monsters = [monster(0, 0, [1, 2]), monster(1, 1), monster(2, 1)];
    const first = layoutSingleEgg(egg(0, 0), monsters, builtInStatCatalog, counting);
    const laidOut = runs;
    expect(laidOut).toBeGreaterThanOrEqual(2);

    const renamed = [{ ...monsters[0], name: 'Renamed', color: '#abcdef' }, ...monsters.slice(1)];
    const second = layoutSingleEgg(egg(0, 0), renamed, builtInStatCatalog, counting);
    expect(runs).toBe(laidOut);
    expect(second.nodes[1].data).toMatchObject({ name: 'Renamed', color: '#abcdef' });
    expect(second.edges[1].data).toMatchObject({ color: '#abcdef', title: 'Renamed → M1' });
    expect(second.edges.map((edge) => edge.data.route.points)).toEqual(first.edges.map((edge) => edge.data.route.points));

    second.edges[1].data.route.points[0][1] = 999;
    expect(layoutSingleEgg(egg(0, 0), renamed, builtInStatCatalog, counting).edges[1].data.route.points[0][1]).toBe(0);

    const relinked = [monster(0, 0, [2, 1]), monster(1, 1), monster(2, 1)];
    layoutSingleEgg(egg(0, 0), relinked, builtInStatCatalog, counting);
    expect(runs).toBeGreaterThan(laidOut);
  });
});

interface Rail {
  x: number;
  lo: number;
  hi: number;
}

/** Each source's first vertical out segment's x, with the y range of all of them. */
function rails(routed: { spec: { sourceId: number }; route: { points: [number, number][] } }[]): Rail[] {
  const bySource = new Map<number, Rail>();
  for (const { spec, route } of routed) {
    const [, [x1, y1], [x2, y2]] = route.points;
    if (Math.abs(x1 - x2) >= 0.01 || Math.abs(y1 - y2) < 0.01) continue;
    const rail = bySource.get(spec.sourceId);
    if (rail) {
      rail.lo = Math.min(rail.lo, y1, y2);
      rail.hi = Math.max(rail.hi, y1, y2);
    } else {
      bySource.set(spec.sourceId, { x: x1, lo: Math.min(y1, y2), hi: Math.max(y1, y2) });
    }
  }
  return [...bySource.values()];
}

describe('random trees', () => {
  it('route orthogonally between the handles, keep their rails apart and their rows still', { timeout: 120_000 }, () => {
    const faults: string[] = [];
    const check = (ok: boolean, fault: () => string) => ok || faults.push(fault());
    for (let seed = 1; seed <= 300; seed++) {
      const random = seededRandom(seed);
      const size = 2 + Math.floor(random() * 40);
      const monsters = randomRoster(random, size, 1 + random() * 2.5);
      const hatch = random() < 0.9 ? 0 : Math.floor(random() * size);
      const ordering = seed % 5 === 0 ? layeredColumnOrder : idOrder;
      const tree = buildTreeGraph(egg(0, hatch), monsters, '');
      const specs = routeSpecs(tree, egg(0, hatch), '');
      const { layout, routing, passes } = refineTreeLayout(tree, specs, undefined, ordering);

      check(passes <= 8, () => `seed ${seed}: ${passes} passes`);
      const estimated = layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, undefined, { ordering });
      for (const [id, at] of layout.positions) {
        check(at.y === estimated.positions.get(id)!.y, () => `seed ${seed}: ${id} moved from y ${estimated.positions.get(id)!.y} to ${at.y}`);
      }

      const found = rails(routing.routed);
      for (let i = 0; i < found.length; i++) {
        for (let j = i + 1; j < found.length; j++) {
          const [a, b] = [found[i], found[j]];
          const overlap = Math.abs(a.x - b.x) <= 0.5 && Math.min(a.hi, b.hi) - Math.max(a.lo, b.lo) > 1;
          check(!overlap, () => `seed ${seed}: rails overlap at x ${a.x}`);
        }
      }

      const position = (id: number) => layout.positions.get(id === -1 ? tree.eggNodeId : tree.nodeId(id))!;
      for (const { spec, route } of routing.routed) {
        const { points, handoffIndex } = route;
        const where = `seed ${seed}, ${spec.id}`;
        check(points.length === 6 || points.length === 8, () => `${where}: ${points.length} points`);
        for (let k = 1; k < points.length; k++) {
          const [[x1, y1], [x2, y2]] = [points[k - 1], points[k]];
          check(x1 === x2 || y1 === y2, () => `${where}: segment ${k} is not orthogonal`);
        }
        const source = position(spec.sourceId);
        const target = position(spec.targetId);
        const [first, last] = [points[0], points[points.length - 1]];
        check(first[0] === source.x + 120 && first[1] === source.y + 66, () => `${where}: starts at ${first}`);
        check(last[0] === target.x && last[1] === target.y + 66, () => `${where}: ends at ${last}`);
        check(handoffIndex === points.length - 2 || handoffIndex === points.length - 3, () => `${where}: hand-off ${handoffIndex}`);
      }
    }
    expect(faults).toEqual([]);
  });
});

describe('layoutEggTree', () => {
  it('bounds the nodes and every route point', () => {
    const monsters = [monster(0, 0, [1, 2]), monster(1, 1, [], 1), monster(2, 1, [], 2)];
    const tree = layoutEggTree(egg(0, 0), monsters, builtInStatCatalog, '', undefined, idOrder);
    // The loops run 28 px outside the column: above the top box (-160) and below the bottom one (160).
    expect([tree.top, tree.bottom]).toEqual([-188, 188]);
  });
});

/** The horizontal segments of a route, with their x range. */
function horizontals(points: readonly [number, number][]): { y: number; lo: number; hi: number }[] {
  const found: { y: number; lo: number; hi: number }[] = [];
  for (let k = 1; k < points.length; k++) {
    const [[x1, y1], [x2, y2]] = [points[k - 1], points[k]];
    if (y1 === y2 && x1 !== x2) found.push({ y: y1, lo: Math.min(x1, x2), hi: Math.max(x1, x2) });
  }
  return found;
}

describe('random trees read as the links they have', () => {
  // Two edges of different sources into different targets that run level into each other, end
  // to end or overlapping, read as a link from one's source to the other's target.
  it('never join two unrelated edges on one level', { timeout: 120_000 }, () => {
    const faults: string[] = [];
    for (let seed = 1; seed <= 300; seed++) {
      const random = seededRandom(1000 + seed);
      const size = 2 + Math.floor(random() * 59);
      const monsters = randomRoster(random, size, 1 + random() * 2);
      const ordering = seed % 3 === 0 ? idOrder : layeredColumnOrder;
      const tree = buildTreeGraph(egg(0, 0), monsters, '');
      const specs = routeSpecs(tree, egg(0, 0), '');
      const { routing } = refineTreeLayout(tree, specs, undefined, ordering);
      const routes = routing.routed.map(({ spec, route }) => ({ spec, levels: horizontals(route.points) }));
      for (let i = 0; i < routes.length; i++) {
        for (let j = i + 1; j < routes.length; j++) {
          const [a, b] = [routes[i], routes[j]];
          if (a.spec.sourceId === b.spec.sourceId || a.spec.targetId === b.spec.targetId) continue;
          for (const p of a.levels) {
            for (const q of b.levels) {
              if (p.y === q.y && Math.max(p.lo, q.lo) <= Math.min(p.hi, q.hi)) {
                faults.push(`seed ${1000 + seed}: ${a.spec.id} and ${b.spec.id} meet at y ${p.y}, x ${Math.max(p.lo, q.lo)}`);
              }
            }
          }
        }
      }
    }
    expect(faults).toEqual([]);
  });
});
