// The column layout of an evolution graph: one column per stage (the egg's to the left), the order
// inside each column from the layered layout, and every gutter between two columns made wide
// enough for the out rails, approach lanes and in trunks that the edge router draws in it.

import { layeredColumnOrder, type ColumnOrdering } from './columnOrder';
import { sortInFanOrder, type FanClass } from './fanOrder';
import {
  centreTolerance,
  clearanceStep,
  emptyColumnWidth,
  escapeTolerance,
  fanGutterBase,
  fanPitch,
  gutterBase,
  gutterInset,
  lanePitch,
  nodeGap,
  selfLoopClearance
} from './layoutConstants';
import type { LayoutEdge, LayoutNode } from './treeGraph';

export interface Point {
  x: number;
  y: number;
}

/** A vertical extent, top to bottom. */
export interface Span {
  lo: number;
  hi: number;
}

/** The gap to the right of a stage column; it starts where the column ends. */
export interface Gutter {
  x: number;
  width: number;
}

export interface Bounds {
  minX: number;
  maxX: number;
  minY: number;
  maxY: number;
}

export interface EvolutionLayout {
  /** Top-left corner of every node. */
  positions: Map<string, Point>;
  bounds: Bounds;
  gutters: Map<number, Gutter>;
  /** Keyed by `outRailKey`. */
  outRailX: Map<string, number>;
  outLaneCount: Map<number, number>;
  /** Only targets with two or more incoming edges have a trunk. */
  inTrunkX: Map<string, number>;
  /** Targets whose middle incoming edge would run level into another source's stub. */
  escapedTargets: Set<string>;
  /** Nodes whose self loop runs above them; all other self loops run below. */
  selfLoopUp: Set<string>;
}

export interface LayoutOptions {
  /** Measured rail extents by source node id; without them the extents are estimated. */
  outSpan?: ReadonlyMap<string, Span>;
  /** Orders the nodes inside each column; the layered layout library unless given. */
  ordering?: ColumnOrdering;
}

export function outRailKey(gutter: number, nodeId: string): string {
  return `${gutter}:${nodeId}`;
}

export function gutterWidth(outLanes: number, approaches: number, inLevel: number, base: number): number {
  return gutterInset + Math.max(0, outLanes - 1) * lanePitch + approaches * lanePitch + base + inLevel * lanePitch + gutterInset;
}

/** The nodes, the edges between them, and where each node's box stands vertically. */
export interface Columns {
  nodeById: Map<string, LayoutNode>;
  edges: LayoutEdge[];
  top: Map<string, number>;
}

function stageOf(columns: Columns, id: string): number {
  return columns.nodeById.get(id)!.stage;
}

function centreOf(columns: Columns, id: string): number {
  return columns.top.get(id)! + columns.nodeById.get(id)!.height / 2;
}

function isNextStage(columns: Columns, edge: LayoutEdge): boolean {
  return stageOf(columns, edge.to) === stageOf(columns, edge.from) + 1;
}

export interface GutterDemand {
  /** Sources of each gutter (their stage), in the order first met. */
  outByGutter: Map<number, string[]>;
  /** Edges that do not go to the next stage, by the gutter just left of their target. */
  apByGutter: Map<number, number>;
  maxStage: number;
}

export function gutterDemand(nodes: readonly LayoutNode[], edges: readonly LayoutEdge[]): GutterDemand {
  const stage = new Map(nodes.map((node) => [node.id, node.stage]));
  const outSets = new Map<number, Set<string>>();
  const apByGutter = new Map<number, number>();
  for (const edge of edges) {
    const from = stage.get(edge.from);
    const to = stage.get(edge.to);
    if (from === undefined || to === undefined) continue;
    if (!outSets.has(from)) outSets.set(from, new Set());
    outSets.get(from)!.add(edge.from);
    if (to !== from + 1) apByGutter.set(to - 1, (apByGutter.get(to - 1) ?? 0) + 1);
  }
  const outByGutter = new Map([...outSets].map(([gutter, sources]) => [gutter, [...sources]]));
  const maxStage = nodes.reduce((max, node) => Math.max(max, node.stage), 0);
  return { outByGutter, apByGutter, maxStage };
}

/** Stacks each column around y = 0 in the order of the given centres. */
function stackColumns(nodes: readonly LayoutNode[], centres: ReadonlyMap<string, number>): Map<string, number> {
  const byStage = new Map<number, LayoutNode[]>();
  for (const node of nodes) {
    if (!byStage.has(node.stage)) byStage.set(node.stage, []);
    byStage.get(node.stage)!.push(node);
  }
  const top = new Map<string, number>();
  for (const column of byStage.values()) {
    column.sort((a, b) => (centres.get(a.id) ?? 0) - (centres.get(b.id) ?? 0));
    const total = column.reduce((sum, node) => sum + node.height, 0) + nodeGap * (column.length - 1);
    let y = -total / 2;
    for (const node of column) {
      top.set(node.id, y);
      y += node.height + nodeGap;
    }
  }
  return top;
}

/** A self loop runs above its node when the node stands strictly above the middle of its column. */
export function selfLoopSides(columns: Columns): Set<string> {
  const extent = new Map<number, Span>();
  for (const node of columns.nodeById.values()) {
    const top = columns.top.get(node.id)!;
    const span = extent.get(node.stage);
    if (span) {
      span.lo = Math.min(span.lo, top);
      span.hi = Math.max(span.hi, top + node.height);
    } else {
      extent.set(node.stage, { lo: top, hi: top + node.height });
    }
  }
  const up = new Set<string>();
  for (const edge of columns.edges) {
    if (edge.from !== edge.to) continue;
    const span = extent.get(stageOf(columns, edge.from))!;
    if (centreOf(columns, edge.from) < (span.lo + span.hi) / 2) up.add(edge.from);
  }
  return up;
}

function incomingCounts(edges: readonly LayoutEdge[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const edge of edges) counts.set(edge.to, (counts.get(edge.to) ?? 0) + 1);
  return counts;
}

export interface OutRails {
  laneOf: Map<string, number>;
  laneCount: Map<number, number>;
}

/** The extent a source's rail will need, estimated from where its edges enter their targets. */
function estimatedSpans(columns: Columns, selfLoopUp: ReadonlySet<string>): Map<string, Span> {
  const inCount = incomingCounts(columns.edges);
  const spans = new Map<string, Span>();
  for (const edge of columns.edges) {
    const sc = centreOf(columns, edge.from);
    const tc = centreOf(columns, edge.to);
    const halfFan = ((inCount.get(edge.to)! - 1) / 2) * fanPitch;
    let need: Span;
    if (sc < tc - centreTolerance) need = { lo: Math.min(sc, tc - halfFan), hi: tc };
    else if (sc > tc + centreTolerance) need = { lo: tc, hi: Math.max(sc, tc + halfFan) };
    else need = { lo: tc - halfFan, hi: tc + halfFan };
    const span = spans.get(edge.from) ?? { lo: sc, hi: sc };
    span.lo = Math.min(span.lo, need.lo);
    span.hi = Math.max(span.hi, need.hi);
    if (edge.from === edge.to) {
      const loop = columns.nodeById.get(edge.from)!.height + selfLoopClearance;
      if (selfLoopUp.has(edge.from)) span.lo = Math.min(span.lo, sc - loop);
      else span.hi = Math.max(span.hi, sc + loop);
    }
    spans.set(edge.from, span);
  }
  return spans;
}

/** Gives every source's rail a lane of its gutter so that rails whose extents overlap stand apart. */
export function assignOutRails(columns: Columns, selfLoopUp: ReadonlySet<string>, outSpan?: ReadonlyMap<string, Span>): OutRails {
  let spans: Map<string, Span>;
  if (outSpan) {
    spans = new Map();
    for (const edge of columns.edges) {
      const span = outSpan.get(edge.from);
      if (span && !spans.has(edge.from)) spans.set(edge.from, span);
    }
  } else {
    spans = estimatedSpans(columns, selfLoopUp);
  }

  const byGutter = new Map<number, [string, Span][]>();
  for (const entry of spans) {
    const gutter = stageOf(columns, entry[0]);
    if (!byGutter.has(gutter)) byGutter.set(gutter, []);
    byGutter.get(gutter)!.push(entry);
  }
  const laneOf = new Map<string, number>();
  const laneCount = new Map<number, number>();
  for (const [gutter, entries] of byGutter) {
    entries.sort((a, b) => a[1].lo - b[1].lo);
    const laneEnds: number[] = [];
    for (const [id, span] of entries) {
      // Spans that only touch get separate lanes too: on one x, the edge leaving the rail where
      // the other source's stub ends would continue that stub as if it were one link.
      let lane = laneEnds.findIndex((end) => end < span.lo);
      if (lane < 0) lane = laneEnds.length;
      laneEnds[lane] = span.hi;
      laneOf.set(id, lane);
    }
    laneCount.set(gutter, laneEnds.length);
  }
  return { laneOf, laneCount };
}

export interface InTrunks {
  levelOf: Map<string, number>;
  escapedTargets: Set<string>;
}

function layoutFanClass(columns: Columns, edge: LayoutEdge, selfLoopUp: ReadonlySet<string>): FanClass {
  if (isNextStage(columns, edge)) return 0;
  if (edge.from === edge.to) return selfLoopUp.has(edge.from) ? -1 : 1;
  return centreOf(columns, edge.from) < centreOf(columns, edge.to) ? -1 : 1;
}

/**
 * Whether the middle edge into a target would run level into the stub of another source on its
 * rail or further right in its gutter. A stub that ends on the edge's own rail (rails whose spans
 * only touch share a lane) would join it end to end, which reads as a link from that source.
 */
function isEscaped(columns: Columns, middle: LayoutEdge, rails: OutRails): boolean {
  if (!isNextStage(columns, middle)) return false;
  const gutter = stageOf(columns, middle.from);
  const ownLane = rails.laneOf.get(middle.from) ?? 0;
  const tc = centreOf(columns, middle.to);
  for (const [source, lane] of rails.laneOf) {
    if (
      source !== middle.from &&
      lane >= ownLane &&
      stageOf(columns, source) === gutter &&
      Math.abs(centreOf(columns, source) - tc) < escapeTolerance
    ) {
      return true;
    }
  }
  return false;
}

/** Fan bands get trunk levels so that neighbouring fans of one column do not share a trunk. */
export function assignInTrunks(columns: Columns, rails: OutRails, selfLoopUp: ReadonlySet<string>): InTrunks {
  const incoming = new Map<string, LayoutEdge[]>();
  for (const edge of columns.edges) {
    if (!incoming.has(edge.to)) incoming.set(edge.to, []);
    incoming.get(edge.to)!.push(edge);
  }

  const escapedTargets = new Set<string>();
  const bandsByStage = new Map<number, { target: string; lo: number; hi: number }[]>();
  for (const [target, edges] of incoming) {
    const n = edges.length;
    const tc = centreOf(columns, target);
    if (n >= 2) {
      const stage = stageOf(columns, target);
      if (!bandsByStage.has(stage)) bandsByStage.set(stage, []);
      const half = ((n - 1) / 2) * fanPitch;
      bandsByStage.get(stage)!.push({ target, lo: tc - half, hi: tc + half });
    }
    if (n % 2 === 1) {
      const entries = edges.map((edge) => {
        const sc = centreOf(columns, edge.from);
        const below = sc > tc + centreTolerance || stageOf(columns, edge.from) >= stageOf(columns, edge.to);
        return {
          edge,
          fanClass: layoutFanClass(columns, edge, selfLoopUp),
          sourceTop: columns.top.get(edge.from)!,
          side: (sc < tc - centreTolerance ? -1 : below ? 1 : -1) as -1 | 1
        };
      });
      const middle = sortInFanOrder(entries)[(n - 1) / 2].edge;
      if (isEscaped(columns, middle, rails)) escapedTargets.add(target);
    }
  }

  const levelOf = new Map<string, number>();
  for (const bands of bandsByStage.values()) {
    bands.sort((a, b) => a.lo - b.lo);
    bands.forEach((band, i) => {
      const used = new Set<number>();
      for (const earlier of bands.slice(0, i)) {
        if (earlier.hi + clearanceStep > band.lo) used.add(levelOf.get(earlier.target)!);
      }
      let level = 0;
      while (used.has(level)) level++;
      levelOf.set(band.target, level);
    });
  }
  return { levelOf, escapedTargets };
}

const emptyBounds: Bounds = { minX: 0, maxX: 0, minY: 0, maxY: 0 };

export function layoutEvolutionGraph(
  nodes: readonly LayoutNode[],
  edges: readonly LayoutEdge[],
  gutterMinimums?: ReadonlyMap<number, number>,
  options: LayoutOptions = {}
): EvolutionLayout {
  const result: EvolutionLayout = {
    positions: new Map(),
    bounds: { ...emptyBounds },
    gutters: new Map(),
    outRailX: new Map(),
    outLaneCount: new Map(),
    inTrunkX: new Map(),
    escapedTargets: new Set(),
    selfLoopUp: new Set()
  };
  if (nodes.length === 0) return result;

  const nodeById = new Map<string, LayoutNode>();
  for (const node of nodes) if (!nodeById.has(node.id)) nodeById.set(node.id, node);
  const placed = [...nodeById.values()];
  const validEdges = edges.filter((edge) => nodeById.has(edge.from) && nodeById.has(edge.to));
  const demand = gutterDemand(placed, validEdges);

  const ordered = validEdges.filter(
    (edge) => edge.from !== '' && edge.to !== '' && nodeById.get(edge.to)!.stage === nodeById.get(edge.from)!.stage + 1
  );
  const centres = (options.ordering ?? layeredColumnOrder)(placed, ordered);
  const columns: Columns = { nodeById, edges: validEdges, top: stackColumns(placed, centres) };

  const selfLoopUp = selfLoopSides(columns);
  const rails = assignOutRails(columns, selfLoopUp, options.outSpan);
  const trunks = assignInTrunks(columns, rails, selfLoopUp);

  const outDegree = new Map<string, number>();
  for (const edge of validEdges) outDegree.set(edge.from, (outDegree.get(edge.from) ?? 0) + 1);
  const inDegree = incomingCounts(validEdges);
  const stageNodes = (stage: number) => placed.filter((node) => node.stage === stage);

  const widthOfGutter = (g: number) => {
    const nextColumn = stageNodes(g + 1);
    const approaches =
      (demand.apByGutter.get(g) ?? 0) + nextColumn.filter((node) => trunks.escapedTargets.has(node.id)).length;
    const inLevel = nextColumn.reduce((max, node) => Math.max(max, trunks.levelOf.get(node.id) ?? 0), 0);
    const fan =
      stageNodes(g).some((node) => (outDegree.get(node.id) ?? 0) >= 2) ||
      nextColumn.some((node) => (inDegree.get(node.id) ?? 0) >= 2);
    const needed = gutterWidth(rails.laneCount.get(g) ?? 0, approaches, inLevel, fan ? fanGutterBase : gutterBase);
    return { width: Math.max(gutterMinimums?.get(g) ?? 0, needed), approaches };
  };

  const columnX = new Map<number, number>();
  let x = 0;
  for (let stage = -1; stage <= demand.maxStage; stage++) {
    const column = stageNodes(stage);
    const columnWidth = column.length ? column.reduce((max, node) => Math.max(max, node.width), 0) : emptyColumnWidth;
    columnX.set(stage, x);
    const gutter = widthOfGutter(stage);
    const hasGutter = stage < demand.maxStage || demand.outByGutter.has(stage) || gutter.approaches > 0;
    if (!hasGutter) continue;
    result.gutters.set(stage, { x: x + columnWidth, width: gutter.width });
    x += columnWidth + gutter.width;
  }

  for (const node of placed) result.positions.set(node.id, { x: columnX.get(node.stage)!, y: columns.top.get(node.id)! });
  for (const [id, lane] of rails.laneOf) {
    const gutter = result.gutters.get(nodeById.get(id)!.stage);
    if (gutter) result.outRailX.set(outRailKey(nodeById.get(id)!.stage, id), gutter.x + gutterInset + lane * lanePitch);
  }
  result.outLaneCount = rails.laneCount;
  for (const [id, level] of trunks.levelOf) {
    result.inTrunkX.set(id, columnX.get(nodeById.get(id)!.stage)! - gutterInset - level * lanePitch);
  }
  result.escapedTargets = trunks.escapedTargets;
  result.selfLoopUp = selfLoopUp;

  const bounds = { minX: Infinity, maxX: -Infinity, minY: Infinity, maxY: -Infinity };
  for (const node of placed) {
    const at = result.positions.get(node.id)!;
    bounds.minX = Math.min(bounds.minX, at.x);
    bounds.maxX = Math.max(bounds.maxX, at.x + node.width);
    bounds.minY = Math.min(bounds.minY, at.y);
    bounds.maxY = Math.max(bounds.maxY, at.y + node.height);
  }
  result.bounds = bounds;
  return result;
}
