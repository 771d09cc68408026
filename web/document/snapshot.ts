// History snapshots are the document's compact JSON text, cut in two: each monster's own text,
// and the text of everything else. Texts are deep copies that nothing can change, and they are
// what the dirty check compares. The cut makes a step cost what changed rather than what the
// roster holds: a monster whose text did not change keeps the very string of the step before
// (so the history stores it once, and comparing it costs one pointer), and a fresh tree parses
// only the monsters that changed. The sprite list stays out: undo and redo never bring an old
// list back, because the working folder cannot go back.

import type { Monster, ProjectDocument, SpriteInfo } from './schema';

export interface Snapshot {
  /** The document's text with the monster and sprite lists as null, so their keys keep their places. */
  readonly rest: string;
  readonly monsters: readonly string[];
}

/** A snapshot of the document; texts equal to those of `basis` are taken from it. */
export function takeSnapshot(doc: ProjectDocument, basis?: Snapshot): Snapshot {
  const monsters = doc.monster.map((monster, index) => {
    const text = JSON.stringify(monster);
    const before = basis?.monsters[index];
    return text === before ? before : text;
  });
  return { rest: restText(doc), monsters };
}

/**
 * A snapshot of the document after a change of one monster alone (the rest is taken anew): the
 * other monsters keep their texts from `basis`, which must be the snapshot from before the change.
 */
export function takeSnapshotOfMonster(doc: ProjectDocument, basis: Snapshot, changed: Monster): Snapshot {
  const index = doc.monster.indexOf(changed);
  if (index < 0 || doc.monster.length !== basis.monsters.length) return takeSnapshot(doc, basis);
  const monsters = basis.monsters.slice();
  monsters[index] = JSON.stringify(changed);
  return { rest: restText(doc), monsters };
}

function restText(doc: ProjectDocument): string {
  return JSON.stringify({ ...doc, monster: null, sprites: null });
}

const monsterSlot = '"monster":null';
const spritesSlot = '"sprites":null';

/**
 * The document's compact JSON text put together from its snapshot and its sprite list's text,
 * exactly what JSON.stringify of the whole document gives, without serialising the monsters
 * again. Null when the rest's text has its lists' places more than once (a record with a key of
 * that name and a null value), where the caller must serialise the document itself.
 */
export function snapshotText(snapshot: Snapshot, sprites: string): string | null {
  const rest = snapshot.rest;
  const monsterAt = soleIndex(rest, monsterSlot);
  const spritesAt = soleIndex(rest, spritesSlot);
  if (monsterAt < 0 || spritesAt < 0) return null;
  const filled: [number, string, string][] = [
    [monsterAt, monsterSlot, `"monster":[${snapshot.monsters.join(',')}]`],
    [spritesAt, spritesSlot, `"sprites":${sprites}`]
  ];
  filled.sort((a, b) => a[0] - b[0]);
  let text = '';
  let from = 0;
  for (const [at, slot, value] of filled) {
    text += rest.slice(from, at) + value;
    from = at + slot.length;
  }
  return text + rest.slice(from);
}

/** Where the text holds the part, when it holds it exactly once; else -1. */
function soleIndex(text: string, part: string): number {
  const at = text.indexOf(part);
  return at >= 0 && text.indexOf(part, at + 1) < 0 ? at : -1;
}

export function sameSnapshot(a: Snapshot, b: Snapshot): boolean {
  if (a === b) return true;
  if (a.rest !== b.rest || a.monsters.length !== b.monsters.length) return false;
  return a.monsters.every((text, index) => text === b.monsters[index]);
}

/**
 * A fresh tree of `next` carrying `live`'s sprite list. `basis` is the snapshot of what `live`'s
 * readers last saw: a monster whose text is the same in both is `live`'s record, unchanged, and
 * is kept, so that only changed records come back as new objects.
 */
export function restoreSnapshot(next: Snapshot, basis: Snapshot, live: ProjectDocument): ProjectDocument {
  const doc = JSON.parse(next.rest) as ProjectDocument;
  doc.monster = next.monsters.map((text, index) =>
    text === basis.monsters[index] ? live.monster[index] : (JSON.parse(text) as Monster)
  );
  doc.sprites = live.sprites;
  return doc;
}

export function spritesText(sprites: readonly SpriteInfo[] | undefined): string {
  return JSON.stringify(sprites ?? null);
}
