// The searches and orders of the roster editors' lists, galleries and the monster picker.

import { attributeKey, stageKey } from '../../document/catalogs';
import { recordName } from '../../document/spriteOwnership';
import type { Monster } from '../../document/schema';

export type MonsterSortMode = 'id' | 'name' | 'stage' | 'attribute';

/** `name` tells assistive tools the sort button from the field of the same word beside it. */
export const monsterSortTabs: readonly { value: MonsterSortMode; label: string; name: string }[] = [
  { value: 'id', label: 'ID', name: 'Sort by ID' },
  { value: 'name', label: 'Name', name: 'Sort by name' },
  { value: 'stage', label: 'Stage', name: 'Sort by stage' },
  { value: 'attribute', label: 'Attr', name: 'Sort by attribute' }
];

/** The search text as the filters compare it. */
export function normalizedQuery(query: string): string {
  return query.trim().toLowerCase();
}

/** Records whose shown name (an empty name reads "Untitled") contains the query, in list order. */
export function filterByShownName<T extends { name: string }>(records: readonly T[], query: string): T[] {
  const q = normalizedQuery(query);
  if (q === '') return [...records];
  return records.filter((record) => recordName(record.name).toLowerCase().includes(q));
}

const statOrZero = (monster: Monster, key: string) => monster.stats[key] ?? 0;
const collator = new Intl.Collator(undefined);

const monsterOrders: Record<MonsterSortMode, (a: Monster, b: Monster) => number> = {
  id: (a, b) => a.id - b.id,
  name: (a, b) => collator.compare(recordName(a.name), recordName(b.name)) || a.id - b.id,
  stage: (a, b) => statOrZero(a, stageKey) - statOrZero(b, stageKey) || a.id - b.id,
  attribute: (a, b) => statOrZero(a, attributeKey) - statOrZero(b, attributeKey) || a.id - b.id
};

/** A new list: the monsters the query keeps, in the sort mode's order; the input stays as it is. */
export function filterSortMonsters(monsters: readonly Monster[], query: string, sortMode: MonsterSortMode): Monster[] {
  return filterByShownName(monsters, query).sort(monsterOrders[sortMode]);
}

/**
 * The picker's rows: the monsters the caller's filter passes, in roster order, then those whose
 * stored name contains the query. Unlike the tabs' lists, an empty name never matches a search.
 */
export function pickerMonsters(
  monsters: readonly Monster[],
  query: string,
  filter?: (monster: Monster) => boolean
): Monster[] {
  const q = normalizedQuery(query);
  return monsters.filter((m) => (!filter || filter(m)) && (q === '' || (m.name !== '' && m.name.toLowerCase().includes(q))));
}

/** What the picker says when it has no row to offer. */
export function pickerEmptyText(monsters: readonly Monster[], filter?: (monster: Monster) => boolean): string {
  if (filter && !monsters.some(filter)) return 'No eligible monsters found.';
  if (!filter && monsters.length === 0) return 'No monsters added yet.';
  return 'No results.';
}

/** Hatch monsters of eggs: a Baby I that is not enemy-only. */
export function isHatchable(monster: Monster): boolean {
  return monster.stats[stageKey] === 0 && !monster.enemyOnly;
}
