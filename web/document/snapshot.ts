// History snapshots are the document's compact JSON text. The text is a deep copy that nothing
// can share or change, it is what the dirty check compares anyway, and it costs one
// serialisation. The sprite list stays out of it: undo and redo never bring an old list back,
// because the working folder cannot go back.

import type { ProjectDocument, SpriteInfo } from './schema';

/** The document's text with the sprite list left out (as null, so the key keeps its place). */
export function snapshotText(doc: ProjectDocument): string {
  return JSON.stringify('sprites' in doc ? { ...doc, sprites: null } : doc);
}

/** The document of a snapshot, carrying the given sprite list. */
export function restoreSnapshot(text: string, sprites: SpriteInfo[]): ProjectDocument {
  const doc = JSON.parse(text) as ProjectDocument;
  doc.sprites = sprites;
  return doc;
}

export function spritesText(sprites: readonly SpriteInfo[] | undefined): string {
  return JSON.stringify(sprites ?? null);
}
