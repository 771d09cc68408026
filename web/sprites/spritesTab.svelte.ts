// The Sprites tab's state and actions. Every file operation goes through a command wrapper and
// hands the sprite list it gets back to the store; failures are reported, never thrown.

import { projectStore } from '../document';
import { lastSpriteIdCeiling } from '../document/limits';
import type { SpriteOwner } from '../document/spriteRuns';
import { ownerRuns } from '../document/spriteOwnership';
import { linkedBin } from '../firmware/linkedBin.svelte';
import { spritePackArgs } from '../firmware/spritePackArgs';
import { openFileDialog, type DialogFilter } from '../shell/bridge';
import { dialogs } from '../shell/dialogs.svelte';
import type { MenuItem } from '../shell/menuItem';
import { toasts } from '../shell/toasts.svelte';
import {
  addSpritePlaceholder,
  addSpritePlaceholders,
  clearSpriteWorkspace,
  deleteSprites,
  exportSpritesToFolder,
  importSpriteFile,
  importSpriteFolder,
  importSpriteSheet,
  importSpritesFromBin,
  inspectSpriteFolder,
  type SheetType
} from './commands';
import {
  deletableTail,
  exportFailureText,
  exportFolderName,
  folderImportPlan,
  folderPromptText,
  folderSkips,
  lastPathSegment,
  lastSheetStart,
  noImportableSpritesText,
  ownerCountText,
  overlapRows,
  parentFolder,
  poolExtension,
  sheetIds,
  sheetPromptText,
  sheetTypes,
  spriteFailureText,
  spriteSetName,
  type SpriteTail
} from './poolRules';
import { clearBrokenSpriteIds, runsBeyondBasePool } from './repair.svelte';
import { clickSelection, emptySelection, only, type SpriteSelection } from './selection';

const pngFilter: DialogFilter = { name: 'PNG Image', extensions: ['png'] };
export const minZoom = 1;
export const maxZoom = 3;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function report(text: string): Promise<void> {
  return dialogs.notify({ title: 'Sprite operation failed', kind: 'error', body: text });
}

/** The records whose runs hold any of the ids. */
function usersOf(ids: readonly number[]): SpriteOwner[] {
  const wanted = new Set(ids);
  return ownerRuns(projectStore.data).filter((owner) => {
    for (let id = owner.start; id < owner.start + owner.length; id++) if (wanted.has(id)) return true;
    return false;
  });
}

export class SpritesTabState {
  selection = $state.raw<SpriteSelection>(emptySelection);
  busy = $state(false);
  zoom = $state(minZoom);
  menu = $state<{ x: number; y: number; items: MenuItem[]; fromKeyboard: boolean } | null>(null);
  sheetOpen = $state(false);
  sheetType = $state<SheetType>('monster');
  sheetStart = $state<number | null>(0);

  get selectedIds(): ReadonlySet<number> {
    return this.selection.ids;
  }

  get anchorId(): number | null {
    return this.selection.anchor;
  }

  readonly tail = $derived(deletableTail(this.selection.ids, projectStore));
  readonly canAdd = $derived(!this.busy && projectStore.maxSpriteId < lastSpriteIdCeiling);
  readonly canImportFromBin = $derived(!this.busy && linkedBin.ready);
  readonly sheetIdsWritten = $derived(sheetTypes.find((type) => type.value === this.sheetType)?.idsWritten ?? 1);
  readonly sheetLastStart = $derived(lastSheetStart(this.sheetIdsWritten));

  select(id: number, keys: { shift: boolean; ctrl: boolean }): void {
    // The cover takes the grid's clicks; keys reaching a focused cell are held back the same way.
    if (this.busy) return;
    this.selection = clickSelection(this.selection, id, keys);
  }

  selectOnly(id: number): void {
    this.selection = only(id);
  }

  /** Selects the ids (ascending) as one set, anchored on the first. */
  selectIds(ids: readonly number[]): void {
    if (this.busy || ids.length === 0) return;
    this.selection = { ids: new Set(ids), anchor: ids[0] };
  }

  clearSelection(): void {
    this.selection = emptySelection;
  }

  zoomBy(step: 1 | -1): void {
    this.zoom = Math.min(maxZoom, Math.max(minZoom, this.zoom + step));
  }

  /** Runs a long command behind the "Working…" cover; its failure is reported after the cover lifts. */
  async #busyWork(work: () => Promise<void>): Promise<void> {
    this.busy = true;
    let failure: string | null = null;
    try {
      await work();
    } catch (error) {
      failure = errorText(error);
    } finally {
      this.busy = false;
    }
    if (failure !== null) await report(failure);
  }

  async #quietWork(work: () => Promise<void>): Promise<void> {
    try {
      await work();
    } catch (error) {
      await report(errorText(error));
    }
  }

  add(): Promise<void> {
    const id = projectStore.maxSpriteId + 1;
    if (this.busy || id > lastSpriteIdCeiling) return Promise.resolve();
    return this.#quietWork(async () => {
      projectStore.setSprites(await addSpritePlaceholder(id));
      this.selection = only(id);
    });
  }

  replace(id: number): Promise<void> {
    if (this.busy) return Promise.resolve();
    this.selection = only(id);
    return this.#quietWork(async () => {
      const path = await openFileDialog({ title: 'Replace sprite', filters: [pngFilter] });
      if (!path) return;
      projectStore.setSprites(await importSpriteFile(id, path));
    });
  }

  openMenu(id: number, x: number, y: number, fromKeyboard = false): void {
    if (this.busy) return;
    if (!this.selection.ids.has(id)) this.selection = only(id);
    const ids = [...this.selection.ids].sort((a, b) => a - b);
    const items: MenuItem[] = [
      { label: ids.length === 1 ? 'Clear' : `Clear ${ids.length} sprites`, action: () => void this.clear(ids) }
    ];
    const tail = deletableTail(ids, projectStore);
    if (tail) {
      items.push({
        label: tail.ids.length === 1 ? 'Delete' : `Delete ${tail.ids.length} sprites`,
        danger: true,
        action: () => void this.delete(tail)
      });
    }
    this.menu = { x, y, items, fromKeyboard };
  }

  async clear(ids: number[]): Promise<void> {
    const users = usersOf(ids);
    const confirmed = await dialogs.confirm({
      title: `Clear ${spriteSetName(ids)}?`,
      kind: 'warning',
      confirmLabel: 'Clear',
      body:
        (users.length === 0
          ? ''
          : ids.length === 1
            ? 'That sprite field is kept, but the frame will show as empty. '
            : 'Those sprite fields are kept, but the frames will show as empty. ') + 'This cannot be undone.',
      list: users.length > 0 ? { label: 'Used by:', items: overlapRows(users) } : undefined
    });
    if (!confirmed) return;
    let failure: string | null = null;
    await this.#busyWork(async () => {
      const result = await addSpritePlaceholders(ids);
      projectStore.setSprites(result.sprites);
      failure = spriteFailureText(result.failed, ids);
    });
    if (failure !== null) await report(failure);
  }

  async delete(tail: SpriteTail): Promise<void> {
    const ids = tail.ids;
    const users = usersOf(ids);
    const confirmed = await dialogs.confirm({
      title: `Delete ${spriteSetName(ids)}?`,
      kind: 'warning',
      confirmLabel: 'Delete',
      body:
        (users.length === 0
          ? ''
          : ids.length === 1
            ? 'Deleting it will clear that sprite field. '
            : 'Deleting them will clear those sprite fields. ') + 'This cannot be undone.',
      list: users.length > 0 ? { label: 'Used by:', items: overlapRows(users) } : undefined
    });
    if (!confirmed) return;
    // The fields are cleared as their own step, before the deletion that cannot be undone.
    projectStore.setSpriteFields(usersOf(ids).map((owner) => ({ field: owner, value: null })));
    let failure: string | null = null;
    await this.#busyWork(async () => {
      const result = await deleteSprites(ids);
      projectStore.setSprites(result.sprites);
      this.selection = only(projectStore.maxSpriteId);
      failure = spriteFailureText(result.failed, ids);
    });
    if (failure !== null) await report(failure);
  }

  deleteSelection(): Promise<void> {
    const tail = this.tail;
    return this.busy || !tail ? Promise.resolve() : this.delete(tail);
  }

  importFolder(): Promise<void> {
    if (this.busy) return Promise.resolve();
    return this.#quietWork(async () => {
      const folder = await openFileDialog({ title: 'Import from folder', directory: true });
      if (!folder) return;
      const plan = folderImportPlan(await inspectSpriteFolder(folder), projectStore.maxSpriteId);
      if (plan.ids.length === 0) {
        await report(noImportableSpritesText);
        return;
      }
      const skipping = folderSkips(plan).length > 0;
      if (plan.extension || skipping || plan.oversize > 0) {
        const confirmed = await dialogs.confirm({
          title: 'Import from folder',
          kind: skipping || plan.extension ? 'warning' : 'info',
          confirmLabel: 'Import',
          accent: true,
          body: folderPromptText(plan)
        });
        if (!confirmed) return;
      }
      await this.#busyWork(async () => projectStore.setSprites(await importSpriteFolder(folder)));
    });
  }

  /** Writes the linked firmware's built-in sprites over ids 0 to the profile's count − 1. */
  async importFromBin(): Promise<void> {
    const path = linkedBin.path;
    if (!this.canImportFromBin || path === null) return;
    // A profile value the command channel would refuse is explained before anything is asked.
    const args = spritePackArgs(projectStore.data.firmwareProfile.spritePack);
    if ('error' in args) return report(args.error);
    const confirmed = await dialogs.confirm({
      title: 'Import default sprites from linked Nimbrel .bin?',
      kind: 'warning',
      confirmLabel: 'Import',
      body: `This will overwrite any current sprites occupying the default sprite IDs #0 - #${args.count - 1}. This cannot be undone.`
    });
    if (!confirmed) return;
    await this.#busyWork(async () =>
      projectStore.setSprites(await importSpritesFromBin(path, args.base, args.sizeTable, args.count))
    );
  }

  openSheetDialog(): void {
    if (!this.busy) this.sheetOpen = true;
  }

  /** A start id that would carry the sheet past the ceiling is pulled back when the type changes. */
  fitSheetStart(): void {
    if (this.sheetStart === null || this.sheetStart > this.sheetLastStart) this.sheetStart = Math.min(this.sheetStart ?? 0, this.sheetLastStart);
  }

  importSheet(): Promise<void> {
    if (this.busy) return Promise.resolve();
    this.fitSheetStart();
    const start = this.sheetStart ?? 0;
    const type = this.sheetType;
    return this.#quietWork(async () => {
      const path = await openFileDialog({ title: 'Import from sprite sheet', filters: [pngFilter] });
      if (!path) return;
      const extension = poolExtension(sheetIds(start, this.sheetIdsWritten), projectStore.maxSpriteId);
      if (extension) {
        const confirmed = await dialogs.confirm({
          title: 'Import from sprite sheet',
          kind: 'warning',
          confirmLabel: 'Import',
          accent: true,
          body: sheetPromptText(start, extension.blanks)
        });
        if (!confirmed) return;
      }
      this.sheetOpen = false;
      await this.#busyWork(async () => projectStore.setSprites(await importSpriteSheet(path, type, start)));
    });
  }

  exportSprites(): Promise<void> {
    if (this.busy) return Promise.resolve();
    return this.#quietWork(async () => {
      const path = projectStore.currentPath;
      const folder = await openFileDialog({
        title: 'Export project sprites',
        directory: true,
        defaultPath: path === null ? undefined : parentFolder(path)
      });
      if (!folder) return;
      let failure: string | null = null;
      await this.#busyWork(async () => {
        const result = await exportSpritesToFolder(folder, exportFolderName(projectStore.data, path));
        if (result.failed.length === 0) toasts.show(`Exported to ${lastPathSegment(result.dir)}`);
        else failure = exportFailureText(result);
      });
      if (failure !== null) await report(failure);
    });
  }

  async reset(): Promise<void> {
    if (this.busy) return;
    const beyond = runsBeyondBasePool();
    const confirmed = await dialogs.confirm({
      title: 'Reset all sprites?',
      kind: 'warning',
      confirmLabel: 'Reset',
      body:
        'This will clear every sprite from the project and reset the sprite count back to the default.' +
        (beyond.length > 0 ? ` This will also clear the sprite IDs of ${ownerCountText(beyond)} that use the extra sprites.` : '') +
        ' This cannot be undone.'
    });
    if (!confirmed) return;
    clearBrokenSpriteIds(runsBeyondBasePool());
    await this.#busyWork(async () => {
      projectStore.setSprites(await clearSpriteWorkspace(projectStore.data.settings.baseSpriteCount));
      this.selection = emptySelection;
    });
  }
}
