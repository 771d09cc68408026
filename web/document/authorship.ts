// Who worked on a roster: the rules by which the store enters the user into the document's
// authors lists and keeps the names of the authors it references.

import { codePoints, cutToLength } from './characters';
import { creditMaxLength } from './limits';
import type { ProjectDocument, PublicAuthorId } from './schema';

/** Who is editing: read at every stamp, so a reactive identity object can be passed as it is. */
export interface AuthorSource {
  readonly publicId: PublicAuthorId | null;
  readonly name: string;
}

/** Editors, and the authors of every egg, monster and evolution link; credits do not count. */
export function referencedAuthorIds(doc: ProjectDocument): Set<PublicAuthorId> {
  const ids = new Set<PublicAuthorId>(doc.meta.editors);
  for (const egg of doc.eggs) for (const id of egg.authors) ids.add(id);
  for (const monster of doc.monster) {
    for (const id of monster.authors) ids.add(id);
    for (const link of monster.evoLinks) for (const id of link.authors) ids.add(id);
  }
  return ids;
}

/** Enters the author into an authors list and records their name; false without a public id. */
export function stampAuthor(doc: ProjectDocument, authors: PublicAuthorId[], author: AuthorSource | null): boolean {
  const id = author?.publicId ?? null;
  if (id === null) return false;
  if (!authors.includes(id)) authors.push(id);
  if (author!.name !== '') doc.meta.authorNames[id] = author!.name;
  return true;
}

/**
 * What a save writes about its author: the user joins the editors of a changed document (unless
 * they removed their own credit since), and only referenced authors keep a name. True when this
 * changed the document.
 */
export function stampSave(
  doc: ProjectDocument,
  author: AuthorSource | null,
  state: { dirty: boolean; creditRemoved: boolean }
): boolean {
  const meta = doc.meta;
  const before = JSON.stringify(meta);
  const id = author?.publicId ?? null;
  if (id !== null && state.dirty && !state.creditRemoved && !meta.editors.includes(id)) meta.editors.push(id);
  if (id !== null && author!.name !== '') meta.authorNames[id] = author!.name;
  const referenced = referencedAuthorIds(doc);
  for (const key of Object.keys(meta.authorNames)) {
    if (!referenced.has(key)) delete meta.authorNames[key];
  }
  return JSON.stringify(meta) !== before;
}

/** Brings the user's recorded name in line with their identity; true when it changed. */
export function syncAuthorName(doc: ProjectDocument, author: AuthorSource | null): boolean {
  const id = author?.publicId ?? null;
  if (id === null || !referencedAuthorIds(doc).has(id)) return false;
  const names = doc.meta.authorNames;
  if (author!.name === '') {
    if (!(id in names)) return false;
    delete names[id];
  } else {
    if (names[id] === author!.name) return false;
    names[id] = author!.name;
  }
  return true;
}

/** Takes the author out of every authors list and the names; credits they added stay. */
export function removeAuthor(doc: ProjectDocument, id: PublicAuthorId): void {
  const without = (list: PublicAuthorId[]) => {
    const at = list.indexOf(id);
    if (at >= 0) list.splice(at, 1);
  };
  without(doc.meta.editors);
  delete doc.meta.authorNames[id];
  for (const egg of doc.eggs) without(egg.authors);
  for (const monster of doc.monster) {
    without(monster.authors);
    for (const link of monster.evoLinks) without(link.authors);
  }
}

/** A credit as typed: trimmed and cut to at most 64 code points (not UTF-16 units), between whole characters. */
export function creditText(typed: string): string {
  return cutToLength(typed.trim(), creditMaxLength, codePoints);
}

