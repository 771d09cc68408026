// Fit margins for the graph view. The view reads a numeric padding as the share by which the
// fitted bounds are enlarged (a per-side margin of (1 − 1/(1+p))/2 of the view), and a percentage
// as a per-side margin. The margins here are the share of the view left free around what is
// fitted, split equally between the two sides, so they are passed as per-side percentages.

/** Padding for a fit that leaves `margin` (0 to 1) of the view free around the fitted nodes. */
export function fitPadding(margin: number): `${number}%` {
  return `${margin * 50}%`;
}

/** The view's own first fit. */
export const firstFitMargin = 0.2;
/** The fit of the whole graph whenever another egg or all eggs are shown. */
export const wholeGraphMargin = 0.1;
/** Zooming to one node. */
export const nodeFocusMargin = 0.5;
export const nodeFocusMaxZoom = 1;
export const nodeFocusDuration = 400;
export const graphMinZoom = 0.1;
/**
 * From this zoom on the graph is drawn on a layer of its own, which the renderer paints at full
 * size and then scales: cheap to pan at a zoom near 1, many times the screen's area to paint at a
 * small one.
 */
export const layeredMinZoom = 0.5;
/**
 * Below this zoom the nodes' letters (12 px at most) stand less than a pixel and a half tall, where
 * none can be told from another, and the graph leaves them unpainted: drawn anyway, they took a
 * third of every frame of a pan or zoom over a large tree at the zoom it is fitted to.
 */
export const nodeTextMinZoom = 0.125;
export const graphMaxZoom = 2;

/**
 * Padding for a fit that treats a strip of `covered` pixels at the view's left edge (where the
 * drill-down panels float) as outside the view: the margin is shared out over the rest of it.
 */
export function fitPaddingBeside(
  margin: number,
  covered: number,
  viewWidth: number
): `${number}%` | { top: `${number}%`; bottom: `${number}%`; left: `${number}px`; right: `${number}px` } {
  if (covered <= 0) return fitPadding(margin);
  const side = (Math.max(0, viewWidth - covered) * margin) / 2;
  return { top: fitPadding(margin), bottom: fitPadding(margin), left: `${covered + side}px`, right: `${side}px` };
}
