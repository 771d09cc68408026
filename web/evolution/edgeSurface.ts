// Each edge is drawn in a drawing surface of its own that the view places at the origin of the
// graph's plane. Sized to what the edge draws (and looking at that part of the plane through its
// view box), the surfaces of a large tree cost the renderer little while panning and zooming; a
// surface much larger than its edge makes every frame paint and composite that empty area.

import type { Attachment } from 'svelte/attachments';
import type { Surface } from './edgePaths';

// What each surface was last given: the view hands an edge new positions whenever it measures its
// nodes again (showing the tab, adding a link), mostly the same as before, and writing the same
// size and view box again still makes the renderer lay out and paint every edge anew.
const placed = new WeakMap<SVGSVGElement, string>();

export function fitEdgeSurface(surface: Surface): Attachment<SVGElement> {
  return (element) => {
    const svg = element instanceof SVGSVGElement ? element : element.closest('svg');
    if (!svg) return;
    const { x, y, width, height } = surface;
    const key = `${x} ${y} ${width} ${height}`;
    if (placed.get(svg) === key) return;
    placed.set(svg, key);
    svg.style.left = `${x}px`;
    svg.style.top = `${y}px`;
    svg.style.width = `${width}px`;
    svg.style.height = `${height}px`;
    svg.setAttribute('viewBox', `${x} ${y} ${width} ${height}`);
  };
}
