// The order in which the edges entering one target take their slots, top to bottom: edges that
// wrap around from above first, then the edges from the previous column, then those from below.
// Sorting this way keeps the edges of one fan from crossing each other at the trunk.

/** How an incoming edge arrives: −1 around from above, 0 straight from the previous column, +1 from below. */
export type FanClass = -1 | 0 | 1;

export interface FanEntry {
  fanClass: FanClass;
  /** Top of the source's box. */
  sourceTop: number;
  /** −1 when the source stands above the target, +1 below it; orders repeated edges of one source. */
  side: -1 | 1;
}

function compareFanEntries(a: FanEntry, b: FanEntry): number {
  if (a.fanClass !== b.fanClass) return a.fanClass - b.fanClass;
  if (a.fanClass === -1) return b.sourceTop - a.sourceTop;
  if (a.fanClass === 1) return a.sourceTop - b.sourceTop;
  return a.sourceTop - b.sourceTop || a.side - b.side;
}

/** The entries in fan order; equal entries keep their order (Array.prototype.sort is stable). */
export function sortInFanOrder<T extends FanEntry>(entries: readonly T[]): T[] {
  return [...entries].sort(compareFanEntries);
}
