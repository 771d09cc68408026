// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import type { EvoEdgeData, HatchEdgeData } from './eggTreeLayout';
import EvoEdge from './EvoEdge.svelte';
import { graphHighlight } from './graphHighlight.svelte';
import HatchEdge from './HatchEdge.svelte';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
  Object.assign(graphHighlight, { hoverId: null, selectedId: null, hoverEdge: null, selectedEdge: null });
});

/** The view's own drawing surface of one edge, placed at the origin of the graph's plane. */
function surfaceHost(): SVGSVGElement {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  svg.setAttribute('class', 'svelte-flow__edge-wrapper');
  document.body.append(svg);
  return svg;
}

/** Every corner of every path drawn, as numbers. */
function drawnPoints(svg: SVGSVGElement): [number, number][] {
  return [...svg.querySelectorAll('path')].flatMap((path) =>
    path
      .getAttribute('d')!
      .split(' ')
      .map((piece) => piece.slice(1).split(',').map(Number) as [number, number])
  );
}

type Points = [number, number][];

// Handle points lie 3 px outside the boxes, as the view gives them.
const cases: { name: string; points: Points; handoffIndex: number }[] = [
  { name: 'a straight chain', points: [[410, 0], [440, 0], [440, 0], [550, 0], [550, 0], [580, 0]], handoffIndex: 4 },
  { name: 'a fan slot with its trunk', points: [[410, 0], [440, 0], [440, -20], [580, -20], [580, 0], [610, 0]], handoffIndex: 3 },
  {
    name: 'a back link wrapping below the whole tree',
    points: [[1324, 0], [1354, 0], [1354, 80], [454, 80], [454, 20], [594, 20], [594, 0], [624, 0]],
    handoffIndex: 5
  },
  {
    name: 'a trunk whose hand-off corner is the route’s topmost point',
    points: [[410, 0], [440, 0], [440, -40], [440, -40], [580, -40], [580, 0], [610, 0]],
    handoffIndex: 4
  }
];

function ends(points: Points) {
  const [sx, sy] = points[0];
  const [tx, ty] = points[points.length - 1];
  return { sourceX: sx + 3, sourceY: sy, targetX: tx - 3, targetY: ty };
}

describe('edge drawing surfaces', () => {
  it.each(cases)('cover $name and are no larger than its extent plus the stroke', ({ points, handoffIndex }) => {
    for (const [component, stroke] of [
      [EvoEdge, 12],
      [HatchEdge, 6]
    ] as const) {
      const svg = surfaceHost();
      const route = { points, handoffIndex, targetColor: '#00ff00' };
      const data =
        component === EvoEdge
          ? ({ kind: 'evo', color: '#ff0000', sourceId: 1, linkSel: 0, title: 'A → B', route } satisfies EvoEdgeData)
          : ({ kind: 'hatch', color: '#ff0000', route } satisfies HatchEdgeData);
      // The hatch edge is emphasized (its widest) while its target is hovered.
      if (component === HatchEdge) graphHighlight.hoverId = 'd:1';
      render(component as typeof EvoEdge, { target: svg, props: { source: 'd:0', target: 'd:1', ...ends(points), data: data as EvoEdgeData } });

      const [left, top, width, height] = ['left', 'top', 'width', 'height'].map((side) => parseFloat(svg.style.getPropertyValue(side)));
      // The surface looks at the very part of the plane it stands on.
      expect(svg.getAttribute('viewBox')).toBe(`${left} ${top} ${width} ${height}`);

      const drawn = drawnPoints(svg);
      const xs = drawn.map(([x]) => x);
      const ys = drawn.map(([, y]) => y);
      const half = stroke / 2;
      expect(Math.min(...xs) - half).toBeGreaterThanOrEqual(left);
      expect(Math.min(...ys) - half).toBeGreaterThanOrEqual(top);
      expect(Math.max(...xs) + half).toBeLessThanOrEqual(left + width);
      expect(Math.max(...ys) + half).toBeLessThanOrEqual(top + height);
      expect(width).toBeLessThanOrEqual(Math.max(...xs) - Math.min(...xs) + stroke);
      expect(height).toBeLessThanOrEqual(Math.max(...ys) - Math.min(...ys) + stroke);
      cleanup();
      svg.remove();
      graphHighlight.hoverId = null;
    }
  });
});

describe('faded edges', () => {
  // A group below full opacity is painted through a layer of its own: hundreds of them made every
  // frame of a drag over a big tree slow while a node or link stood out.
  it.each([
    ['a link', EvoEdge],
    ['a hatch edge', HatchEdge]
  ] as const)('%s fades its strokes while another node stands out, never its group', (_, component) => {
    const svg = surfaceHost();
    const route = { points: cases[0].points, handoffIndex: cases[0].handoffIndex, targetColor: '#00ff00' };
    const data =
      component === EvoEdge
        ? ({ kind: 'evo', color: '#ff0000', sourceId: 1, linkSel: 0, title: 'A → B', route } satisfies EvoEdgeData)
        : ({ kind: 'hatch', color: '#ff0000', route } satisfies HatchEdgeData);
    graphHighlight.hoverId = 'd:7';
    render(component as typeof EvoEdge, { target: svg, props: { source: 'd:0', target: 'd:1', ...ends(cases[0].points), data: data as EvoEdgeData } });

    const strokes = [...svg.querySelectorAll<SVGPathElement>('.edge-stroke')];
    expect(strokes.length).toBeGreaterThan(0);
    expect(strokes.map((path) => path.style.strokeOpacity)).toEqual(strokes.map(() => '0.1'));
    for (const element of svg.querySelectorAll<SVGElement>('g, path')) expect(['', '1']).toContain(element.style.opacity);
  });
});
