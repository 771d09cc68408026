// Sprite ownership: which records claim which runs of sprite ids. The store derives its broken
// runs from these rules, so they live beside the document; the sprite pool builds on them.

import { backgroundFrameRoles, eggFrameRoles, monsterFrameRoles, spriteIdKey } from './catalogs';
import { eggRunSize, enemyFrameOffsets, enemyRunSize, monsterRunSize, timeShiftedRunSize } from './limits';
import type { ProjectDocument } from './schema';
import type { BrokenSpriteRun, SpriteOwner, SpriteOwnerKind } from './spriteRuns';

/** A claim together with the frame names of its run. */
export interface SpriteOwnerEntry extends Omit<SpriteOwner, 'label'> {
  roles: readonly string[];
  enemyOnly?: boolean;
}

/** The owner of one id: `label` is the frame name at the id's place in the run. */
export interface FrameOwner extends SpriteOwner {
  /** An enemy-only run's offset that holds no frame. */
  enemyBlank?: true;
}

/** What a sprite field asks for: the run it would claim and whose field it is. */
export interface SpriteRun {
  start: number;
  length: number;
  kind: SpriteOwnerKind;
  entityId: number;
  fieldKey: string;
}

export const eggSpriteField = 'baseSpriteId';
export const backgroundSpriteField = 'spriteId';

const staticBackgroundRoles: readonly string[] = ['Background'];

export const recordName = (name: string): string => (name === '' ? 'Untitled' : name);

/** Every claimed run: monsters in list order, then eggs, then backgrounds. */
export function spriteOwners(doc: ProjectDocument): SpriteOwnerEntry[] {
  const entries: SpriteOwnerEntry[] = [];
  for (const monster of doc.monster) {
    const start = monster.stats[spriteIdKey];
    if (start === null || start === undefined) continue;
    entries.push({
      kind: 'monster',
      entityId: monster.id,
      fieldKey: spriteIdKey,
      start,
      length: monster.enemyOnly ? enemyRunSize : monsterRunSize,
      name: recordName(monster.name),
      color: monster.color,
      roles: monsterFrameRoles,
      enemyOnly: monster.enemyOnly
    });
  }
  for (const egg of doc.eggs) {
    if (egg.baseSpriteId === null) continue;
    entries.push({
      kind: 'egg',
      entityId: egg.id,
      fieldKey: eggSpriteField,
      start: egg.baseSpriteId,
      length: eggRunSize,
      name: recordName(egg.name),
      color: null,
      roles: eggFrameRoles
    });
  }
  for (const background of doc.backgrounds) {
    if (background.spriteId === null) continue;
    const shifted = background.mode === 'timeShifted';
    entries.push({
      kind: 'background',
      entityId: background.id,
      fieldKey: backgroundSpriteField,
      start: background.spriteId,
      length: shifted ? timeShiftedRunSize : 1,
      name: recordName(background.name),
      color: null,
      roles: shifted ? backgroundFrameRoles : staticBackgroundRoles
    });
  }
  return entries;
}

function ownerAt(entry: SpriteOwnerEntry, offset: number): SpriteOwner {
  return {
    kind: entry.kind,
    entityId: entry.entityId,
    fieldKey: entry.fieldKey,
    start: entry.start,
    length: entry.length,
    name: entry.name,
    label: entry.roles[offset] ?? '',
    color: entry.color
  };
}

export function ownerRuns(doc: ProjectDocument): SpriteOwner[] {
  return spriteOwners(doc).map((entry) => ownerAt(entry, 0));
}

/** The owner of every claimed id; where runs overlap, the earlier record keeps the id. */
export function spriteOwnerMap(doc: ProjectDocument): Map<number, FrameOwner> {
  const map = new Map<number, FrameOwner>();
  for (const entry of spriteOwners(doc)) {
    for (let offset = 0; offset < entry.length; offset++) {
      const id = entry.start + offset;
      if (map.has(id)) continue;
      const owner: FrameOwner = ownerAt(entry, offset);
      if (entry.enemyOnly && !(enemyFrameOffsets as readonly number[]).includes(offset)) owner.enemyBlank = true;
      map.set(id, owner);
    }
  }
  return map;
}

const sameField = (owner: SpriteOwner, run: SpriteRun) =>
  owner.kind === run.kind && owner.entityId === run.entityId && owner.fieldKey === run.fieldKey;

/** The other fields whose runs share an id with the run; its own field never counts, whatever it holds. */
export function overlappingOwners(doc: ProjectDocument, run: SpriteRun): SpriteOwner[] {
  const end = run.start + run.length - 1;
  return ownerRuns(doc).filter(
    (owner) => !sameField(owner, run) && owner.start <= end && owner.start + owner.length - 1 >= run.start
  );
}

/** The ids of a run above the last pool id, ascending. */
export function missingSpriteIds(start: number, length: number, lastId: number): number[] {
  const ids: number[] = [];
  // Counted by offset: a start so large that adding one changes nothing still ends after the run.
  for (let offset = 0; offset < length; offset++) if (start + offset > lastId) ids.push(start + offset);
  return ids;
}

export function brokenRuns(doc: ProjectDocument, lastId: number): BrokenSpriteRun[] {
  const broken: BrokenSpriteRun[] = [];
  for (const owner of ownerRuns(doc)) {
    if (owner.start + owner.length - 1 <= lastId) continue;
    broken.push({ owner, missingIds: missingSpriteIds(owner.start, owner.length, lastId) });
  }
  return broken;
}

export const brokenRunKey = (run: BrokenSpriteRun): string =>
  `${run.owner.kind}:${run.owner.entityId}:${run.owner.fieldKey}`;

/** One sprite field of one record. */
export type SpriteField = Pick<SpriteOwner, 'kind' | 'entityId' | 'fieldKey'>;

/** Writes a sprite field in place (the store's operation commits it). A missing record is skipped. */
export function writeSpriteField(doc: ProjectDocument, field: SpriteField, value: number | null): void {
  if (field.kind === 'monster') {
    const monster = doc.monster.find((record) => record.id === field.entityId);
    if (monster) monster.stats[field.fieldKey] = value;
  } else if (field.kind === 'egg') {
    const egg = doc.eggs.find((record) => record.id === field.entityId);
    if (egg) (egg as unknown as Record<string, unknown>)[field.fieldKey] = value;
  } else {
    const background = doc.backgrounds.find((record) => record.id === field.entityId);
    if (background) (background as unknown as Record<string, unknown>)[field.fieldKey] = value;
  }
}
