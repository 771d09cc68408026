// The pure rules of the sprite pool: texts that name owners and failures, which sprites may be
// deleted, how far an import extends the pool, and the name of the export folder.

import { lastSpriteIdCeiling } from '../document/limits';
import type { ProjectDocument } from '../document/schema';
import type { BrokenSpriteRun, SpriteOwner } from '../document/spriteRuns';
import { recordName } from '../document/spriteOwnership';
import type { DialogListItem } from '../shell/dialogs.svelte';
import { fileStem } from '../shell/fileStem';
import type { FolderInspection, SpriteFailure } from './commands';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** "a", "a and b", "a, b and c". */
export function joinWithAnd(parts: readonly string[]): string {
  if (parts.length <= 1) return parts[0] ?? '';
  return `${parts.slice(0, -1).join(', ')} and ${parts.at(-1)}`;
}

/** The first five ids as "#{id}", and how many more there are. */
function idList(ids: readonly number[]): string {
  const shown = ids.slice(0, 5).map((id) => `#${id}`).join(', ');
  return ids.length > 5 ? `${shown} and ${ids.length - 5} more` : shown;
}

export function ownerNamesText(owners: readonly Pick<SpriteOwner, 'name'>[], limit = 5): string {
  const names = [...new Set(owners.map((owner) => `"${owner.name}"`))];
  if (names.length > limit) return `${names.slice(0, limit).join(', ')} and ${names.length - limit} more`;
  return joinWithAnd(names);
}

const kindTitles = { monster: 'Monster', egg: 'Egg', background: 'Background' } as const;

const runText = (owner: SpriteOwner) =>
  owner.length === 1 ? `#${owner.start}` : `#${owner.start}–#${owner.start + owner.length - 1}`;

/** One row per record, listing each of its runs. */
export function overlapRows(owners: readonly SpriteOwner[]): DialogListItem[] {
  const rows = new Map<string, DialogListItem>();
  for (const owner of owners) {
    const key = `${owner.kind}:${owner.entityId}`;
    const row = rows.get(key);
    if (row) row.detail.push(runText(owner));
    else rows.set(key, { name: recordName(owner.name), type: kindTitles[owner.kind], detail: [runText(owner)] });
  }
  return [...rows.values()];
}

export function spriteFailureText(failed: readonly SpriteFailure[], requestedIds: readonly number[]): string | null {
  if (failed.length === 0) return null;
  const ids = idList(failed.map((failure) => failure.id));
  const head = failed.length === 1 ? `Sprite ${ids} could not be changed` : `${failed.length} sprites could not be changed (${ids})`;
  const failedIds = new Set(failed.map((failure) => failure.id));
  const tail = requestedIds.some((id) => !failedIds.has(id)) ? ' Everything else was applied.' : '';
  const error = failed[0].error;
  return error ? `${head}. ${error}${tail}` : `${head}.${tail}`;
}

export interface PoolBounds {
  maxSpriteId: number;
  data: { settings: { baseSpriteCount: number } };
}

export interface SpriteTail {
  ids: number[];
  min: number;
  max: number;
}

/**
 * Only the end of the pool above the built-in ids can be deleted: the back end refills every gap
 * below the highest id.
 */
export function deletableTail(ids: Iterable<number>, store: PoolBounds): SpriteTail | null {
  const sorted = [...ids].sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const min = sorted[0];
  const max = sorted[sorted.length - 1];
  if (sorted.length !== max - min + 1 || new Set(sorted).size !== sorted.length) return null;
  if (max !== store.maxSpriteId || min < store.data.settings.baseSpriteCount) return null;
  return { ids: sorted, min, max };
}

export interface PoolExtension {
  blanks: number;
  lastId: number;
}

/** How many blanks fill the gap between the pool end and the highest of the ids, when it grows. */
export function poolExtension(ids: readonly number[], maxSpriteId: number): PoolExtension | null {
  if (ids.length === 0) return null;
  let lastId = ids[0];
  for (const id of ids) if (id > lastId) lastId = id;
  const given = new Set(ids.filter((id) => id > maxSpriteId));
  const blanks = Math.max(0, lastId - maxSpriteId) - given.size;
  return blanks === 0 ? null : { blanks, lastId };
}

export function exportFolderName(doc: ProjectDocument, currentPath: string | null): string {
  const title = doc.meta.rosterTitle;
  const base = title !== '' ? title : currentPath !== null ? fileStem(currentPath) : '';
  const cleaned = base
    .replace(/[\\/:*?"<>|]/g, '')
    .replace(/[. ]+$/, '')
    .trim();
  return `${cleaned === '' ? 'project' : cleaned}_sprites`;
}

export function ownerCountText(runs: readonly BrokenSpriteRun[]): string {
  const records = { monster: new Set<number>(), egg: new Set<number>(), background: new Set<number>() };
  for (const run of runs) records[run.owner.kind].add(run.owner.entityId);
  const parts = [
    [records.monster.size, 'monster', 'monsters'],
    [records.egg.size, 'egg', 'eggs'],
    [records.background.size, 'background', 'backgrounds']
  ] as const;
  const named = parts.filter(([n]) => n > 0).map(([n, one, many]) => plural(n, one, many));
  return named.length === 0 ? 'nothing' : joinWithAnd(named);
}

/** How a set of ids is named in a title: "sprite #5", "sprites #7–#9" or "4 sprites". */
export function spriteSetName(sortedIds: readonly number[]): string {
  if (sortedIds.length === 1) return `sprite #${sortedIds[0]}`;
  const first = sortedIds[0];
  const last = sortedIds[sortedIds.length - 1];
  return last - first + 1 === sortedIds.length
    ? `sprites #${first}–#${last}`
    : `${sortedIds.length} sprites`;
}

// ---- imports ----

export const sheetTypes = [
  { value: 'monster', label: 'Monster (15 frames)', idsWritten: 15 },
  { value: 'enemy', label: 'Enemy (3 frames)', idsWritten: 8 },
  { value: 'egg', label: 'Egg (3 frames)', idsWritten: 3 },
  { value: 'background', label: 'Background (3 frames)', idsWritten: 3 }
] as const;

/** The highest start id at which the whole sheet still lands inside the pool ceiling. */
export function lastSheetStart(idsWritten: number): number {
  return lastSpriteIdCeiling - idsWritten + 1;
}

export function sheetIds(start: number, idsWritten: number): number[] {
  return Array.from({ length: idsWritten }, (_, k) => start + k);
}

export function sheetPromptText(start: number, blanks: number): string {
  return (
    `Importing this sprite sheet at index #${start} will require ${plural(blanks, 'additional blank (1x1) sprite', 'additional blank (1x1) sprites')} ` +
    'to be added to the end of the sprite pool. This operation cannot be undone.'
  );
}

/** The id a sprite file name gives: an optional "+", decimal digits, then ".png". */
export function spriteNameId(name: string): number | null {
  const match = /^\+?(\d+)\.png$/.exec(name);
  return match ? Number(match[1]) : null;
}

export interface FolderImportPlan {
  /** The distinct ids that the import writes. */
  ids: number[];
  oversize: number;
  badNames: number;
  tooLarge: number;
  aboveCeiling: number;
  duplicates: number;
  extension: PoolExtension | null;
}

/**
 * What a folder import will do. The back end skips ids above the ceiling and writes one file per
 * id, so those files count as skipped, not imported, and never extend the pool.
 */
export function folderImportPlan(inspection: FolderInspection, maxSpriteId: number): FolderImportPlan {
  const ids = new Set<number>();
  let aboveCeiling = 0;
  let duplicates = 0;
  for (const id of inspection.validIds) {
    if (id > lastSpriteIdCeiling) aboveCeiling++;
    else if (ids.has(id)) duplicates++;
    else ids.add(id);
  }
  const oversize = inspection.oversize.filter((name) => (spriteNameId(name) ?? 0) <= lastSpriteIdCeiling).length;
  const sorted = [...ids].sort((a, b) => a - b);
  return {
    ids: sorted,
    oversize: Math.min(oversize, sorted.length),
    badNames: inspection.badNames.length,
    tooLarge: inspection.tooLarge.length,
    aboveCeiling,
    duplicates,
    extension: poolExtension(sorted, maxSpriteId)
  };
}

export const noImportableSpritesText =
  'No importable sprites found. Files must be named <number>.png. Over-sized sprites are imported at full size; only unreadable, misnamed, or larger-than-512x512 files are skipped.';

export function folderSkips(plan: FolderImportPlan): string[] {
  const parts: string[] = [];
  if (plan.badNames > 0) parts.push(`${plan.badNames} not named <number>.png`);
  if (plan.tooLarge > 0) parts.push(`${plan.tooLarge} larger than 512x512`);
  if (plan.aboveCeiling > 0) parts.push(`${plan.aboveCeiling} numbered above ${lastSpriteIdCeiling}`);
  if (plan.duplicates > 0) parts.push(`${plan.duplicates} repeating another file's id`);
  return parts;
}

export function folderPromptText(plan: FolderImportPlan): string {
  let text = `Importing ${plural(plan.ids.length, 'sprite', 'sprites')}`;
  if (plan.oversize > 0) text += `, including ${plan.oversize} over-sized (larger than 96x96)`;
  const skips = folderSkips(plan);
  if (skips.length > 0) text += `. Skipping ${joinWithAnd(skips)}`;
  text += '.';
  const extension = plan.extension;
  if (extension) {
    text +=
      ` This extends the sprite pool to #${extension.lastId} so ${plural(extension.blanks, 'blank sprite', 'blank sprites')} ` +
      'will be added to fill the slots in between. This cannot be undone.';
  }
  return text;
}

export function exportFailureText(report: { dir: string; exported: number; failed: readonly SpriteFailure[] }): string {
  const f = report.failed.length;
  let text = `${plural(f, 'sprite', 'sprites')} could not be exported to ${report.dir} (${idList(report.failed.map((x) => x.id))}).`;
  const error = report.failed[0]?.error;
  if (error) text += ` ${error}`;
  if (report.exported > 0) text += ` The other ${report.exported} were.`;
  return text;
}

/** The last segment of a path, either separator. */
export function lastPathSegment(path: string): string {
  return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The folder of a path: everything before its last separator. */
export function parentFolder(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')));
}
