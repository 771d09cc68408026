// What an egg import hands to the store once it has planned everything without touching it.

import type { EvoLink, Egg, Monster, PublicAuthorId } from './schema';

/** One sprite copied from another project file under a new id. */
export interface SpriteCopy {
  src: number;
  dest: number;
}

/** Additions to an existing monster that an imported monster was matched to. */
export interface EggImportGraft {
  existingId: number;
  links: EvoLink[];
  /** Applied only when the monster still has no default evolution. */
  setDefault: number | null;
  authors: PublicAuthorId[];
}

export interface ImportNote {
  /** The name of the record the note concerns, or "Untitled". */
  entity: string;
  detail: string;
}

export interface ImportWarnings {
  monstersCreated: number;
  monstersReused: number;
  eggsCreated: number;
  monstersRenamed: string[];
  eggsRenamed: string[];
  droppedStatKeys: string[];
  defaultedStatKeys: string[];
  notes: ImportNote[];
}

export interface EggImportPlan {
  /** Complete records whose ids already continue the monster list, in creation order. */
  newMonsters: Monster[];
  /** Complete records whose ids already continue the egg list; the plan keeps within the egg cap. */
  newEggs: Egg[];
  grafts: EggImportGraft[];
  spriteMappings: SpriteCopy[];
  warnings: ImportWarnings;
  /** Names of the authors the imported records reference; never overrides a name already known. */
  authorNames: Record<PublicAuthorId, string>;
}
