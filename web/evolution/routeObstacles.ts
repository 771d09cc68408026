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

interface Band {
  lo: number;
  hi: number;
}

export class RouteObstacles {
  // Segments are kept in 20-pixel bands of y, so a test looks only at the bands within reach
  // instead of every segment drawn so far; a tree of a few hundred members draws thousands.
  private readonly bands = new Map<number, Obstacle[]>();

  // Boxes stand in columns, so the boxes a corridor crosses are those of a few columns; the
  // merged bands of each set of columns are worked out once per routing.
  private readonly columns: { x: number; width: number; boxes: Box[] }[] = [];
  private readonly bandsByColumns = new Map<string, Band[]>();

  constructor(boxes: readonly Box[]) {
    const byColumn = new Map<string, { x: number; width: number; boxes: Box[] }>();
    for (const box of boxes) {
      const key = `${box.x}:${box.width}`;
      let column = byColumn.get(key);
      if (!column) byColumn.set(key, (column = { x: box.x, width: box.width, boxes: [] }));
      column.boxes.push(box);
    }
    this.columns = [...byColumn.values()];
  }

  /** The boxes between x lo and hi, grown by the margin, sorted and merged where they touch. */
  private blockedBands(lo: number, hi: number): Band[] {
    const crossed = this.columns.filter((column) => column.x < hi && column.x + column.width > lo);
    const key = crossed.map((column) => this.columns.indexOf(column)).join(',');
    let merged = this.bandsByColumns.get(key);
    if (merged) return merged;
    const blocked = crossed
      .flatMap((column) => column.boxes)
      .map((box) => ({ lo: box.y - boxMargin, hi: box.y + box.height + boxMargin }))
      .sort((a, b) => a.lo - b.lo);
    merged = [];
    for (const band of blocked) {
      const previous = merged[merged.length - 1];
      if (previous && band.lo <= previous.hi) previous.hi = Math.max(previous.hi, band.hi);
      else merged.push({ ...band });
    }
    this.bandsByColumns.set(key, merged);
    return merged;
  }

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
    const merged = this.blockedBands(Math.min(x1, x2), Math.max(x1, x2));
    if (merged.length === 0 && direction === 0) return this.findFreeY(y0, x1, x2);

    // The band strictly holding y, or −1; the bands are sorted and apart, so halving finds it.
    const bandAt = (y: number) => {
      let lo = 0;
      let hi = merged.length - 1;
      while (lo <= hi) {
        const mid = (lo + hi) >> 1;
        if (y <= merged[mid].lo) hi = mid - 1;
        else if (y >= merged[mid].hi) lo = mid + 1;
        else return mid;
      }
      return -1;
    };

    // The first candidate at or beyond step m on one side (+1 below, −1 above) that lies in no
    // band. Candidates inside a band are stepped over, stopping one short of the band's edge
    // as rounding may put the first one past the edge a candidate early.
    const outsideFrom = (side: 1 | -1, m: number, last: number) => {
      while (m <= last) {
        const band = bandAt(y0 + side * m * clearanceStep);
        if (band < 0) return m;
        const edge = side === 1 ? merged[band].hi : merged[band].lo;
        m = Math.max(m + 1, Math.ceil((side * (edge - y0)) / clearanceStep) - 1);
      }
      return Infinity;
    };

    let level: number | undefined;
    const lastStep = corridorCandidates - 1;
    if (direction !== 0) {
      for (let m = outsideFrom(direction, 0, lastStep); m <= lastStep; m = outsideFrom(direction, m + 1, lastStep)) {
        const y = y0 + direction * m * clearanceStep;
        if (this.isFree(y, x1, x2)) {
          level = y;
          break;
        }
      }
    } else if (bandAt(y0) < 0 && this.isFree(y0, x1, x2)) {
      level = y0;
    } else {
      // Alternately below and above, nearer steps first and below before above at equal steps,
      // as the free-level search orders them: candidate k is step ⌈k/2⌉ below or k/2 above.
      const lastStepEachWay = lastStep / 2;
      let below = outsideFrom(1, 1, lastStepEachWay);
      let above = outsideFrom(-1, 1, lastStepEachWay);
      while (level === undefined && (below !== Infinity || above !== Infinity)) {
        const side = below <= above ? 1 : -1;
        const m = side === 1 ? below : above;
        const y = y0 + side * m * clearanceStep;
        if (this.isFree(y, x1, x2)) level = y;
        else if (side === 1) below = outsideFrom(1, m + 1, lastStepEachWay);
        else above = outsideFrom(-1, m + 1, lastStepEachWay);
      }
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
