// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { edgeHighlight, type GraphHighlight } from './edgeHighlight';
import { edgePaths, polylinePath } from './edgePaths';

describe('polylinePath', () => {
  it.each([
    [[[0, 0], [10, 0], [10, 20]], 'M0,0 L10,0 L10,20'],
    [[[120, 0], [150, 0], [150, 0], [260, 0], [260, 0], [290, 0]], 'M120,0 L150,0 L260,0 L290,0'],
    [[[-0, 1e-7], [2.5, -30]], 'M0,0.0000001 L2.5,-30'],
    [[[5, 5]], 'M5,5'],
    [[], '']
  ] as [number, number][][][])('%j gives %s', (points, path) => {
    expect(polylinePath(points as [number, number][])).toBe(path);
  });
});

describe('edgePaths', () => {
  // The handle points lie 3 px outside the boxes: the source's right side is 410, the target's left 610.
  const fan = { points: [[410, 0], [440, 0], [440, -20], [580, -20], [580, 0], [610, 0]] as [number, number][], handoffIndex: 3 };

  it('pulls both ends 5 px into the boxes and gives the trunk to the target, overlapping at the corner', () => {
    expect(edgePaths(413, 0, 607, 0, fan)).toEqual({
      fullPath: 'M405,0 L440,0 L440,-20 L580,-20 L580,0 L615,0',
      sourcePath: 'M405,0 L440,0 L440,-20 L580,-20',
      targetPath: 'M580,-22.5 L580,0 L615,0'
    });
    expect(edgePaths(413, 0, 607, 0, fan, { trunkOvershoot: 3.5 }).targetPath).toBe('M580,-23.5 L580,0 L615,0');
  });

  it('does not overshoot a level final stub', () => {
    const chain = { points: [[410, 0], [440, 0], [440, 0], [550, 0], [550, 0], [580, 0]] as [number, number][], handoffIndex: 4 };
    expect(edgePaths(413, 0, 577, 0, chain).targetPath).toBe('M550,0 L585,0');
  });

  it.each([0, -1, 5, 9])('draws one path when the hand-off index is %i', (handoffIndex) => {
    const paths = edgePaths(413, 0, 607, 0, { ...fan, handoffIndex });
    expect(paths.sourcePath).toBe(paths.fullPath);
    expect(paths.targetPath).toBeUndefined();
  });
});

describe('edgeHighlight', () => {
  const none: GraphHighlight = { hoverId: null, selectedId: null, hoverEdge: null, selectedEdge: null };
  const link = { sourceId: 1, linkSel: 0 };

  it.each([
    ['nothing active', none, link, { isDominant: false, dimmed: false, emphasized: false }],
    ['its link hovered', { ...none, hoverEdge: { sourceId: 1, linkSel: 0 } }, link, { isDominant: true, dimmed: false, emphasized: false }],
    ['another link selected', { ...none, selectedEdge: { sourceId: 1, linkSel: 'default' as const } }, link, { isDominant: false, dimmed: true, emphasized: false }],
    ['a hover over a selected link', { ...none, hoverEdge: { sourceId: 2, linkSel: 0 }, selectedEdge: link }, link, { isDominant: false, dimmed: true, emphasized: false }],
    ['a hatch edge while a link is selected', { ...none, selectedEdge: link }, null, { isDominant: false, dimmed: true, emphasized: false }],
    ['its source node hovered', { ...none, hoverId: 'd:1' }, link, { isDominant: false, dimmed: false, emphasized: true }],
    ['another node selected', { ...none, selectedId: 'd:7' }, link, { isDominant: false, dimmed: true, emphasized: false }],
    ['a hovered node over a selected one', { ...none, hoverId: 'd:7', selectedId: 'd:2' }, link, { isDominant: false, dimmed: true, emphasized: false }]
  ])('edge d:1 → d:2 with %s', (_, highlight, key, expected) => {
    expect(edgeHighlight(highlight, 'd:1', 'd:2', key)).toEqual(expected);
  });
});
