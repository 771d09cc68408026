/** Edge gap that a floating menu keeps from the right and bottom window edges. */
const EDGE_GAP = 4;

/**
 * How far a menu drawn at (x, y) with size w × h must move so that it ends inside the window:
 * only left or up, never right or down.
 */
export function menuShift(
  x: number,
  y: number,
  w: number,
  h: number,
  windowWidth: number,
  windowHeight: number
): { dx: number; dy: number } {
  return {
    dx: Math.min(0, windowWidth - EDGE_GAP - (x + w)),
    dy: Math.min(0, windowHeight - EDGE_GAP - (y + h))
  };
}
