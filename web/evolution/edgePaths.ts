// SVG path texts of one routed edge: the whole polyline, and its two coloured parts.

import type { RouteGeometry } from './edgeRouting';

/** The route's ends sit this far inside the node boxes, under their borders, so no gap shows. */
const endInset = 8;

export interface EdgePathTexts {
  sourcePath: string;
  /** Absent when the whole edge is drawn in the source's colour. */
  targetPath?: string;
  fullPath: string;
}

/** A coordinate as plain decimals: no exponent and no minus zero. */
function plainNumber(value: number): string {
  if (Object.is(value, -0)) return '0';
  const text = String(value);
  if (!text.includes('e')) return text;
  if (Math.abs(value) >= 1e21) return BigInt(Math.round(value)).toString();
  const fixed = value.toFixed(20).replace(/\.?0+$/, '');
  return fixed === '-0' ? '0' : fixed;
}

export function polylinePath(points: readonly (readonly [number, number])[]): string {
  const pieces: string[] = [];
  let last: readonly [number, number] | undefined;
  for (const point of points) {
    if (last && point[0] === last[0] && point[1] === last[1]) continue;
    pieces.push(`${last ? 'L' : 'M'}${plainNumber(point[0])},${plainNumber(point[1])}`);
    last = point;
  }
  return pieces.join(' ');
}

/** The drawn corners: the route with its ends pulled into the boxes, and the target's part. */
function drawnParts(
  sourceX: number,
  sourceY: number,
  targetX: number,
  targetY: number,
  route: RouteGeometry,
  overshoot: number
): { points: [number, number][]; handoff: number; targetPart?: [number, number][] } {
  const points: [number, number][] = route.points.map(([x, y]) => [x, y]);
  if (points.length >= 2) {
    points[0] = [sourceX - endInset, sourceY];
    points[points.length - 1] = [targetX + endInset, targetY];
  }
  const handoff = route.handoffIndex;
  if (handoff <= 0 || handoff >= points.length - 1) return { points, handoff };

  const targetPart = points.slice(handoff);
  const [first, second] = targetPart;
  if (Math.abs(first[1] - second[1]) >= 0.5) {
    // Along a trunk the two colours overlap a little at the corner, so no seam shows between them.
    targetPart[0] = [first[0], first[1] + Math.sign(first[1] - second[1]) * overshoot];
  }
  return { points, handoff, targetPart };
}

export function edgePaths(
  sourceX: number,
  sourceY: number,
  targetX: number,
  targetY: number,
  route: RouteGeometry,
  options: { trunkOvershoot?: number } = {}
): EdgePathTexts {
  const { points, handoff, targetPart } = drawnParts(sourceX, sourceY, targetX, targetY, route, options.trunkOvershoot ?? 2.5);
  const fullPath = polylinePath(points);
  if (!targetPart) return { sourcePath: fullPath, fullPath };
  return { sourcePath: polylinePath(points.slice(0, handoff + 1)), targetPath: polylinePath(targetPart), fullPath };
}

/** A rectangle of the graph's plane: top-left corner and size. */
export interface Surface {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The smallest rectangle that holds everything the edge draws: its corners, grown on every side
 * by half the widest stroke drawn along them (square corners reach no further).
 */
export function edgeSurface(
  sourceX: number,
  sourceY: number,
  targetX: number,
  targetY: number,
  route: RouteGeometry,
  options: { trunkOvershoot?: number; stroke: number }
): Surface {
  const { points, targetPart } = drawnParts(sourceX, sourceY, targetX, targetY, route, options.trunkOvershoot ?? 2.5);
  let [minX, minY, maxX, maxY] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const [x, y] of [...points, ...(targetPart ?? [])]) {
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxX = Math.max(maxX, x);
    maxY = Math.max(maxY, y);
  }
  if (minX === Infinity) return { x: 0, y: 0, width: 0, height: 0 };
  const half = options.stroke / 2;
  return { x: minX - half, y: minY - half, width: maxX - minX + options.stroke, height: maxY - minY + options.stroke };
}
