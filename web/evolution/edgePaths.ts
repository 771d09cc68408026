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

/** A node's box in the graph's plane. */
export interface NodeBox {
  position: { x: number; y: number };
  width: number;
  height: number;
}

/** Where an edge leaves its source and enters its target, the points the drawn ends are pulled in from. */
export interface EdgeEnds {
  sourceX: number;
  sourceY: number;
  targetX: number;
  targetY: number;
}

/** An edge meets each box at half its height, 3 px outside the source's right side and the target's left. */
export function edgeEnds(source: NodeBox, target: NodeBox): EdgeEnds {
  return {
    sourceX: source.position.x + source.width + 3,
    sourceY: source.position.y + source.height / 2,
    targetX: target.position.x - 3,
    targetY: target.position.y + target.height / 2
  };
}
