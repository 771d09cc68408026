// The shapes of sprite ownership that the store exposes; the rules that produce them belong to
// the sprite pool.

export type SpriteOwnerKind = 'monster' | 'egg' | 'background';

/** One record's claim on a run of sprite ids. */
export interface SpriteOwner {
  kind: SpriteOwnerKind;
  entityId: number;
  /** The sprite field: a stat key for monsters, "baseSpriteId" for eggs, "spriteId" for backgrounds. */
  fieldKey: string;
  start: number;
  length: number;
  name: string;
  /** The first frame name of the run. */
  label: string;
  color: string | null;
}

/** A claim that passes the end of the pool. */
export interface BrokenSpriteRun {
  owner: SpriteOwner;
  /** The ids of the run above the last pool id, ascending; never empty. */
  missingIds: number[];
}
