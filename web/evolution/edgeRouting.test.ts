// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { builtInStatCatalog } from '../document/catalogs';
import type { Monster } from '../document/schema';
import { layoutEvolutionGraph } from './columnLayout';
import { layoutEggTree, refineTreeLayout } from './eggTreeLayout';
import { routeEdges, routeSpecs } from './edgeRouting';
import { RouteObstacles } from './routeObstacles';
import { egg, idOrder, monster } from './testTrees';
import { buildTreeGraph } from './treeGraph';

function layout(monsters: Monster[], hatch: number | null = 0) {
  const tree = layoutEggTree(egg(0, hatch), monsters, builtInStatCatalog, '', undefined, idOrder);
  const route = (id: string) => tree.edges.find((edge) => edge.id === id)!.data.route;
  const at = (id: string) => tree.nodes.find((node) => node.id === id)!.position;
  return { tree, route, at, points: (id: string) => route(id).points };
}

function refine(monsters: Monster[]) {
  const tree = buildTreeGraph(egg(0, 0), monsters, '');
  const specs = routeSpecs(tree, egg(0, 0), '');
  return { tree, specs, refined: refineTreeLayout(tree, specs, undefined, idOrder) };
}

describe('routeSpecs', () => {
  it('names the hatch edge, then every link and default between members', () => {
    const tree = buildTreeGraph(egg(3, 0), [monster(0, 0, [9, 1], 1), monster(1, 1)], '3:');
    expect(routeSpecs(tree, egg(3, 0), '3:')).toEqual([
      { id: 'hatch:3', sourceId: -1, targetId: 0, kind: 'hatch', linkSel: 'default', isHatch: true },
      { id: 'evo:3:0:1', sourceId: 0, targetId: 1, kind: 'evo', linkSel: 1, isHatch: false },
      { id: 'def:3:0', sourceId: 0, targetId: 1, kind: 'default', linkSel: 'default', isHatch: false }
    ]);
  });
});

describe('edge routes', () => {
  it('draws a chain straight through the gutters', () => {
    const { tree, points, route, at } = layout([monster(0, 0, [1]), monster(1, 1)]);
    expect(['egg:0', 'd:0', 'd:1'].map(at)).toEqual([{ x: 0, y: -66 }, { x: 290, y: -66 }, { x: 580, y: -66 }]);
    expect(points('hatch:0')).toEqual([[120, 0], [150, 0], [150, 0], [260, 0], [260, 0], [290, 0]]);
    expect(points('evo:0:0')).toEqual([[410, 0], [440, 0], [440, 0], [550, 0], [550, 0], [580, 0]]);
    expect([route('hatch:0').handoffIndex, route('evo:0:0').handoffIndex]).toEqual([4, 4]);
    expect([tree.top, tree.bottom]).toEqual([-66, 66]);
    expect([...tree.gutters.values()].map((g) => g.width)).toEqual([170, 170]);
  });

  it('fans a link and a default to one target into slots 40 apart', () => {
    const { points, route, at } = layout([monster(0, 0, [1], 1), monster(1, 1)]);
    expect(at('d:1').x).toBe(610);
    expect(points('evo:0:0')).toEqual([[410, 0], [440, 0], [440, -20], [580, -20], [580, 0], [610, 0]]);
    expect(points('def:0')).toEqual([[410, 0], [440, 0], [440, 20], [580, 20], [580, 0], [610, 0]]);
    expect(route('def:0').handoffIndex).toBe(3);
    const { refined } = refine([monster(0, 0, [1], 1), monster(1, 1)]);
    expect(refined.routing.outSpan.get('d:0')).toEqual({ lo: -20, hi: 20 });
    expect(refined.passes).toBe(1);
  });

  it('loops a self default above an upper node and below a lower one, through an approach lane', () => {
    const { points, at } = layout([monster(0, 0, [1, 2]), monster(1, 1, [], 1), monster(2, 1, [], 2)]);
    // Gutter 0 starts at 410 with one out lane (440); the two approach lanes follow at 454 and 468.
    expect(at('d:1')).toEqual({ x: 638, y: -160 });
    expect(points('def:1')).toEqual([[758, -94], [788, -94], [788, -188], [454, -188], [454, -114], [608, -114], [608, -94], [638, -94]]);
    expect(points('def:2')).toEqual([[758, 94], [788, 94], [788, 188], [468, 188], [468, 114], [608, 114], [608, 94], [638, 94]]);
    // In fan order the loop from above comes first and the loop from below last.
    expect(points('evo:0:0')[2]).toEqual([440, -74]);
    expect(points('evo:0:1')[2]).toEqual([440, 74]);
  });

  it('sends a back link through a corridor clear of the boxes, on the side the first routing found', () => {
    const monsters = [
      monster(0, 0, [1, 2, 3]),
      ...[1, 2, 3].map((id) => monster(id, 1, [id + 3])),
      monster(4, 2, [7]),
      monster(5, 2),
      monster(6, 2),
      monster(7, 3, [2])
    ];
    const { tree, specs, refined } = refine(monsters);
    // The first routing searches from the middle level 0 both ways; ±20 … ±60 cross the middle row of boxes.
    const first = routeEdges(tree, specs, layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, undefined, { ordering: idOrder }));
    const backFirst = first.routed.find(({ spec }) => spec.id === 'evo:7:0')!.route.points;
    expect(backFirst[2][1]).toBe(80);
    expect(first.wrapSide.get('evo:7:0')).toBe(1);
    const back = refined.routing.routed.find(({ spec }) => spec.id === 'evo:7:0')!.route.points;
    const lane = refined.layout.gutters.get(0)!.x + 30 + 14;
    expect(back).toEqual([[1324, 0], [1354, 0], [1354, 80], [lane, 80], [lane, 20], [594, 20], [594, 0], [624, 0]]);
  });

  it('gives a hatch monster past stage 0 an approach lane in the gutter before it', () => {
    const { tree, points } = layout([monster(0, 2, [1]), monster(1, 3)]);
    expect(tree.gutters.get(1)).toEqual({ x: 700, width: 184 });
    expect(points('hatch:0')).toEqual([[120, 0], [150, 0], [150, 0], [730, 0], [730, 0], [854, 0], [854, 0], [884, 0]]);
  });

  it('escapes the edge that would run into a stub, following the lanes when they flip', () => {
    // P = 1 (upper) feeds 4 (lower), Q = 2 (lower) feeds 3 (upper); their estimated spans start
    // together, so Q, met first, takes lane 0 and 3 escapes around P's stub. The measured spans
    // start lower for Q, the lanes flip, and now 4 escapes around Q's stub.
    const monsters = [monster(0, 0, [2, 1]), monster(1, 1, [4]), monster(2, 1, [3]), monster(3, 2), monster(4, 2)];
    const { tree, specs, refined } = refine(monsters);
    const estimated = layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, undefined, { ordering: idOrder });
    expect(estimated.escapedTargets).toEqual(new Set(['d:3']));
    const first = routeEdges(tree, specs, estimated).routed;
    expect(first.find(({ spec }) => spec.id === 'evo:2:0')!.route.points).toHaveLength(8);

    expect(refined.layout.escapedTargets).toEqual(new Set(['d:4']));
    const route = (id: string) => refined.routing.routed.find(({ spec }) => spec.id === id)!.route.points;
    expect(route('evo:1:0')).toEqual([[730, -94], [760, -94], [760, 74], [788, 74], [788, 94], [898, 94], [898, 94], [928, 94]]);
    expect(route('evo:2:0')).toEqual([[730, 94], [774, 94], [774, -94], [898, -94], [898, -94], [928, -94]]);
  });

  it('escapes nothing when the middle edge into an escaped target is not from the previous stage', () => {
    // Into 4: 1 → 4 from stage 1, the back link 3 → 4 from above and 7 → 4 from below. The layout
    // puts 1 → 4 in the middle and escapes it; the router wraps 3 → 4 below (as its first routing
    // found), so the back link is in the middle and must keep its corridor clear of box 4.
    const monsters = [
      monster(0, 0, [1, 2, 5], 2),
      monster(1, 1, [3, 4, 7, 0]),
      monster(2, 1, [0, 6, 7], 3),
      monster(3, 2, [6, 3, 4]),
      monster(4, 2, [6, 3]),
      monster(5, 1, [7, 1, 7, 3]),
      monster(6, 3, [3, 6], 1),
      monster(7, 2, [4])
    ];
    const { refined } = refine(monsters);
    expect(refined.layout.escapedTargets).toEqual(new Set(['d:4']));
    const route = (id: string) => refined.routing.routed.find(({ spec }) => spec.id === id)!.route.points;
    expect(route('evo:1:1')).toEqual([[816, -188], [846, -188], [846, -40], [1098, -40], [1098, 0], [1128, 0]]);
    expect(route('evo:3:2')).toEqual([[1248, -188], [1292, -188], [1292, 100], [930, 100], [930, 0], [1098, 0], [1098, 0], [1128, 0]]);
  });

  it('separates two rails whose measured spans only meet, so their ends do not join', () => {
    // 0 → 1 runs within stage 0 and wraps above 1, 1 → 2 goes on to stage 1. The first routing
    // measures rail spans that meet at 0: on one x, 0's edge would leave the rail at 0 where 1's
    // stub ends, and read as a link from 1. The re-layout gives them separate lanes at once.
    const monsters = [monster(0, 0, [1]), monster(1, 0, [2]), monster(2, 1)];
    const { tree, specs, refined } = refine(monsters);
    const first = routeEdges(tree, specs, layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, undefined, { ordering: idOrder }));
    expect([first.outSpan.get('d:0'), first.outSpan.get('d:1')]).toEqual([{ lo: -94, hi: 0 }, { lo: 0, hi: 94 }]);
    const relaid = layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, undefined, { ordering: idOrder, outSpan: first.outSpan });
    expect([relaid.outRailX.get('0:d:0'), relaid.outRailX.get('0:d:1')]).toEqual([454, 468]);
    expect(refined.passes).toBe(1);
    expect([refined.layout.outRailX.get('0:d:0'), refined.layout.outRailX.get('0:d:1')]).toEqual([454, 468]);
    expect(refined.routing.routed.map(({ route }) => route.points)).toEqual([
      [[120, 0], [150, 0], [150, -94], [274, -94], [274, -94], [304, -94]],
      [[424, -94], [454, -94], [454, 14], [164, 14], [164, 94], [274, 94], [274, 94], [304, 94]],
      [[424, 94], [468, 94], [468, 0], [578, 0], [578, 0], [608, 0]]
    ]);
  });
});

describe('RouteObstacles', () => {
  it('tries y0, then 20 below, 20 above, 40 below, …, and registers what it finds', () => {
    const obstacles = new RouteObstacles([]);
    obstacles.add(0, 0, 100);
    obstacles.add(20, 0, 100);
    expect(obstacles.findFreeY(0, 50, 60)).toBe(-20);
    expect(obstacles.findFreeY(0, 50, 60)).toBe(40);
    expect(obstacles.isFree(0, 100, 200)).toBe(true);
    expect(obstacles.isFree(19.5, 99, 200)).toBe(false);
  });

  it('takes the 128th alternative untested when nothing nearer is free', () => {
    const obstacles = new RouteObstacles([]);
    for (let y = -1280; y <= 1280; y += 20) obstacles.add(y, 0, 10);
    expect(obstacles.findFreeY(0, 0, 10)).toBe(-64 * 20);
  });

  it('walks a corridor around boxes grown by 12, in the given direction', () => {
    const box = { x: 100, y: -66, width: 120, height: 132 };
    const obstacles = new RouteObstacles([box]);
    expect(obstacles.findCorridor(0, 50, 300, 1)).toBe(80);
    expect(obstacles.findCorridor(0, 50, 300, -1)).toBe(-80);
    expect(obstacles.findCorridor(0, 50, 300, 0)).toBe(100);
    // A range beside the box is not blocked by it.
    expect(obstacles.findCorridor(0, 230, 300, 0)).toBe(0);
  });

  it('goes past the outermost box when no candidate is free', () => {
    const obstacles = new RouteObstacles([{ x: 0, y: -20000, width: 120, height: 40000 }]);
    expect(obstacles.findCorridor(100, 10, 20, 1)).toBe(20012);
    expect(obstacles.findCorridor(100, 10, 20, -1)).toBe(-20012);
    expect(obstacles.findCorridor(100, 10, 20, 0)).toBe(20032);
  });
});
