// Positioned nodes and routed edges of one egg tree, or of all trees stacked, as the graph view
// shows them. The geometry depends only on the tree's structure and is kept per structure, so
// renaming or recolouring a monster only relabels the last result.

import { displaySpriteId, formatStatValue, monsterColor } from '../document/readers';
import { stageKey } from '../document/catalogs';
import type { Egg, Monster, StatDef } from '../document/schema';
import { layeredColumnOrder, type ColumnOrdering } from './columnOrder';
import { layoutEvolutionGraph, type EvolutionLayout, type Gutter, type Point, type Span } from './columnLayout';
import { routeEdges, routeSpecs, type LinkSel, type RouteGeometry, type RouteSpec, type RoutingResult } from './edgeRouting';
import {
  maxSeparationPasses,
  nodeHeight,
  nodeWidth,
  railTolerance,
  straightTolerance,
  treeGap
} from './layoutConstants';
import { allEggsPrefix, buildTreeGraph, type TreeGraph } from './treeGraph';

export interface EdgeRoute extends RouteGeometry {
  targetColor: string;
}

export interface EggNodeData {
  kind: 'egg';
  eggId: number;
  name: string;
  baseSpriteId: number | null;
}

export interface MonsterNodeData {
  kind: 'monster';
  monsterId: number;
  color: string;
  spriteId: number | null;
  name: string;
  stage: string;
}

interface NodeBox {
  id: string;
  position: Point;
  width: number;
  height: number;
}

export type GraphNode = (NodeBox & { type: 'egg'; data: EggNodeData }) | (NodeBox & { type: 'monster'; data: MonsterNodeData });

export interface HatchEdgeData {
  kind: 'hatch';
  color: string;
  route: EdgeRoute;
}

export interface EvoEdgeData {
  kind: 'evo' | 'default';
  color: string;
  sourceId: number;
  linkSel: LinkSel;
  title: string;
  route: EdgeRoute;
}

interface EdgeEnds {
  id: string;
  source: string;
  target: string;
}

export type GraphEdge = (EdgeEnds & { type: 'hatch'; data: HatchEdgeData }) | (EdgeEnds & { type: 'evoEdge'; data: EvoEdgeData });

export interface EggTreeLayout {
  nodes: GraphNode[];
  edges: GraphEdge[];
  /** Bound the nodes and every route point. */
  top: number;
  bottom: number;
  gutters: Map<number, Gutter>;
}

export interface GraphElements {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

/** The last layout and routing of a tree after its separation passes. */
export interface RefinedTree {
  layout: EvolutionLayout;
  routing: RoutingResult;
  /** Separation passes run, at most 8. */
  passes: number;
}

/** Every source's rail: the x of its first vertical out segment and the y range of all of them. */
function measuredRails(routing: RoutingResult, sourceNode: (spec: RouteSpec) => string): Map<string, { x: number; span: Span }> {
  const rails = new Map<string, { x: number; span: Span }>();
  for (const { spec, route } of routing.routed) {
    const [, first, second] = route.points;
    if (!second || Math.abs(first[0] - second[0]) >= straightTolerance || Math.abs(first[1] - second[1]) < straightTolerance) continue;
    const lo = Math.min(first[1], second[1]);
    const hi = Math.max(first[1], second[1]);
    const node = sourceNode(spec);
    const rail = rails.get(node);
    if (rail) rail.span = { lo: Math.min(rail.span.lo, lo), hi: Math.max(rail.span.hi, hi) };
    else rails.set(node, { x: first[0], span: { lo, hi } });
  }
  return rails;
}

/** Widens an accumulated span; true when that changed anything. */
function accumulate(spans: Map<string, Span>, node: string, span: Span): boolean {
  const known = spans.get(node);
  if (!known) {
    spans.set(node, { ...span });
    return true;
  }
  if (span.lo >= known.lo && span.hi <= known.hi) return false;
  spans.set(node, { lo: Math.min(known.lo, span.lo), hi: Math.max(known.hi, span.hi) });
  return true;
}

/**
 * Lays the tree out, routes it, and lays it out again with the rail extents the routing measured,
 * until no two sources' rails overlap on one x. Node positions keep their y through every layout;
 * only gutter widths (and with them the columns' x and the rails) change.
 */
export function refineTreeLayout(
  tree: TreeGraph,
  specs: readonly RouteSpec[],
  gutterMinimums?: ReadonlyMap<number, number>,
  ordering: ColumnOrdering = layeredColumnOrder
): RefinedTree {
  const sourceNode = (spec: RouteSpec) => (spec.isHatch ? tree.eggNodeId : tree.nodeId(spec.sourceId));
  const first = routeEdges(tree, specs, layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, gutterMinimums, { ordering }));
  const accumulated = new Map<string, Span>();
  const relayout = (): [EvolutionLayout, RoutingResult] => {
    const outSpan = new Map(first.outSpan);
    for (const [node, span] of accumulated) outSpan.set(node, span);
    const layout = layoutEvolutionGraph(tree.layoutNodes, tree.layoutEdges, gutterMinimums, { outSpan, ordering });
    // The wrap sides stay those of the first routing, so an edge never swaps sides between passes.
    return [layout, routeEdges(tree, specs, layout, first.wrapSide)];
  };

  let [layout, routing] = relayout();
  let passes = 0;
  while (passes < maxSeparationPasses) {
    passes++;
    const rails = [...measuredRails(routing, sourceNode)];
    let changed = false;
    for (let i = 0; i < rails.length; i++) {
      for (let j = i + 1; j < rails.length; j++) {
        const [a, railA] = rails[i];
        const [b, railB] = rails[j];
        if (Math.abs(railA.x - railB.x) > railTolerance) continue;
        // Rails that only meet end to end still join two edges into one line there.
        if (Math.min(railA.span.hi, railB.span.hi) - Math.max(railA.span.lo, railB.span.lo) < 0) continue;
        changed = accumulate(accumulated, a, railA.span) || changed;
        changed = accumulate(accumulated, b, railB.span) || changed;
      }
    }
    if (!changed) break;
    [layout, routing] = relayout();
  }
  return { layout, routing, passes };
}

/** What one tree's geometry depends on: its members, their layout stages, links and defaults. */
function structureKey(tree: TreeGraph, egg: Egg, prefix: string, gutterMinimums?: ReadonlyMap<number, number>): string {
  const parts = [`${egg.id}|${prefix}|${egg.hatchMonsterId}|${[...(gutterMinimums ?? [])].join(';')}`];
  for (const id of tree.members) {
    const monster = tree.monsterMap.get(id)!;
    parts.push(`${id}@${tree.stageById.get(id)}>${monster.evoLinks.map((link) => link.targetId).join(',')}/${monster.defaultEvolutionId}`);
  }
  return parts.join(' ');
}

interface TreeGeometry {
  positions: Map<string, Point>;
  routes: Map<string, RouteGeometry>;
  top: number;
  bottom: number;
  gutters: Map<number, Gutter>;
}

const keptGeometries = 128;
const geometryByOrdering = new WeakMap<ColumnOrdering, Map<string, TreeGeometry>>();

function treeGeometry(
  tree: TreeGraph,
  specs: readonly RouteSpec[],
  key: string,
  gutterMinimums: ReadonlyMap<number, number> | undefined,
  ordering: ColumnOrdering
): TreeGeometry {
  let kept = geometryByOrdering.get(ordering);
  if (!kept) geometryByOrdering.set(ordering, (kept = new Map()));
  let geometry = kept.get(key);
  if (geometry) {
    kept.delete(key);
  } else {
    const { layout, routing } = refineTreeLayout(tree, specs, gutterMinimums, ordering);
    let top = layout.bounds.minY;
    let bottom = layout.bounds.maxY;
    for (const { route } of routing.routed) {
      for (const [, y] of route.points) {
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    }
    geometry = {
      positions: layout.positions,
      routes: new Map(routing.routed.map(({ spec, route }) => [spec.id, route])),
      top,
      bottom,
      gutters: layout.gutters
    };
    if (kept.size >= keptGeometries) kept.delete(kept.keys().next().value!);
  }
  kept.set(key, geometry);
  return geometry;
}

function laidOutTree<M extends Monster>(
  egg: Egg,
  monsters: readonly M[],
  prefix: string,
  gutterMinimums: ReadonlyMap<number, number> | undefined,
  ordering: ColumnOrdering
): { tree: TreeGraph<M>; specs: RouteSpec[]; geometry: TreeGeometry } {
  const tree = buildTreeGraph(egg, monsters, prefix);
  const specs = routeSpecs(tree, egg, prefix);
  return { tree, specs, geometry: treeGeometry(tree, specs, structureKey(tree, egg, prefix, gutterMinimums), gutterMinimums, ordering) };
}

function monsterName(monster: Monster | undefined, id: number): string {
  if (!monster) return `#${id}`;
  return monster.name || 'Untitled';
}

export function layoutEggTree(
  egg: Egg,
  monsters: readonly Monster[],
  statCatalog: readonly StatDef[],
  prefix: string,
  gutterMinimums?: ReadonlyMap<number, number>,
  ordering: ColumnOrdering = layeredColumnOrder
): EggTreeLayout {
  const { tree, specs, geometry } = laidOutTree(egg, monsters, prefix, gutterMinimums, ordering);
  const at = (node: string): Point => ({ ...(geometry.positions.get(node) ?? { x: 0, y: 0 }) });

  const nodes: GraphNode[] = [
    {
      id: tree.eggNodeId,
      type: 'egg',
      position: at(tree.eggNodeId),
      width: nodeWidth,
      height: nodeHeight,
      data: { kind: 'egg', eggId: egg.id, name: egg.name || `Egg #${egg.id}`, baseSpriteId: egg.baseSpriteId }
    }
  ];
  for (const id of tree.members) {
    const monster = tree.monsterMap.get(id)!;
    nodes.push({
      id: tree.nodeId(id),
      type: 'monster',
      position: at(tree.nodeId(id)),
      width: nodeWidth,
      height: nodeHeight,
      data: {
        kind: 'monster',
        monsterId: id,
        color: monsterColor(monster),
        spriteId: displaySpriteId(monster),
        name: monsterName(monster, id),
        stage: formatStatValue(statCatalog, stageKey, monster.stats[stageKey] ?? null)
      }
    });
  }

  const edges: GraphEdge[] = specs.map((spec) => {
    const geometryOfRoute = geometry.routes.get(spec.id)!;
    const target = tree.monsterMap.get(spec.targetId)!;
    const route: EdgeRoute = {
      points: geometryOfRoute.points.map(([x, y]) => [x, y]),
      handoffIndex: geometryOfRoute.handoffIndex,
      targetColor: monsterColor(target)
    };
    const ends = { id: spec.id, target: tree.nodeId(spec.targetId) };
    if (spec.isHatch) {
      return { ...ends, source: tree.eggNodeId, type: 'hatch', data: { kind: 'hatch', color: 'var(--color-accent)', route } };
    }
    const source = tree.monsterMap.get(spec.sourceId);
    return {
      ...ends,
      source: tree.nodeId(spec.sourceId),
      type: 'evoEdge',
      data: {
        kind: spec.kind === 'default' ? 'default' : 'evo',
        color: source ? monsterColor(source) : 'var(--color-border)',
        sourceId: spec.sourceId,
        linkSel: spec.linkSel,
        title: `${monsterName(source, spec.sourceId)} → ${monsterName(target, spec.targetId)}`,
        route
      }
    };
  });

  return { nodes, edges, top: geometry.top, bottom: geometry.bottom, gutters: new Map(geometry.gutters) };
}

export function layoutSingleEgg(
  egg: Egg,
  monsters: readonly Monster[],
  statCatalog: readonly StatDef[],
  ordering: ColumnOrdering = layeredColumnOrder
): GraphElements {
  const { nodes, edges } = layoutEggTree(egg, monsters, statCatalog, '', undefined, ordering);
  return { nodes, edges };
}

/** Every egg's tree, by ascending egg id, stacked top to bottom with equal gutters in every tree. */
export function layoutAllEggs(
  eggs: readonly Egg[],
  monsters: readonly Monster[],
  statCatalog: readonly StatDef[],
  ordering: ColumnOrdering = layeredColumnOrder
): GraphElements {
  const sorted = [...eggs].sort((a, b) => a.id - b.id);
  const widest = new Map<number, number>();
  for (const egg of sorted) {
    const { gutters } = laidOutTree(egg, monsters, allEggsPrefix(egg.id), undefined, ordering).geometry;
    for (const [index, gutter] of gutters) widest.set(index, Math.max(widest.get(index) ?? 0, gutter.width));
  }

  const result: GraphElements = { nodes: [], edges: [] };
  let cursor = 0;
  for (const egg of sorted) {
    const tree = layoutEggTree(egg, monsters, statCatalog, allEggsPrefix(egg.id), widest, ordering);
    const shift = cursor - tree.top;
    for (const node of tree.nodes) {
      node.position.y += shift;
      result.nodes.push(node);
    }
    for (const edge of tree.edges) {
      for (const point of edge.data.route.points) point[1] += shift;
      result.edges.push(edge);
    }
    cursor += tree.bottom - tree.top + treeGap;
  }
  return result;
}
