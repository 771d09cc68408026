// History snapshots hold the document cut into pieces: each monster as a copy of its own, and the
// compact JSON text of each other top-level part (metadata, eggs, quest stages, catalogs...).
// Nothing outside the history ever holds a piece, so nothing can change one. A step costs what it
// changed rather than what the roster holds: a monster copy, or any object within one, that did
// not change is the very object of the step before (so the history stores it once, and comparing
// it costs one pointer), a part whose text did not change keeps the very string, and a fresh tree
// is built only where pieces changed, so the readers of what did not change see the same objects
// and do no work. The sprite list stays out: undo and redo never bring an old list back, because
// the working folder cannot go back.

import type { Monster, ProjectDocument, SpriteInfo } from './schema';

export interface Snapshot {
  /** The document's top-level keys in their order; the monster and sprite lists always among them. */
  readonly keys: readonly string[];
  /** Each key's text (undefined where the value has none, as JSON.stringify leaves such keys out). */
  readonly parts: readonly (string | undefined)[];
  readonly monsters: readonly Monster[];
}

const monsterKey = 'monster';
const spritesKey = 'sprites';
const metaKey = 'meta';

/** A snapshot of the document; pieces equal to those of `basis` are taken from it. */
export function takeSnapshot(doc: ProjectDocument, basis?: Snapshot): Snapshot {
  const monsters = doc.monster.map((monster, index) => asMonster(copyKeeping(json(monster), json(basis?.monsters[index]))));
  return { ...partsOf(doc, basis), monsters };
}

/** Where each monster of a renewed list stood before: its position and its record there. */
export interface MonsterOrigins {
  readonly earlier: (index: number) => number;
  /** The monster list as it stood at `basis`, before the change. */
  readonly before: readonly Monster[];
}

/**
 * A snapshot of the document after a change that replaced every monster it changed by a new
 * record, and every object it changed within one by a new object: whatever is still the object
 * it was at `basis` (the snapshot from before the change) is unchanged, and takes its copy from
 * there without being compared.
 */
export function takeSnapshotOfRenewed(doc: ProjectDocument, basis: Snapshot, origins: MonsterOrigins): Snapshot {
  const monsters = doc.monster.map((monster, index) => {
    const at = origins.earlier(index);
    return asMonster(copyTrusting(json(monster), json(basis.monsters[at]), json(origins.before[at])));
  });
  return { ...partsOf(doc, basis), monsters };
}

/**
 * A snapshot of the document after a change of one monster that changed, outside the monster
 * list, nothing but the metadata (where its authors are named): the other monsters and parts keep
 * their pieces from `basis`, which must be the snapshot from before the change.
 */
export function takeSnapshotOfMonster(doc: ProjectDocument, basis: Snapshot, changed: Monster): Snapshot {
  const index = doc.monster.indexOf(changed);
  if (index < 0 || doc.monster.length !== basis.monsters.length) return takeSnapshot(doc, basis);
  const monsters = basis.monsters.slice();
  monsters[index] = asMonster(copyKeeping(json(changed), json(basis.monsters[index])));
  return { ...partsOf(doc, basis, metaKey), monsters };
}

/**
 * The texts of the parts other than the two lists, which keep their places as null; with `only`,
 * the other parts are known to be unchanged since `basis` and keep its texts.
 */
function partsOf(doc: ProjectDocument, basis: Snapshot | undefined, only?: string): Pick<Snapshot, 'keys' | 'parts'> {
  const placed: Record<string, unknown> = { ...doc, [monsterKey]: null, [spritesKey]: null };
  const keys = Object.keys(placed);
  const sameKeys = basis !== undefined && sameList(keys, basis.keys);
  const parts = keys.map((key, index) => {
    const before = sameKeys ? basis.parts[index] : undefined;
    if (sameKeys && only !== undefined && key !== only) return before;
    const text = JSON.stringify(placed[key]) as string | undefined;
    return text === before ? before : text;
  });
  return { keys: sameKeys ? basis.keys : keys, parts };
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a === b || (a.length === b.length && a.every((item, index) => item === b[index]));
}

type Json = null | boolean | number | string | undefined | Json[] | { [key: string]: Json };
type JsonObject = { [key: string]: Json };

function isObject(value: Json): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Equal as data: the same values under the same keys in the same order, so the same text. */
function sameData(a: Json, b: Json): boolean {
  // NaN is written as null, whichever it is.
  if (a === b || (a !== a && b !== b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) return Array.isArray(b) && a.length === b.length && a.every((item, index) => sameData(item, b[index]));
  if (Array.isArray(b)) return false;
  const keys = Object.keys(a);
  const otherKeys = Object.keys(b);
  return sameList(keys, otherKeys) && keys.every((key) => sameData(a[key], b[key]));
}

const json = (value: unknown) => value as Json;
const asMonster = (value: Json) => value as unknown as Monster;

/** A deep copy of `value` that is `earlier` (a copy from the step before), or holds its objects, wherever they are equal. */
function copyKeeping(value: Json, earlier: Json): Json {
  if (typeof value !== 'object' || value === null) return value;
  if (earlier === undefined) return copyOf(value);
  if (sameData(value, earlier)) return earlier;
  if (Array.isArray(value)) {
    const before = Array.isArray(earlier) ? earlier : [];
    return value.map((item, index) => copyKeeping(item, before[index]));
  }
  const before = isObject(earlier) ? earlier : {};
  const copy: JsonObject = {};
  for (const key of Object.keys(value)) copy[key] = copyKeeping(value[key], Object.hasOwn(before, key) ? before[key] : undefined);
  return copy;
}

/** A deep copy with nothing to keep, as every monster of a document just opened needs. */
function copyOf(value: Json): Json {
  if (typeof value !== 'object' || value === null) return value;
  if (Array.isArray(value)) {
    const copy: Json[] = new Array(value.length);
    for (let i = 0; i < value.length; i++) copy[i] = copyOf(value[i]);
    return copy;
  }
  const copy: JsonObject = {};
  for (const key in value) if (Object.hasOwn(value, key)) copy[key] = copyOf(value[key]);
  return copy;
}

/** `copyKeeping`, where what is still `earlierLive`, the object `earlier` was copied from, is taken to be unchanged. */
function copyTrusting(value: Json, earlier: Json, earlierLive: Json): Json {
  if (typeof value !== 'object' || value === null) return value;
  if (value === earlierLive && earlier !== undefined) return earlier;
  if (earlier === undefined || earlierLive === undefined) return copyKeeping(value, earlier);
  if (Array.isArray(value)) {
    const before = Array.isArray(earlier) ? earlier : [];
    const held = Array.isArray(earlierLive) ? earlierLive : [];
    const copy = value.map((item, index) => copyTrusting(item, before[index], held[index]));
    return sameList(copy, before) ? earlier : copy;
  }
  const before = isObject(earlier) ? earlier : {};
  const held = isObject(earlierLive) ? earlierLive : {};
  const keys = Object.keys(value);
  let same = isObject(earlier) && sameList(keys, Object.keys(earlier));
  const copy: JsonObject = {};
  for (const key of keys) {
    copy[key] = Object.hasOwn(before, key) ? copyTrusting(value[key], before[key], held[key]) : copyKeeping(value[key], undefined);
    if (copy[key] !== before[key]) same = false;
  }
  return same ? earlier : copy;
}

/**
 * The live counterpart of `next` for readers that hold `live`, the counterpart of `basis`: what is
 * the same object in both snapshots is `live`'s, unchanged; everything else is built anew, so
 * every object on the way to a change is new and no snapshot object reaches the live tree.
 */
function renewed(next: Json, basis: Json, live: Json): Json {
  if (typeof next !== 'object' || next === null) return next;
  if (next === basis && live !== undefined) return live;
  if (Array.isArray(next)) {
    const before = Array.isArray(basis) ? basis : [];
    const held = Array.isArray(live) ? live : [];
    return next.map((item, index) => renewed(item, before[index], held[index]));
  }
  const before = isObject(basis) ? basis : {};
  const held = isObject(live) ? live : {};
  const fresh: JsonObject = {};
  for (const key of Object.keys(next)) {
    fresh[key] = Object.hasOwn(before, key) ? renewed(next[key], before[key], held[key]) : renewed(next[key], undefined, undefined);
  }
  return fresh;
}

const monsterTexts = new WeakMap<Monster, string>();

/** Copies in snapshots never change, so each one's text is worked out once. */
function monsterText(monster: Monster): string {
  let text = monsterTexts.get(monster);
  if (text === undefined) {
    text = JSON.stringify(monster);
    monsterTexts.set(monster, text);
  }
  return text;
}

/**
 * The document's compact JSON text put together from its snapshot and its sprite list's text,
 * exactly what JSON.stringify of the whole document gives, serialising only the monsters no
 * earlier text was made of.
 */
export function snapshotText(snapshot: Snapshot, sprites: string): string {
  const members: string[] = [];
  snapshot.keys.forEach((key, index) => {
    const text =
      key === monsterKey
        ? `[${snapshot.monsters.map(monsterText).join(',')}]`
        : key === spritesKey
          ? sprites
          : snapshot.parts[index];
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  });
  return `{${members.join(',')}}`;
}

export function sameSnapshot(a: Snapshot, b: Snapshot): boolean {
  return (
    a === b ||
    (sameList(a.keys, b.keys) &&
      sameList(a.parts, b.parts) &&
      a.monsters.length === b.monsters.length &&
      a.monsters.every((monster, index) => sameData(json(monster), json(b.monsters[index]))))
  );
}

/**
 * A fresh tree of `next` carrying `live`'s sprite list. `basis` is the snapshot of what `live`'s
 * readers last saw: a piece that is the same in both is `live`'s, unchanged, and is kept, so that
 * only changed parts, records and objects within records come back as new objects. With
 * `monstersRenewed`, `next` is `live`'s own snapshot and every monster that changed is already a
 * new record in it, new down to what changed within: the records are kept as they are.
 */
export function restoreSnapshot(next: Snapshot, basis: Snapshot, live: ProjectDocument, monstersRenewed = false): ProjectDocument {
  const doc: Record<string, unknown> = {};
  const sameKeys = sameList(next.keys, basis.keys);
  const kept = live as unknown as Record<string, unknown>;
  next.keys.forEach((key, index) => {
    if (key === monsterKey) {
      doc[key] = sameList(next.monsters, basis.monsters)
        ? live.monster
        : monstersRenewed
          ? live.monster.slice()
          : next.monsters.map((monster, at) => asMonster(renewed(json(monster), json(basis.monsters[at]), json(live.monster[at]))));
    } else if (key === spritesKey) {
      doc[key] = live.sprites;
    } else {
      const text = next.parts[index];
      if (text === undefined) return;
      doc[key] = sameKeys && text === basis.parts[index] ? kept[key] : JSON.parse(text);
    }
  });
  return doc as unknown as ProjectDocument;
}

export function spritesText(sprites: readonly SpriteInfo[] | undefined): string {
  return JSON.stringify(sprites ?? null);
}
