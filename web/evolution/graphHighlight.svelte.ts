// Hover and selection of the evolution graph, shared by the tab, its edges and the links panel.

import type { EdgeKey, GraphHighlight } from './edgeHighlight';

export const graphHighlight: GraphHighlight = $state({
  hoverId: null,
  selectedId: null,
  hoverEdge: null,
  selectedEdge: null
});

export function sameEdgeKey(a: EdgeKey | null, b: EdgeKey | null): boolean {
  return a !== null && b !== null && a.sourceId === b.sourceId && a.linkSel === b.linkSel;
}
