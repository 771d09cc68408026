// The vertical order inside each stage column comes from a layered layout of the next-stage edges.
// Its result only orders nodes, and it never changes between the refinement passes of one tree, so
// it is computed once per tree structure and kept.

import dagre from '@dagrejs/dagre';
import { layeredLayoutOptions } from './layoutConstants';
import type { LayoutEdge, LayoutNode } from './treeGraph';

/** Vertical centres by node id; only their order inside a column is used. */
export type ColumnOrdering = (nodes: readonly LayoutNode[], edges: readonly LayoutEdge[]) => ReadonlyMap<string, number>;

const keptLayouts = 256;
const centresByStructure = new Map<string, readonly number[]>();

/**
 * The layered layout sees node positions in the list, not node ids, so one tree shown alone and
 * in the all-eggs view (where its ids carry the egg's prefix) shares one result.
 */
function structureKey(nodes: readonly LayoutNode[], edges: readonly LayoutEdge[], index: Map<string, number>): string {
  const parts: string[] = [];
  for (const node of nodes) parts.push(`${node.width}x${node.height}`);
  parts.push('|');
  for (const edge of edges) parts.push(`${index.get(edge.from)}>${index.get(edge.to)}`);
  return parts.join(' ');
}

// Names that read as array indexes make the library's maps much slower, hence the letter.
const layoutName = (i: number | undefined) => `n${i}`;

function runLayeredLayout(nodes: readonly LayoutNode[], edges: readonly LayoutEdge[], index: Map<string, number>): number[] {
  const graph = new dagre.graphlib.Graph({ directed: true, multigraph: false });
  graph.setGraph({ ...layeredLayoutOptions });
  graph.setDefaultEdgeLabel(() => ({}));
  nodes.forEach((node, i) => graph.setNode(layoutName(i), { width: node.width, height: node.height }));
  for (const edge of edges) graph.setEdge(layoutName(index.get(edge.from)), layoutName(index.get(edge.to)), {});
  dagre.layout(graph);
  return nodes.map((_, i) => graph.node(layoutName(i)).y);
}

/** Column order from the layered layout library, kept per tree structure. */
export const layeredColumnOrder: ColumnOrdering = (nodes, edges) => {
  const index = new Map<string, number>();
  nodes.forEach((node, i) => index.set(node.id, i));
  const key = structureKey(nodes, edges, index);
  let centres = centresByStructure.get(key);
  if (centres) {
    centresByStructure.delete(key);
  } else {
    centres = runLayeredLayout(nodes, edges, index);
    if (centresByStructure.size >= keptLayouts) centresByStructure.delete(centresByStructure.keys().next().value!);
  }
  centresByStructure.set(key, centres);
  return new Map(nodes.map((node, i) => [node.id, centres[i]]));
};
