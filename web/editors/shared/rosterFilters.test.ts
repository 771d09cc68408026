import { describe, expect, test } from 'vitest';
import { builtInStatCatalog } from '../../document/catalogs';
import { createMonster } from '../../document/factories';
import type { Monster } from '../../document/schema';
import { filterByShownName, filterSortMonsters, isHatchable, pickerEmptyText, pickerMonsters } from './rosterFilters';

function monster(id: number, name: string, stats: Partial<Monster['stats']> = {}, enemyOnly = false): Monster {
  const m = createMonster(id, name, '#808080', builtInStatCatalog);
  Object.assign(m.stats, stats);
  m.enemyOnly = enemyOnly;
  return m;
}

const roster = [
  monster(0, 'zeta', { stage: 2, attribute: 1 }),
  monster(1, '', { stage: null, attribute: 3 }),
  monster(2, 'Alpha', { stage: 0, attribute: null }),
  monster(3, 'Alpha', { stage: 2, attribute: 0 }),
  monster(4, 'Untitled one', { stage: 0, attribute: 1 })
];
const ids = (list: readonly Monster[]) => list.map((m) => m.id);

describe('filterSortMonsters', () => {
  test.each<[string, string, Parameters<typeof filterSortMonsters>[2], number[]]>([
    ['no query, by id', '', 'id', [0, 1, 2, 3, 4]],
    ['query is trimmed and case-folded', '  ALPHA ', 'id', [2, 3]],
    ['an empty name matches "Untitled"', 'untitled', 'id', [1, 4]],
    ['a blank query keeps everything', '   ', 'stage', [1, 2, 4, 0, 3]],
    ['name: locale order, "Untitled" for the empty name, equal names by id', '', 'name', [2, 3, 1, 4, 0]],
    ['stage: null counts as 0, ties by id', '', 'stage', [1, 2, 4, 0, 3]],
    ['attribute: null counts as 0, ties by id', '', 'attribute', [2, 3, 0, 4, 1]],
    ['query and order together', 'a', 'stage', [2, 0, 3]]
  ])('%s', (_name, query, mode, expected) => {
    expect(ids(filterSortMonsters(roster, query, mode))).toEqual(expected);
  });

  test('returns a new list and leaves the input as it was', () => {
    const input = [...roster].reverse();
    const before = ids(input);
    const result = filterSortMonsters(input, '', 'id');
    expect(result).not.toBe(input);
    expect(ids(input)).toEqual(before);
  });

  test('eggs and backgrounds search their shown name the same way', () => {
    expect(filterByShownName([{ name: '' }, { name: 'Sun' }], ' unt').map((r) => r.name)).toEqual(['']);
  });
});

describe('monster picker rows', () => {
  test.each<[string, string, ((m: Monster) => boolean) | undefined, number[]]>([
    ['all in roster order', '', undefined, [0, 1, 2, 3, 4]],
    ['search keeps stored names only: an empty name never matches', 'untitled', undefined, [4]],
    ['search is trimmed and case-folded', ' ALP ', undefined, [2, 3]],
    ['hatch filter: stage exactly 0 and not enemy-only', '', isHatchable, [2, 4]],
    ['filter and search together', 'alpha', isHatchable, [2]]
  ])('%s', (_name, query, filter, expected) => {
    expect(ids(pickerMonsters(roster, query, filter))).toEqual(expected);
  });

  test('enemy-only and stage-null monsters never hatch', () => {
    expect(isHatchable(monster(0, 'e', { stage: 0 }, true))).toBe(false);
    expect(isHatchable(monster(0, 'n', { stage: null }))).toBe(false);
  });

  test.each<[string, Monster[], ((m: Monster) => boolean) | undefined, string]>([
    ['a filter that no monster passes', [monster(0, 'a', { stage: 3 })], isHatchable, 'No eligible monsters found.'],
    ['a filter with an empty roster', [], isHatchable, 'No eligible monsters found.'],
    ['no filter and no monster', [], undefined, 'No monsters added yet.'],
    ['a search without hits', [monster(0, 'a')], undefined, 'No results.'],
    ['a search without hits among eligible monsters', [monster(0, 'a', { stage: 0 })], isHatchable, 'No results.']
  ])('empty text: %s', (_name, monsters, filter, text) => {
    expect(pickerEmptyText(monsters, filter)).toBe(text);
  });
});
