// Where the arrow, Home/End and page keys move the active row of a one-column list: the sprite
// grid's moves with a single column.
import { moveTarget, type GridMoveKey } from '../../sprites/gridKeys';

const listKeys = new Set<string>(['ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

/**
 * The row (0 to count − 1) that the key moves to from `index`, or null for a key that does not
 * move. With no active row (`index` −1) End starts at the last row and every other key at the first.
 */
export function listMoveTarget(key: string, index: number, count: number, pageRows: number): number | null {
  if (!listKeys.has(key) || count <= 0) return null;
  if (index < 0 || index >= count) return key === 'End' ? count - 1 : 0;
  return moveTarget(key as GridMoveKey, index, count, 1, pageRows);
}
