// The horizontal segments already drawn, and the two searches that find a level for the next one:
// a free level near a wanted y, and a corridor that also walks around the node boxes.

import { boxMargin, clearanceStep, corridorCandidates, freeLevelAlternatives } from './layoutConstants';

export interface Obstacle {
  y: number;
  xLo: number;
  xHi: number;
}

/** A node box: top-left corner and size. */
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The k-th level the free-level search tries: y0, then 20 below, 20 above, 40 below, 40 above, … */
function alternative(y0: number, k: number): number {
  return k % 2 === 1 ? y0 + Math.ceil(k / 2) * clearanceStep : y0 - (k / 2) * clearanceStep;
}

export class RouteObstacles {
  // Segments are kept in 20-pixel bands of y, so a test looks only at the bands within reach
  // instead of every segment drawn so far; a tree of a few hundred members draws thousands.
  private readonly bands = new Map<number, Obstacle[]>();

  constructor(private readonly boxes: readonly Box[]) {}

  add(y: number, x1: number, x2: number): void {
    const band = Math.floor(y / clearanceStep);
    let list = this.bands.get(band);
    if (!list) this.bands.set(band, (list = []));
    list.push({ y, xLo: Math.min(x1, x2), xHi: Math.max(x1, x2) });
  }

  /** No segment between x1 and x2 lies closer than 20 px to y. */
  isFree(y: number, x1: number, x2: number): boolean {
    const lo = Math.min(x1, x2);
    const hi = Math.max(x1, x2);
    const last = Math.floor((y + clearanceStep) / clearanceStep);
    for (let band = Math.floor((y - clearanceStep) / clearanceStep); band <= last; band++) {
      for (const segment of this.bands.get(band) ?? []) {
        if (segment.xLo < hi && segment.xHi > lo && Math.abs(segment.y - y) < clearanceStep) return false;
      }
    }
    return true;
  }

  /** The first free level of y0, y0 + 20, y0 − 20, y0 + 40, …; registered as drawn. */
  findFreeY(y0: number, x1: number, x2: number): number {
    let level = alternative(y0, freeLevelAlternatives);
    for (let k = 0; k < freeLevelAlternatives; k++) {
      if (this.isFree(alternative(y0, k), x1, x2)) {
        level = alternative(y0, k);
        break;
      }
    }
    this.add(level, x1, x2);
    return level;
  }

  /**
   * A free level between x1 and x2 that crosses no node box (grown by the margin) in that range:
   * searched from y0 towards the direction, or alternately both ways when the direction is 0.
   */
  findCorridor(y0: number, x1: number, x2: number, direction: -1 | 0 | 1): number {
    const lo = Math.min(x1, x2);
    const hi = Math.max(x1, x2);
    const blocked = this.boxes
      .filter((box) => box.x < hi && box.x + box.width > lo)
      .map((box) => ({ lo: box.y - boxMargin, hi: box.y + box.height + boxMargin }));
    if (blocked.length === 0 && direction === 0) return this.findFreeY(y0, x1, x2);

    blocked.sort((a, b) => a.lo - b.lo);
    const merged: { lo: number; hi: number }[] = [];
    for (const band of blocked) {
      const previous = merged[merged.length - 1];
      if (previous && band.lo <= previous.hi) previous.hi = Math.max(previous.hi, band.hi);
      else merged.push({ ...band });
    }
    const insideBox = (y: number) => merged.some((band) => band.lo < y && y < band.hi);

    let level: number | undefined;
    for (let k = 0; k < corridorCandidates && level === undefined; k++) {
      const y = direction === 0 ? alternative(y0, k) : y0 + direction * k * clearanceStep;
      if (!insideBox(y) && this.isFree(y, x1, x2)) level = y;
    }
    if (level === undefined) {
      // Past the candidates the boxes no longer count: go beyond the outermost one.
      const step = direction === -1 ? -clearanceStep : clearanceStep;
      let y = merged.length === 0 ? y0 : direction === -1 ? merged[0].lo : merged[merged.length - 1].hi;
      while (!this.isFree(y, x1, x2)) y += step;
      level = y;
    }
    this.add(level, x1, x2);
    return level;
  }
}
