// The geometry of the sprite grid: only the rows in view are drawn, so a pool of 65,536 sprites
// costs what a screenful costs.

export const cellPadding = 4;
export const cellGap = 4;
export const gridPadding = 8;
export const labelHeight = 16;
/** Rows drawn above and below the visible ones, so a quick scroll shows no blank band. */
export const overscanRows = 2;

export interface GridGeometry {
  columns: number;
  rows: number;
  cellWidth: number;
  cellHeight: number;
  /** Left edge of the first column: the columns are centred. */
  left: number;
  totalHeight: number;
}

export function gridGeometry(count: number, width: number, cellSize: number, showLabel: boolean): GridGeometry {
  const cellWidth = cellSize + 2 * cellPadding + 2;
  const cellHeight = cellSize + 2 * cellPadding + 2 + (showLabel ? labelHeight : 0);
  const usable = Math.max(0, width - 2 * gridPadding);
  const columns = Math.max(1, Math.floor((usable + cellGap) / (cellWidth + cellGap)));
  const rows = count > 0 ? Math.ceil(count / columns) : 0;
  const used = columns * (cellWidth + cellGap) - cellGap;
  const left = Math.max(gridPadding, Math.floor((width - used) / 2));
  const totalHeight = rows === 0 ? 0 : 2 * gridPadding + rows * (cellHeight + cellGap) - cellGap;
  return { columns, rows, cellWidth, cellHeight, left, totalHeight };
}

/** The rows to draw for a scroll position, first inclusive, end exclusive. */
export function visibleRows(geometry: GridGeometry, scrollTop: number, viewHeight: number): { first: number; end: number } {
  const pitch = geometry.cellHeight + cellGap;
  const first = Math.max(0, Math.floor((scrollTop - gridPadding) / pitch) - overscanRows);
  const end = Math.min(geometry.rows, Math.ceil((scrollTop + viewHeight - gridPadding) / pitch) + overscanRows);
  return { first, end: Math.max(first, end) };
}

export function rowTop(geometry: GridGeometry, row: number): number {
  return gridPadding + row * (geometry.cellHeight + cellGap);
}

/** The scroll position that puts the cell's row in the middle of the view. */
export function centredScrollTop(geometry: GridGeometry, index: number, viewHeight: number): number {
  const row = Math.floor(index / geometry.columns);
  const top = rowTop(geometry, row) + geometry.cellHeight / 2 - viewHeight / 2;
  return Math.max(0, Math.min(top, geometry.totalHeight - viewHeight));
}

/** The whole rows the view shows: the step of PageUp and PageDown. */
export function rowsPerView(geometry: GridGeometry, viewHeight: number): number {
  return Math.max(1, Math.floor((viewHeight - 2 * gridPadding + cellGap) / (geometry.cellHeight + cellGap)));
}

/** The scroll position nearest to `scrollTop` at which the cell's whole row is in view. */
export function scrollTopShowing(geometry: GridGeometry, index: number, scrollTop: number, viewHeight: number): number {
  const top = rowTop(geometry, Math.floor(index / geometry.columns)) - gridPadding;
  const bottom = top + geometry.cellHeight + 2 * gridPadding;
  let next = scrollTop;
  if (bottom > next + viewHeight) next = bottom - viewHeight;
  if (top < next) next = top;
  return Math.max(0, Math.min(next, geometry.totalHeight - viewHeight));
}
