// History snapshots are the document's compact JSON text, cut into pieces: each monster's own
// text, and the text of each other top-level part (metadata, eggs, quest stages, catalogs...).
// Texts are deep copies that nothing can change, and they are what the dirty check compares. The
// cut makes a step cost what changed rather than what the roster holds: a piece whose text did
// not change keeps the very string of the step before (so the history stores it once, and
// comparing it costs one pointer), and a fresh tree parses only the pieces that changed, so the
// readers of a part that did not change see the same objects and do no work. The sprite list
// stays out: undo and redo never bring an old list back, because the working folder cannot go
// back.

import type { Monster, ProjectDocument, SpriteInfo } from './schema';

export interface Snapshot {
  /** The document's top-level keys in their order; the monster and sprite lists always among them. */
  readonly keys: readonly string[];
  /** Each key's text (undefined where the value has none, as JSON.stringify leaves such keys out). */
  readonly parts: readonly (string | undefined)[];
  readonly monsters: readonly string[];
}

const monsterKey = 'monster';
const spritesKey = 'sprites';

/** A snapshot of the document; texts equal to those of `basis` are taken from it. */
export function takeSnapshot(doc: ProjectDocument, basis?: Snapshot): Snapshot {
  const monsters = doc.monster.map((monster, index) => {
    const text = JSON.stringify(monster);
    const before = basis?.monsters[index];
    return text === before ? before : text;
  });
  return { ...partsOf(doc, basis), monsters };
}

/**
 * A snapshot of the document after a change of one monster alone (the other parts are taken
 * anew): the other monsters keep their texts from `basis`, which must be the snapshot from before
 * the change.
 */
export function takeSnapshotOfMonster(doc: ProjectDocument, basis: Snapshot, changed: Monster): Snapshot {
  const index = doc.monster.indexOf(changed);
  if (index < 0 || doc.monster.length !== basis.monsters.length) return takeSnapshot(doc, basis);
  const monsters = basis.monsters.slice();
  monsters[index] = JSON.stringify(changed);
  return { ...partsOf(doc, basis), monsters };
}

/** The texts of the parts other than the two lists, which keep their places as null. */
function partsOf(doc: ProjectDocument, basis: Snapshot | undefined): Pick<Snapshot, 'keys' | 'parts'> {
  const placed: Record<string, unknown> = { ...doc, [monsterKey]: null, [spritesKey]: null };
  const keys = Object.keys(placed);
  const sameKeys = basis !== undefined && sameList(keys, basis.keys);
  const parts = keys.map((key, index) => {
    const text = JSON.stringify(placed[key]) as string | undefined;
    const before = sameKeys ? basis.parts[index] : undefined;
    return text === before ? before : text;
  });
  return { keys: sameKeys ? basis.keys : keys, parts };
}

function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a === b || (a.length === b.length && a.every((item, index) => item === b[index]));
}

/**
 * The document's compact JSON text put together from its snapshot and its sprite list's text,
 * exactly what JSON.stringify of the whole document gives, without serialising it again.
 */
export function snapshotText(snapshot: Snapshot, sprites: string): string {
  const members: string[] = [];
  snapshot.keys.forEach((key, index) => {
    const text =
      key === monsterKey ? `[${snapshot.monsters.join(',')}]` : key === spritesKey ? sprites : snapshot.parts[index];
    if (text !== undefined) members.push(`${JSON.stringify(key)}:${text}`);
  });
  return `{${members.join(',')}}`;
}

export function sameSnapshot(a: Snapshot, b: Snapshot): boolean {
  return a === b || (sameList(a.keys, b.keys) && sameList(a.parts, b.parts) && sameList(a.monsters, b.monsters));
}

/**
 * A fresh tree of `next` carrying `live`'s sprite list. `basis` is the snapshot of what `live`'s
 * readers last saw: a piece whose text is the same in both is `live`'s, unchanged, and is kept, so
 * that only changed parts and records come back as new objects.
 */
export function restoreSnapshot(next: Snapshot, basis: Snapshot, live: ProjectDocument): ProjectDocument {
  const doc: Record<string, unknown> = {};
  const sameKeys = sameList(next.keys, basis.keys);
  const kept = live as unknown as Record<string, unknown>;
  next.keys.forEach((key, index) => {
    if (key === monsterKey) {
      doc[key] = sameList(next.monsters, basis.monsters)
        ? live.monster
        : next.monsters.map((text, at) => (text === basis.monsters[at] ? live.monster[at] : (JSON.parse(text) as Monster)));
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
