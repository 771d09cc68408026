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

/** The graph's one drawing surface, which holds every edge. */
function surfaceHost(): SVGSVGElement {
  const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  document.body.append(svg);
  return svg;
}

// A straight chain; its ends lie 3 px outside the boxes, where the graph places them.
const route = { points: [[410, 0], [440, 0], [440, 0], [550, 0], [550, 0], [580, 0]] as [number, number][], handoffIndex: 4, targetColor: '#00ff00' };
const ends = { sourceX: 413, sourceY: 0, targetX: 577, targetY: 0 };

describe('faded edges', () => {
  // A group below full opacity is painted through a layer of its own: hundreds of them made every
  // frame of a drag over a big tree slow while a node or link stood out.
  it.each([
    ['a link', EvoEdge],
    ['a hatch edge', HatchEdge]
  ] as const)('%s fades its strokes while another node stands out, never its group', (_, component) => {
    const svg = surfaceHost();
    const data =
      component === EvoEdge
        ? ({ kind: 'evo', color: '#ff0000', sourceId: 1, linkSel: 0, title: 'A → B', route } satisfies EvoEdgeData)
        : ({ kind: 'hatch', color: '#ff0000', route } satisfies HatchEdgeData);
    graphHighlight.hoverId = 'd:7';
    render(component as typeof EvoEdge, { target: svg, props: { source: 'd:0', target: 'd:1', ...ends, data: data as EvoEdgeData } });

    const strokes = [...svg.querySelectorAll<SVGPathElement>('.edge-stroke')];
    expect(strokes.length).toBeGreaterThan(0);
    expect(strokes.map((path) => path.style.strokeOpacity)).toEqual(strokes.map(() => '0.1'));
    for (const element of svg.querySelectorAll<SVGElement>('g, path')) expect(['', '1']).toContain(element.style.opacity);
  });
});
