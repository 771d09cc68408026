// Assigning a run of sprite ids to a record: blanks where the run passes the end of the pool,
// and a question before other records' fields that the run overlaps are cleared.

import type { CommitKey } from '../document/commitKeys';
import { emptySpriteWords, lastSpriteIdCeiling, spriteMemoryWords } from '../document/limits';
import type { ProjectStore } from '../document/projectStore.svelte';
import type { SpriteOwner } from '../document/spriteRuns';
import { missingSpriteIds, overlappingOwners, recordName, type SpriteRun } from '../document/spriteOwnership';
import { dialogs, type DialogBodyPart } from '../shell/dialogs.svelte';
import { addSpritePlaceholders } from './commands';
import { overlapRows, spriteFailureText } from './poolRules';

const notChanged = ' The sprite ID was not changed.';

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Writes placeholders for the ids; false (after its dialog) when any could not be written. */
export async function addBlankSprites(store: ProjectStore, ids: number[], suffix = ''): Promise<boolean> {
  if (ids.length === 0) return true;
  const fail = async (text: string) => {
    await dialogs.notify({ title: 'Could not add blank sprites', kind: 'error', body: text + suffix });
    return false;
  };
  // A project with an id above the ceiling could not be saved or opened again.
  const beyond = ids.filter((id) => id > lastSpriteIdCeiling);
  if (beyond.length > 0) {
    return fail(`Sprite #${Math.min(...beyond)} is beyond the last possible sprite id, #${lastSpriteIdCeiling}.`);
  }
  let report;
  try {
    report = await addSpritePlaceholders(ids);
  } catch (error) {
    return fail(errorText(error));
  }
  store.setSprites(report.sprites);
  const text = spriteFailureText(report.failed, ids);
  return text === null ? true : fail(text);
}

interface BlankRequest {
  start: number;
  length: number;
  name: string;
}

/** The "Not enough sprites" question; true when the run fits, at once or after adding blanks. */
async function offerBlanks(store: ProjectStore, request: BlankRequest, suffix: string): Promise<boolean> {
  const { start, length, name } = request;
  const maxId = store.maxSpriteId;
  const missing = missingSpriteIds(start, length, maxId);
  if (missing.length === 0) return true;
  const end = start + length - 1;
  if (end > lastSpriteIdCeiling) {
    await dialogs.notify({
      title: 'Not enough sprites',
      kind: 'warning',
      body: [
        { strong: name },
        ` needs ${length} sprites starting at #${start}, but sprite ids end at #${lastSpriteIdCeiling}.${suffix}`
      ]
    });
    return false;
  }
  const k = end - maxId;
  const body: DialogBodyPart[] = [
    { strong: name },
    ` needs ${length} sprites starting at #${start}, but the pool ends at #${maxId}. Add ${k} blank ${k === 1 ? 'sprite' : 'sprites'} to satisfy sprite requirement? This cannot be undone.`
  ];
  if (store.spriteWordsUsed + k * emptySpriteWords > spriteMemoryWords) {
    body.push(' This will put the project over its sprite memory budget.');
  }
  const confirmed = await dialogs.confirm({
    title: 'Not enough sprites',
    kind: 'warning',
    confirmLabel: 'Add blanks',
    accent: true,
    body
  });
  return confirmed ? addBlankSprites(store, missing, suffix) : false;
}

function runRecordName(store: ProjectStore, run: SpriteRun): string {
  const record =
    run.kind === 'monster'
      ? store.getMonster(run.entityId)
      : run.kind === 'egg'
        ? store.getEgg(run.entityId)
        : store.getBackground(run.entityId);
  return recordName(record?.name ?? '');
}

export type CollisionBody = (overlaps: SpriteOwner[]) => string | DialogBodyPart[];

/**
 * Gives the run to its record's sprite field, and clears the fields it overlaps in the same step.
 * False when the user declined (blanks already added stay).
 */
export function assignSpriteRun(
  store: ProjectStore,
  run: SpriteRun,
  key: CommitKey,
  bodyText?: CollisionBody
): Promise<boolean> {
  return giveRun(store, run, key, bodyText, false);
}

/** `typed`: the value is already in the field under `key`, so the outcome ends that step. */
async function giveRun(
  store: ProjectStore,
  run: SpriteRun,
  key: CommitKey,
  bodyText: CollisionBody | undefined,
  typed: boolean
): Promise<boolean> {
  const request = { start: run.start, length: run.length, name: runRecordName(store, run) };
  if (!(await offerBlanks(store, request, notChanged))) return false;
  const overlaps = overlappingOwners(store.data, run);
  if (overlaps.length > 0) {
    const end = run.start + run.length - 1;
    const n = overlaps.length;
    const body =
      bodyText?.(overlaps) ??
      (n === 1
        ? `Sprite range #${run.start}–#${end} overlaps ${n} sprite field. Clear that Sprite ID and assign here?`
        : `Sprite range #${run.start}–#${end} overlaps ${n} sprite fields. Clear their Sprite IDs and assign here?`);
    const confirmed = await dialogs.confirm({
      title: 'Sprite collision',
      kind: 'warning',
      confirmLabel: 'Clear',
      accent: true,
      body,
      list: { label: 'Overlapping fields:', items: overlapRows(overlaps) }
    });
    if (!confirmed) return false;
  }
  // The document is read again: it may have changed while the question was open.
  const cleared = overlappingOwners(store.data, run).map((owner) => ({ field: owner, value: null }));
  store.setSpriteFields([...cleared, { field: run, value: run.start }], key, typed);
  return true;
}

/**
 * After a sprite field was typed into and left: the value is already in the record. True when it
 * may stay; otherwise the `previous` value is written back under the field's key. The typing and
 * the answer to any question are one step, however long the question stayed open.
 */
export async function checkSpriteRun(
  store: ProjectStore,
  run: SpriteRun,
  previous: number | null,
  key: CommitKey
): Promise<boolean> {
  const fits = missingSpriteIds(run.start, run.length, store.maxSpriteId).length === 0;
  const overlaps = overlappingOwners(store.data, run).length > 0;
  if (fits && !overlaps) return true;
  const kept = overlaps
    ? await giveRun(store, run, key, undefined, true)
    : await offerBlanks(store, { start: run.start, length: run.length, name: runRecordName(store, run) }, notChanged);
  if (kept) return true;
  store.setSpriteFields([{ field: run, value: previous }], key, true);
  return false;
}
