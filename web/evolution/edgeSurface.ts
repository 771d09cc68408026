// Each edge is drawn in a drawing surface of its own that the view places at the origin of the
// graph's plane. Sized to what the edge draws (and looking at that part of the plane through its
// view box), the surfaces of a large tree cost the renderer little while panning and zooming; a
// surface much larger than its edge makes every frame paint and composite that empty area.

import type { Attachment } from 'svelte/attachments';
import type { Surface } from './edgePaths';

export function fitEdgeSurface(surface: Surface): Attachment<SVGElement> {
  return (element) => {
    const svg = element instanceof SVGSVGElement ? element : element.closest('svg');
    if (!svg) return;
    const { x, y, width, height } = surface;
    svg.style.left = `${x}px`;
    svg.style.top = `${y}px`;
    svg.style.width = `${width}px`;
    svg.style.height = `${height}px`;
    svg.setAttribute('viewBox', `${x} ${y} ${width} ${height}`);
  };
}
