// Which rows of a long list are drawn: rows have their measured heights (an estimate until
// measured), and only those that meet the view, with a margin, are put into the page.

export const estimatedRowHeight = 46;
/** Pixels drawn above and below the view, so a quick scroll shows no blank band. */
export const overscanPixels = 300;
/** Before the page has been laid out (or outside a layout engine) the window's height stands in. */
export const fallbackViewHeight = 800;

/** The top of every row and, last, the total height; rows not measured count `estimate` pixels. */
export function rowOffsets(ids: readonly number[], heights: ReadonlyMap<number, number>, estimate = estimatedRowHeight): number[] {
  const offsets = new Array<number>(ids.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < ids.length; i++) offsets[i + 1] = offsets[i] + (heights.get(ids[i]) ?? estimate);
  return offsets;
}

/** The first row that ends below the position. */
function rowAt(offsets: readonly number[], position: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (offsets[mid + 1] <= position) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** The rows to draw, first inclusive, end exclusive. */
export function visibleRange(offsets: readonly number[], scrollTop: number, viewHeight: number): { first: number; end: number } {
  const count = offsets.length - 1;
  if (count <= 0) return { first: 0, end: 0 };
  const first = rowAt(offsets, Math.max(0, scrollTop - overscanPixels));
  const end = Math.min(count, rowAt(offsets, scrollTop + viewHeight + overscanPixels) + 1);
  return { first, end };
}

/** The scroll position that puts the row in the middle of the view. */
export function centredOffset(offsets: readonly number[], index: number, viewHeight: number): number {
  const middle = (offsets[index] + offsets[index + 1]) / 2;
  return Math.max(0, middle - viewHeight / 2);
}

/** The scroll position nearest to `scrollTop` that shows the whole row (its top, when taller than the view). */
export function revealedOffset(offsets: readonly number[], index: number, scrollTop: number, viewHeight: number): number {
  const top = offsets[index];
  const bottom = offsets[index + 1];
  if (top < scrollTop || bottom - top > viewHeight) return top;
  if (bottom > scrollTop + viewHeight) return bottom - viewHeight;
  return scrollTop;
}

/** How many rows a page key moves: the rows of average height that fit the view, at least one. */
export function rowsPerPage(offsets: readonly number[], viewHeight: number): number {
  const count = offsets.length - 1;
  if (count <= 0) return 1;
  return Math.max(1, Math.floor(viewHeight / (offsets[count] / count)));
}
