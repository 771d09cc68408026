// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { gutterWidth, layoutEvolutionGraph, type EvolutionLayout } from './columnLayout';
import { layeredColumnOrder } from './columnOrder';
import { egg, idOrder, monster } from './testTrees';
import { buildTreeGraph, type LayoutEdge, type LayoutNode } from './treeGraph';
import type { Monster } from '../document/schema';

function layoutTree(monsters: Monster[], hatch: number | null = 0, ordering = idOrder): EvolutionLayout {
  const tree = buildTreeGraph(egg(0, hatch), monsters, '');
  return layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, undefined, { ordering });
}

const widths = (layout: EvolutionLayout) => Object.fromEntries([...layout.gutters].map(([g, gutter]) => [g, gutter.width]));
const xOf = (layout: EvolutionLayout, id: string) => layout.positions.get(id)!.x;
const yOf = (layout: EvolutionLayout, id: string) => layout.positions.get(id)!.y;

describe('layoutEvolutionGraph', () => {
  it('lays out nothing without nodes', () => {
    const layout = layoutEvolutionGraph([], []);
    expect(layout.positions.size).toBe(0);
    expect(layout.bounds).toEqual({ minX: 0, maxX: 0, minY: 0, maxY: 0 });
    expect(layout.gutters.size).toBe(0);
  });

  it.each([
    ['no hatch monster', null],
    ['a hatch monster that does not exist', 7]
  ])('an egg with %s stands alone', (_, hatch) => {
    const layout = layoutTree([monster(0, 0)], hatch);
    expect([...layout.positions]).toEqual([['egg:0', { x: 0, y: -66 }]]);
    expect(widths(layout)).toEqual({ '-1': 170 });
  });

  it('centres a chain on y = 0 with 170-pixel gutters', () => {
    const layout = layoutTree([monster(0, 0, [1]), monster(1, 1)]);
    expect(['egg:0', 'd:0', 'd:1'].map((id) => layout.positions.get(id))).toEqual([
      { x: 0, y: -66 },
      { x: 290, y: -66 },
      { x: 580, y: -66 }
    ]);
    expect(widths(layout)).toEqual({ '-1': 170, 0: 170 });
    expect(layout.outRailX).toEqual(new Map([['-1:egg:0', 150], ['0:d:0', 440]]));
    expect(layout.bounds).toEqual({ minX: 0, maxX: 700, minY: -66, maxY: 66 });
  });

  it('stacks three nodes of one column at -254, -66 and 122', () => {
    const layout = layoutTree([monster(0, 0, [1, 2, 3]), monster(1, 1), monster(2, 1), monster(3, 1)]);
    expect(['d:1', 'd:2', 'd:3'].map((id) => yOf(layout, id))).toEqual([-254, -66, 122]);
  });

  it('keeps empty stage columns between used ones', () => {
    const layout = layoutTree([monster(0, 0, [1]), monster(1, 3)]);
    // 120 + 170 + 120 + 170 (gutter 0, with the approach of the skip link) + 2 × (120 + 170)
    expect(widths(layout)).toEqual({ '-1': 170, 0: 170, 1: 170, 2: 184 });
    expect(xOf(layout, 'd:1')).toBe(120 + 170 + 120 + 170 + 120 + 170 + 120 + 184);
  });

  it.each([
    ['two links to different targets make a fan gutter', [monster(0, 0, [1, 2]), monster(1, 1), monster(2, 1)], { 0: 200 }],
    ['a link and a default to one target make a fan of two', [monster(0, 0, [1], 1), monster(1, 1)], { 0: 200 }],
    // The back link also makes a fan at 0 (the hatch edge and the back link).
    ['a back link from stage 2 to 0 adds an approach to gutter -1', [monster(0, 0, [1]), monster(1, 1, [2]), monster(2, 2, [0])], { '-1': 214 }],
    ['a skip from stage 0 to 2 adds an approach to gutter 1', [monster(0, 0, [1, 2]), monster(1, 1), monster(2, 2)], { 1: 184 }]
  ])('%s', (_, monsters, expected) => {
    expect(widths(layoutTree(monsters))).toMatchObject(expected);
  });

  it('gives a gutter to the last column only when an edge leaves it', () => {
    expect(widths(layoutTree([monster(0, 0, [1]), monster(1, 1)]))).not.toHaveProperty('1');
    const looped = layoutTree([monster(0, 0, [1]), monster(1, 1, [], 1)]);
    // Gutter 0 holds the loop's approach and its fan of two: 30 + 14 + 140 + 30.
    expect(looped.gutters.get(1)).toEqual({ x: 120 + 170 + 120 + 214 + 120, width: 170 });
  });

  it('lays a self loop above a node in the upper half of its column and below otherwise', () => {
    const layout = layoutTree([monster(0, 0, [1, 2, 3]), monster(1, 1, [], 1), monster(2, 1, [], 2), monster(3, 1, [], 3)]);
    expect(layout.selfLoopUp).toEqual(new Set(['d:1']));
  });

  it('puts overlapping or touching rails of one gutter in separate lanes and disjoint ones in one', () => {
    // 1 and 2 both feed 3 and 4 from different heights: their spans overlap.
    const crossing = layoutTree([monster(0, 0, [1, 2]), monster(1, 1, [4]), monster(2, 1, [3]), monster(3, 2), monster(4, 2)]);
    expect(crossing.outLaneCount.get(1)).toBe(2);
    expect(crossing.outRailX.get('1:d:2')! - crossing.outRailX.get('1:d:1')!).toBe(14);
    const parallel = layoutTree([monster(0, 0, [1, 2]), monster(1, 1, [3]), monster(2, 1, [4]), monster(3, 2), monster(4, 2)]);
    expect(parallel.outLaneCount.get(1)).toBe(1);
    // 1 (above) and 2 (below) both feed 3 between them: their spans meet at 3's centre.
    const meeting = layoutTree([monster(0, 0, [1, 2]), monster(1, 1, [3]), monster(2, 1, [3]), monster(3, 2)]);
    expect(meeting.outLaneCount.get(1)).toBe(2);
  });

  it('escapes the middle edge that would run level into a stub further right, following the lanes', () => {
    // P (upper) feeds T (lower) and Q (lower) feeds U (upper): both spans start at the same top,
    // so the source met first takes lane 0, and the target fed from that lane escapes.
    const roster = (pFirst: boolean) => [
      monster(0, 0, pFirst ? [1, 2] : [2, 1]),
      monster(1, 1, [4]),
      monster(2, 1, [3]),
      monster(3, 2),
      monster(4, 2)
    ];
    expect(layoutTree(roster(true)).escapedTargets).toEqual(new Set(['d:4']));
    expect(layoutTree(roster(false)).escapedTargets).toEqual(new Set(['d:3']));
    // The escaped edge needs an approach lane: 30 + 14 (second lane) + 14 + 110 + 30.
    expect(widths(layoutTree(roster(true)))[1]).toBe(198);
  });

  it.each([
    // Two fans whose bands (each (n − 1) / 2 × 40 around the centres, 188 apart) come closer than 20 px.
    [2, 0],
    [6, 1]
  ])('fans of %i edges into neighbouring targets take trunk level 0 and %i', (n, level) => {
    const fan = (target: number) => Array.from({ length: n }, () => target);
    const layout = layoutTree([monster(0, 0, [1, 2]), monster(1, 1, fan(3)), monster(2, 1, fan(4)), monster(3, 2), monster(4, 2)]);
    expect(layout.inTrunkX.get('d:3')).toBe(xOf(layout, 'd:3') - 30);
    expect(layout.inTrunkX.get('d:4')).toBe(xOf(layout, 'd:4') - 30 - level * 14);
    expect(layout.inTrunkX.has('d:1')).toBe(false);
  });

  it('takes the gutter minimums given', () => {
    const tree = buildTreeGraph(egg(0, 0), [monster(0, 0, [1]), monster(1, 1)], '');
    const layout = layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, new Map([[0, 300], [-1, 10]]), { ordering: idOrder });
    expect(widths(layout)).toEqual({ '-1': 170, 0: 300 });
  });

  it('orders columns by the layered layout, which sees only next-stage edges', () => {
    // 1 → 4 and 2 → 3 cross in list order; the layered layout uncrosses them.
    const monsters = [monster(0, 0, [1, 2]), monster(1, 1, [4]), monster(2, 1, [3, 0]), monster(3, 2), monster(4, 2)];
    const layout = layoutTree(monsters, 0, layeredColumnOrder);
    const above = (a: string, b: string) => yOf(layout, a) < yOf(layout, b);
    expect(above('d:1', 'd:2')).toBe(above('d:4', 'd:3'));
  });

  it('ignores edges to nodes it was not given', () => {
    const nodes: LayoutNode[] = [{ id: 'a', stage: 0, width: 120, height: 132 }];
    const edges: LayoutEdge[] = [{ from: 'a', to: 'b' }, { from: '', to: 'a' }];
    const layout = layoutEvolutionGraph(nodes, edges, undefined, { ordering: idOrder });
    expect(widths(layout)).toEqual({ '-1': 170 });
    expect(layout.outRailX.size).toBe(0);
  });
});

describe('gutterWidth', () => {
  it.each([
    [1, 0, 0, 110, 170],
    [0, 0, 0, 110, 170],
    [3, 2, 1, 140, 30 + 28 + 28 + 140 + 14 + 30]
  ])('%i lanes, %i approaches, in level %i, base %i: %i', (lanes, approaches, level, base, width) => {
    expect(gutterWidth(lanes, approaches, level, base)).toBe(width);
  });
});
