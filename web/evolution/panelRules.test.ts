import { describe, expect, test } from 'vitest';
import { createMonster } from '../document/factories';
import { builtInStatCatalog } from '../document/catalogs';
import type { Monster } from '../document/schema';
import { getViewportForBounds } from '@xyflow/system';
import {
  indexAfterDelete,
  isPickable,
  linkSelAfterDelete,
  setCountText,
  conditionCountText,
  validDrilldown,
  shownEggId,
  memberMatches,
  authorLine
} from './panelRules';
import { fitPadding, nodeFocusMargin, nodeFocusMaxZoom, wholeGraphMargin } from './viewport';

function monster(id: number, links: number[] = [], extra: Partial<Monster> = {}): Monster {
  const m = createMonster(id, `M${id}`, '#fff', builtInStatCatalog);
  m.evoLinks = links.map((targetId) => ({ targetId, conditionSets: [{ conditions: [] }], authors: [] }));
  return Object.assign(m, extra);
}

describe('pick on graph', () => {
  const source = monster(0, [1]);
  test.each([
    ['add: a monster not yet linked', 'add', monster(2), source, true],
    ['add: a monster already linked', 'add', monster(1), source, false],
    ['add: the source itself makes a self link', 'add', source, source, true],
    ['add: no source', 'add', monster(2), undefined, false],
    ['default: a linked monster', 'default', monster(1), source, true],
    ['default: without source', 'default', monster(2), undefined, true],
    ['enemy-only never', 'default', monster(3, [], { enemyOnly: true }), source, false]
  ] as const)('%s', (_, mode, target, from, expected) => {
    expect(isPickable({ sourceId: 0, mode }, target, from)).toBe(expected);
  });
});

describe('selections after a deletion', () => {
  test.each([
    [2, 0, 1],
    [2, 2, null],
    [1, 2, 1],
    [null, 0, null]
  ])('selected %s, deleted %s → %s', (selected, deleted, expected) => {
    expect(indexAfterDelete(selected, deleted)).toBe(expected);
  });

  test('the default selection survives deleting a link', () => {
    expect(linkSelAfterDelete('default', 0)).toBe('default');
  });
});

test('count texts', () => {
  expect([0, 1, 2].map(setCountText)).toEqual(['no conditions', '1 set', '2 sets']);
  expect([0, 1, 3].map(conditionCountText)).toEqual(['empty', '1 condition', '3 conditions']);
  expect([authorLine([]), authorLine(['A']), authorLine(['A', 'B'])]).toEqual(['', 'Author: A', 'Authors: A, B']);
});

test('member search by name or id digits', () => {
  const m = monster(12, [], { name: 'Blazewing' });
  expect(['', ' wing ', '12', '2', 'BLAZE'].map((q) => memberMatches(m, q))).toEqual([true, true, true, true, true]);
  expect(memberMatches(m, '3')).toBe(false);
});

describe('drill-down validation', () => {
  const monsters = [monster(0, [1, 2]), monster(1), monster(2)];
  const shown = new Set([0, 1, 2]);
  test.each([
    ['not shown ends it', { monsterId: 0, linkSel: 1, setIndex: 0 }, new Set([1]), { monsterId: null, linkSel: null, setIndex: null }],
    ['gone ends it', { monsterId: 9, linkSel: null, setIndex: null }, shown, { monsterId: null, linkSel: null, setIndex: null }],
    ['link past the end drops link and set', { monsterId: 0, linkSel: 5, setIndex: 0 }, shown, { monsterId: 0, linkSel: null, setIndex: null }],
    ['set past the end drops the set', { monsterId: 0, linkSel: 1, setIndex: 3 }, shown, { monsterId: 0, linkSel: 1, setIndex: null }],
    ['default has no set', { monsterId: 0, linkSel: 'default', setIndex: 0 }, shown, { monsterId: 0, linkSel: 'default', setIndex: null }],
    ['valid stays', { monsterId: 0, linkSel: 1, setIndex: 0 }, shown, { monsterId: 0, linkSel: 1, setIndex: 0 }]
  ] as const)('%s', (_, state, visible, expected) => {
    expect(validDrilldown(state, monsters, visible)).toEqual(expected);
  });
});

test('the shown egg falls back to the first egg', () => {
  const eggs = [{ id: 0 }, { id: 1 }] as never[];
  expect([shownEggId(null, eggs), shownEggId(1, eggs), shownEggId(5, eggs), shownEggId('all', eggs), shownEggId(3, [])]).toEqual([
    0,
    1,
    0,
    'all',
    null
  ]);
});

describe('fit margins as the view reads them', () => {
  const pane = { width: 1000, height: 700 };
  test('zooming to one node in a 1000 × 700 pane gives zoom 1', () => {
    const node = { x: 300, y: 200, width: 120, height: 132 };
    const viewport = getViewportForBounds(node, pane.width, pane.height, 0.1, nodeFocusMaxZoom, fitPadding(nodeFocusMargin));
    expect(viewport.zoom).toBe(1);
    // Centred.
    expect(viewport.x + (node.x + node.width / 2) * viewport.zoom).toBeCloseTo(pane.width / 2, 0);
    expect(viewport.y + (node.y + node.height / 2) * viewport.zoom).toBeCloseTo(pane.height / 2, 0);
  });

  test('a whole-graph fit leaves the margin free around the graph, split over both sides', () => {
    const graph = { x: 0, y: 0, width: 4000, height: 1000 };
    const viewport = getViewportForBounds(graph, pane.width, pane.height, 0.1, 2, fitPadding(wholeGraphMargin));
    const drawnWidth = graph.width * viewport.zoom;
    expect(drawnWidth / pane.width).toBeCloseTo(1 - wholeGraphMargin, 2);
    expect(viewport.x).toBeCloseTo((pane.width - drawnWidth) / 2, 0);
  });
});
