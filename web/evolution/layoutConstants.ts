// Measures of the evolution graph, in pixels of the graph's own plane. The column layout and the
// edge router both depend on them; the gutter arithmetic only holds when they agree.

export const nodeWidth = 120;
export const nodeHeight = 132;
/** Vertical gap between two nodes of one column. */
export const nodeGap = 56;
/** Room above or below a node for its self loop: half the node gap. */
export const selfLoopClearance = nodeGap / 2;
/** Distance between neighbouring out rails, approach lanes and trunk levels. */
export const lanePitch = 14;
/** From each side of a gutter to its first rail or trunk. */
export const gutterInset = 30;
export const gutterBase = 110;
export const fanGutterBase = 140;
/** Two horizontal segments closer than this collide. */
export const clearanceStep = 20;
/** Distance between two edges entering one target. */
export const fanPitch = 2 * clearanceStep;
/** A source this close to a target's centre counts as level with it. */
export const centreTolerance = 0.5;
/** A blocking stub this close to a slot makes the edge go around it. */
export const escapeTolerance = 4;
export const emptyColumnWidth = 120;

/** Options of the layered layout that orders each column. */
export const layeredLayoutOptions = {
  rankdir: 'LR',
  ranksep: 150,
  nodesep: 40,
  marginx: 0,
  marginy: 80
} as const;

/** Alternatives tried by the free-level search before it gives up testing. */
export const freeLevelAlternatives = 128;
/** Candidates (steps 0 to 512) of the corridor search. */
export const corridorCandidates = 513;
/** Margin around node boxes that a corridor keeps clear of. */
export const boxMargin = 12;
export const maxSeparationPasses = 8;
/** Two rails within this distance stand on one x. */
export const railTolerance = 0.5;
/** Below this, a segment counts as straight. */
export const straightTolerance = 0.01;
/** Vertical gap between trees stacked in the all-eggs view. */
export const treeGap = 100;
