// Which edges of the evolution graph stand out and which fade, from the hovered or selected link
// and the hovered or selected node.

import type { LinkSel } from './edgeRouting';

/** Names a link or a default evolution; in the all-eggs view it matches that link in every tree. */
export interface EdgeKey {
  sourceId: number;
  linkSel: LinkSel;
}

/** Hover and selection of the graph: node ids and edge keys, each null when nothing is there. */
export interface GraphHighlight {
  hoverId: string | null;
  selectedId: string | null;
  hoverEdge: EdgeKey | null;
  selectedEdge: EdgeKey | null;
}

export interface EdgeEmphasis {
  isDominant: boolean;
  dimmed: boolean;
  emphasized: boolean;
}

/** A hovered edge wins over a selected one, and a hovered node over a selected one. */
export function edgeHighlight(highlight: GraphHighlight, source: string, target: string, key: EdgeKey | null): EdgeEmphasis {
  const active = highlight.hoverEdge ?? highlight.selectedEdge;
  const focus = highlight.hoverId ?? highlight.selectedId;
  const isDominant = key !== null && active !== null && key.sourceId === active.sourceId && key.linkSel === active.linkSel;
  if (active) return { isDominant, dimmed: !isDominant, emphasized: false };
  const touches = focus !== null && (focus === source || focus === target);
  return { isDominant, dimmed: focus !== null && !touches, emphasized: touches };
}
