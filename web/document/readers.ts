// Small readers of records that every editor shares.

import { powerKey, spriteIdKey } from './catalogs';
import { enemyRunSize, monsterRunSize, powerFieldMax, powerFieldMin } from './limits';
import type { ConditionVariable, Monster, MonsterStats, ProjectDocument, StatDef, StatKind } from './schema';

/** Reference kinds point at a sprite or an attack; their default is null, never a number. */
export function isReferenceStat(kind: StatKind | undefined): boolean {
  return kind === 'sprite' || kind === 'attackId';
}

const catalogIndexes = new WeakMap<readonly StatDef[], Map<string, StatDef>>();

/**
 * The first definition of each key, made once per catalog: views look a stat up for every monster
 * they show, and a crafted catalog may hold thousands. No edit changes a catalog's keys, so the
 * map stays true for the catalog's life.
 */
export function statDefsByKey(statCatalog: readonly StatDef[]): Map<string, StatDef> {
  let byKey = catalogIndexes.get(statCatalog);
  if (!byKey) {
    byKey = new Map();
    for (const def of statCatalog) if (!byKey.has(def.key)) byKey.set(def.key, def);
    catalogIndexes.set(statCatalog, byKey);
  }
  return byKey;
}

export function statDefByKey(statCatalog: readonly StatDef[], key: string): StatDef | undefined {
  return statDefsByKey(statCatalog).get(key);
}

/** Display order: by `order`, entries without one last; equal orders keep catalog position. */
export function sortStatDefs(statCatalog: readonly StatDef[]): StatDef[] {
  const rank = (def: StatDef) => (typeof def.order === 'number' ? def.order : Number.POSITIVE_INFINITY);
  return statCatalog
    .map((def, position) => ({ def, position }))
    .sort((a, b) => rank(a.def) - rank(b.def) || a.position - b.position)
    .map(({ def }) => def);
}

export function formatStatValue(statCatalog: readonly StatDef[], key: string, value: number | null): string {
  if (value === null) return '—';
  const def = statDefByKey(statCatalog, key);
  if (!def || def.kind !== 'enum' || !def.options) return String(value);
  return def.options.find((option) => option.value === value)?.label ?? String(value);
}

/**
 * Reads a number or an offset text: "0x…" as hexadecimal, anything else as decimal with optional
 * leading blanks and sign, each up to the first character that does not belong. Never fails:
 * unreadable text gives NaN.
 */
export function parseNumberText(value: number | string): number {
  if (typeof value === 'number') return value;
  if (/^0[xX]/.test(value)) {
    const digits = /^[0-9a-fA-F]*/.exec(value.slice(2))![0];
    return digits === '' ? Number.NaN : parseInt(digits, 16);
  }
  const match = /^\s*([+-]?)(\d+)/.exec(value);
  if (!match) return Number.NaN;
  const magnitude = parseInt(match[2], 10);
  return match[1] === '-' ? -magnitude : magnitude;
}

/** A stat's value, or null where the monster has none of its own: a key read from a file never answers with an inherited member. */
export function statValue(stats: Readonly<MonsterStats>, key: string): number | null {
  return Object.hasOwn(stats, key) ? (stats[key] ?? null) : null;
}

/** A range of whole numbers; an upper bound below the lower one wins, as the number fields have it. */
export interface ValueBounds {
  min: number;
  max: number;
}

export function fitWithin(value: number, bounds: ValueBounds): number {
  return Math.min(bounds.max, Math.max(bounds.min, value));
}

/**
 * What a number field offers for a stat: the catalog's bounds, and where one is missing `floor`
 * or `ceiling`, moved so as to take in the bound that is given. The open keeps every value
 * between the catalog's own bounds, so a field never writes one that the next open changes.
 */
export function statFieldBounds(def: Pick<StatDef, 'min' | 'max'> | undefined, floor = 0, ceiling = 65535): ValueBounds {
  const min = def?.min ?? Math.min(floor, def?.max ?? floor);
  return { min, max: def?.max ?? Math.max(ceiling, min) };
}

/** A battle's power: the power stat's bounds, 0 to 250 where the catalog has none. */
export function battlePowerBounds(statCatalog: readonly StatDef[]): ValueBounds {
  return statFieldBounds(statDefByKey(statCatalog, powerKey), powerFieldMin, powerFieldMax);
}

/** The values a number condition may take on this monster's link: from `min` to the variable's bound, a bound below `min` winning. */
export function conditionValueBounds(
  variable: Pick<ConditionVariable, 'min' | 'max'>,
  document: ProjectDocument,
  monster: Monster | null | undefined
): ValueBounds {
  const max = resolveConditionMax(variable, document, monster);
  return { min: Math.min(variable.min, max), max };
}

/** The highest quest-beaten unlock the editor offers: a roster without quest stages still takes 1. */
export function questBeatenMax(stageCount: number): number {
  return Math.max(1, stageCount);
}

/** The effective upper bound of a condition variable in this document, for this owning monster. */
export function resolveConditionMax(
  variable: Pick<ConditionVariable, 'max'>,
  document: ProjectDocument,
  monster: Monster | null | undefined
): number {
  const max = variable.max;
  if (typeof max === 'number') return max;
  if (Object.hasOwn(max, 'bound')) {
    const bound = (max as { bound: string }).bound;
    const list = Object.hasOwn(document, bound) ? (document as unknown as Record<string, unknown>)[bound] : undefined;
    return Array.isArray(list) ? list.length : 0;
  }
  return monster ? (statValue(monster.stats, (max as { stat: string }).stat) ?? 0) : 0;
}

/** The enemy-only colour comes from the theme so that every view agrees on it. */
export function monsterColor(monster: Monster): string {
  return monster.enemyOnly ? 'var(--color-enemy-only)' : monster.color;
}

/** The sprite that stands for the monster in lists and the graph. */
export function displaySpriteId(monster: Monster): number | null {
  const start = monster.stats[spriteIdKey];
  if (start === null || start === undefined) return null;
  return monster.enemyOnly ? start + 1 : start;
}

/** The two animation frames of galleries and previews. */
export function previewFrames(monster: Monster): [number, number] | null {
  const start = monster.stats[spriteIdKey];
  if (start === null || start === undefined) return null;
  return monster.enemyOnly ? [start + 6, start + 7] : [start, start + 1];
}

export function monsterRunLength(enemyOnly: boolean): number {
  return enemyOnly ? enemyRunSize : monsterRunSize;
}

/** The unused offsets of an enemy-only run, in run order. */
export function enemyBlankIds(start: number): number[] {
  return [start, start + 2, start + 3, start + 4, start + 5];
}

export function spriteWords(width: number, height: number): number {
  return width * height + 2;
}
