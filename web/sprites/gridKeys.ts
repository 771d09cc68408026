// Where the arrow, Home/End and page keys take the keyboard focus in the sprite grid. The grid is
// one list of ids laid out row by row, so Left and Right run on across row ends as in a file
// manager's icon view, while Up and Down keep the column.

export type GridMoveKey = 'ArrowLeft' | 'ArrowRight' | 'ArrowUp' | 'ArrowDown' | 'Home' | 'End' | 'PageUp' | 'PageDown';

const moveKeys = new Set<string>(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

export function isGridMoveKey(key: string): key is GridMoveKey {
  return moveKeys.has(key);
}

/**
 * The index (0 to count − 1) that the key moves to from `index`, in a grid of `columns` columns
 * whose view shows `pageRows` whole rows. At an edge the focus stays where it is. Down from a row
 * above the last, partly filled one lands on its last cell when the column is empty there.
 */
export function moveTarget(key: GridMoveKey, index: number, count: number, columns: number, pageRows: number): number {
  if (count <= 0) return 0;
  const last = count - 1;
  const at = Math.min(Math.max(index, 0), last);
  const row = Math.floor(at / columns);
  const column = at % columns;
  const lastRow = Math.floor(last / columns);
  const inRow = (r: number) => Math.min(r * columns + column, last);
  const page = Math.max(1, pageRows);
  switch (key) {
    case 'ArrowLeft':
      return Math.max(at - 1, 0);
    case 'ArrowRight':
      return Math.min(at + 1, last);
    case 'ArrowUp':
      return row === 0 ? at : at - columns;
    case 'ArrowDown':
      return row === lastRow ? at : inRow(row + 1);
    case 'Home':
      return 0;
    case 'End':
      return last;
    case 'PageUp':
      return inRow(Math.max(row - page, 0));
    case 'PageDown':
      return inRow(Math.min(row + page, lastRow));
  }
}
