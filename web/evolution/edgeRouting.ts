// Draws every edge of one egg tree as an orthogonal polyline: out of the source's right side along
// its out rail, through the gutter on a free level, into the target's left side through its trunk.
// Horizontal segments keep 20 px apart wherever the searches find room.

import { outRailKey, type EvolutionLayout, type Span } from './columnLayout';
import { sortInFanOrder, type FanClass } from './fanOrder';
import { centreTolerance, escapeTolerance, fanPitch, gutterInset, lanePitch, nodeHeight, nodeWidth, selfLoopClearance } from './layoutConstants';
import { RouteObstacles } from './routeObstacles';
import { eggStage, type GraphMonster, type TreeGraph } from './treeGraph';
import type { TreeEgg } from './trees';

export type LinkSel = number | 'default';

export interface RouteSpec {
  id: string;
  /** −1 for the egg. */
  sourceId: number;
  targetId: number;
  kind: 'hatch' | 'evo' | 'default';
  linkSel: LinkSel;
  isHatch: boolean;
}

/** A polyline from source to target, and where the source's colour gives way to the target's. */
export interface RouteGeometry {
  points: [number, number][];
  handoffIndex: number;
}

export type WrapSide = -1 | 0 | 1;

export interface RoutingResult {
  routed: { spec: RouteSpec; route: RouteGeometry }[];
  wrapSide: Map<string, WrapSide>;
  /** The vertical extent of each source's out rail, by source node id. */
  outSpan: Map<string, Span>;
}

export const eggSourceId = -1;

/** The hatch edge, then each member's links and default evolution, in member and link order. */
export function routeSpecs(tree: TreeGraph, egg: TreeEgg, prefix: string): RouteSpec[] {
  const specs: RouteSpec[] = [];
  const hatch = egg.hatchMonsterId;
  if (hatch !== null && tree.memberSet.has(hatch)) {
    specs.push({ id: `hatch:${egg.id}`, sourceId: eggSourceId, targetId: hatch, kind: 'hatch', linkSel: 'default', isHatch: true });
  }
  for (const id of tree.members) {
    const monster = tree.monsterMap.get(id)!;
    monster.evoLinks.forEach((link, index) => {
      if (!tree.memberSet.has(link.targetId)) return;
      specs.push({ id: `evo:${prefix}${id}:${index}`, sourceId: id, targetId: link.targetId, kind: 'evo', linkSel: index, isHatch: false });
    });
    const fallback = monster.defaultEvolutionId;
    if (fallback !== null && tree.memberSet.has(fallback)) {
      specs.push({ id: `def:${prefix}${id}`, sourceId: id, targetId: fallback, kind: 'default', linkSel: 'default', isHatch: false });
    }
  }
  return specs;
}

/** One spec with everything the router reads about its two ends. */
interface Ends {
  spec: RouteSpec;
  sourceNode: string;
  targetNode: string;
  targetStage: number;
  sourceTop: number;
  sourceX: number;
  sx: number;
  sy: number;
  targetTop: number;
  tx: number;
  ty: number;
  rail: number | undefined;
  trunk: number;
  nextStage: boolean;
  selfLoop: boolean;
  slot: number;
  escaped: boolean;
  lane: number | undefined;
}

function sign(value: number): -1 | 0 | 1 {
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

export function routeEdges<M extends GraphMonster>(
  tree: TreeGraph<M>,
  specs: readonly RouteSpec[],
  layout: EvolutionLayout,
  wrapSides?: ReadonlyMap<string, WrapSide>
): RoutingResult {
  const nodeOf = (id: number) => (id === eggSourceId ? tree.eggNodeId : tree.nodeId(id));
  const stageOf = (id: number) => (id === eggSourceId ? eggStage : tree.stageById.get(id)!);
  const topLeft = (node: string) => layout.positions.get(node) ?? { x: 0, y: 0 };

  const ends: Ends[] = specs.map((spec) => {
    const sourceNode = nodeOf(spec.sourceId);
    const targetNode = nodeOf(spec.targetId);
    const source = topLeft(sourceNode);
    const target = topLeft(targetNode);
    const sourceStage = stageOf(spec.sourceId);
    const targetStage = stageOf(spec.targetId);
    const ty = target.y + nodeHeight / 2;
    return {
      spec,
      sourceNode,
      targetNode,
      targetStage,
      sourceTop: source.y,
      sourceX: source.x,
      sx: source.x + nodeWidth,
      sy: source.y + nodeHeight / 2,
      targetTop: target.y,
      tx: target.x,
      ty,
      rail: layout.outRailX.get(outRailKey(sourceStage, sourceNode)),
      trunk: layout.inTrunkX.get(targetNode) ?? target.x - gutterInset,
      nextStage: targetStage === sourceStage + 1,
      selfLoop: !spec.isHatch && spec.sourceId === spec.targetId,
      slot: ty,
      escaped: false,
      lane: undefined
    };
  });

  const obstacles = new RouteObstacles(
    tree.layoutNodes.map((node) => ({ ...topLeft(node.id), width: nodeWidth, height: nodeHeight }))
  );
  const loopsUp = (end: Ends) => layout.selfLoopUp.has(end.sourceNode);
  const railOf = (end: Ends) => end.rail ?? end.sx + gutterInset;

  const stubs = new Map<string, Ends>();
  for (const end of ends) {
    if (stubs.has(end.sourceNode)) continue;
    stubs.set(end.sourceNode, end);
    if (end.rail !== undefined) obstacles.add(end.sy, end.sx, end.rail);
  }
  // The layout foresees the escapes from its own fan order; the wrap sides may order a fan
  // otherwise, and a slot level with another source's stub ending on or right of this edge's rail
  // would join the two end to end, which reads as a link from that source.
  const meetsOtherStub = (end: Ends) => {
    if (end.rail === undefined) return false;
    for (const stub of stubs.values()) {
      if (
        stub.sourceNode !== end.sourceNode &&
        stub.rail !== undefined &&
        stub.sx === end.sx &&
        stub.rail >= end.rail &&
        Math.abs(stub.sy - end.slot) < escapeTolerance
      ) {
        return true;
      }
    }
    return false;
  };

  const incoming = new Map<string, Ends[]>();
  for (const end of ends) {
    if (!incoming.has(end.targetNode)) incoming.set(end.targetNode, []);
    incoming.get(end.targetNode)!.push(end);
  }
  for (const [targetNode, group] of incoming) {
    const fanned = sortInFanOrder(
      group.map((end) => {
        const wrap = wrapSides?.get(end.spec.id);
        let fanClass: FanClass;
        if (end.nextStage) fanClass = 0;
        else if (end.selfLoop) fanClass = loopsUp(end) ? -1 : 1;
        else if (wrap === -1 || wrap === 1) fanClass = wrap;
        else fanClass = end.sy < end.ty ? -1 : 1;
        const below = end.sy > end.ty + centreTolerance || end.sourceX >= end.tx;
        const side: -1 | 1 = end.sy < end.ty - centreTolerance ? -1 : below ? 1 : -1;
        return { end, fanClass, sourceTop: end.sourceTop, side };
      })
    );
    const n = fanned.length;
    fanned.forEach(({ end }, k) => {
      end.slot = end.ty + (k - (n - 1) / 2) * fanPitch;
      // Only an edge from the previous column runs level into the blocking stub; a back link or
      // loop in the middle of the fan already arrives through an approach lane.
      end.escaped =
        end.nextStage &&
        ((n % 2 === 1 && k === (n - 1) / 2 && layout.escapedTargets.has(targetNode)) || meetsOtherStub(end));
    });
    obstacles.add(group[0].ty, group[0].trunk, group[0].tx);
  }

  const approachesByGutter = new Map<number, Ends[]>();
  for (const end of ends) {
    if (end.nextStage && !end.escaped) continue;
    const gutter = end.targetStage - 1;
    if (!approachesByGutter.has(gutter)) approachesByGutter.set(gutter, []);
    approachesByGutter.get(gutter)!.push(end);
  }
  for (const [index, group] of approachesByGutter) {
    const gutter = layout.gutters.get(index);
    if (!gutter) continue;
    group.sort(
      (a, b) => a.targetTop - b.targetTop || a.sourceTop - b.sourceTop || (a.spec.id < b.spec.id ? -1 : a.spec.id > b.spec.id ? 1 : 0)
    );
    const firstLane = layout.outLaneCount.get(index) ?? 0;
    group.forEach((end, k) => (end.lane = gutter.x + gutterInset + (firstLane + k) * lanePitch));
  }

  const straight = (end: Ends) => end.nextStage && !end.escaped;
  const laneOf = (end: Ends) => end.lane ?? end.trunk - lanePitch;
  for (const end of ends) obstacles.add(end.slot, straight(end) ? railOf(end) : laneOf(end), end.trunk);

  const result: RoutingResult = { routed: [], wrapSide: new Map(), outSpan: new Map() };
  for (const end of ends) {
    const { sx, sy, tx, ty, trunk, slot } = end;
    const rail = railOf(end);
    let points: [number, number][];
    if (straight(end)) {
      points = [[sx, sy], [rail, sy], [rail, slot], [trunk, slot], [trunk, ty], [tx, ty]];
    } else {
      const lane = laneOf(end);
      let level: number;
      if (end.escaped) {
        level = obstacles.findFreeY(slot - sign(slot - sy) * 20, rail, lane);
      } else if (end.selfLoop) {
        const up = loopsUp(end);
        const start = up ? end.sourceTop - selfLoopClearance : end.sourceTop + nodeHeight + selfLoopClearance;
        level = obstacles.findCorridor(start, Math.min(rail, lane), Math.max(rail, lane), up ? -1 : 1);
      } else {
        const direction = wrapSides?.get(end.spec.id) ?? 0;
        const start = direction !== 0 ? ty : (sy + ty) / 2;
        level = obstacles.findCorridor(start, Math.min(rail, lane), Math.max(rail, lane), direction);
      }
      points = [[sx, sy], [rail, sy], [rail, level], [lane, level], [lane, slot], [trunk, slot], [trunk, ty], [tx, ty]];
    }
    const inCount = incoming.get(end.targetNode)!.length;
    result.routed.push({ spec: end.spec, route: { points, handoffIndex: points.length - (inCount === 1 ? 2 : 3) } });

    const lo = Math.min(points[1][1], points[2][1]);
    const hi = Math.max(points[1][1], points[2][1]);
    const span = result.outSpan.get(end.sourceNode);
    result.outSpan.set(end.sourceNode, span ? { lo: Math.min(span.lo, lo), hi: Math.max(span.hi, hi) } : { lo, hi });

    let wrap: WrapSide;
    if (end.nextStage) wrap = 0;
    else if (end.selfLoop) wrap = loopsUp(end) ? -1 : 1;
    else wrap = sign(points[2][1] - ty) || (sy < ty ? -1 : 1);
    result.wrapSide.set(end.spec.id, wrap);
  }
  return result;
}
