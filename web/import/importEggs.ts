// The egg import flow, from the file choice to the summary. The plan is made for the document as
// it stands; the flow runs as a file action, so undo, redo and the file shortcuts wait until it
// ends and the plan still fits the document when it is applied.

import { eggCap, projectStore } from '../document';
import type { ImportWarnings, ProjectDocument } from '../document';
import type { FileActionResult } from '../files/fileActions.svelte';
import { projectFileFilter, readImportSource } from '../files/projectFile';
import { isDesktop, openFileDialog } from '../shell/bridge';
import { toasts } from '../shell/toasts.svelte';
import { deleteSprites, importSpritesFromNmbr } from '../sprites/commands';
import { buildEggImport, findNameMatches, planOverflow, resolveNameMatches, type Decisions, type NameMatch } from './plan';
import type { NameMatchAnswer, NameMatchQuestion } from './plan';

export interface EggImportUi {
  selectEggs: (document: ProjectDocument, limit: number) => Promise<number[] | null>;
  askMatch: (question: NameMatchQuestion) => Promise<NameMatchAnswer | null>;
  showSummary: (warnings: ImportWarnings, overBudget: boolean) => Promise<void>;
  setBusy: (busy: boolean) => void;
}

const cancelled: FileActionResult = { status: 'cancelled' };

export async function importEggsFromFile(ui: EggImportUi): Promise<FileActionResult> {
  if (!isDesktop()) return { status: 'error', message: 'Run in the desktop app to import projects.' };
  if (projectStore.atEggCap) {
    toasts.error(`This roster is already at the ${eggCap}-egg cap.`);
    return cancelled;
  }
  let path: string | null;
  try {
    const answer: unknown = await openFileDialog({ title: 'Import from .nmbr file', filters: [projectFileFilter] });
    path = Array.isArray(answer) ? (answer[0] ?? null) : (answer as string | null);
  } catch (error) {
    return { status: 'error', message: error instanceof Error ? error.message : String(error) };
  }
  if (!path) return cancelled;
  let source: ProjectDocument;
  try {
    source = await readImportSource(path);
  } catch {
    source = null as unknown as ProjectDocument;
  }
  if (!source || !Array.isArray(source.eggs) || !Array.isArray(source.monster)) {
    toasts.error("That file isn't a readable NMBX project.");
    return cancelled;
  }
  const eggIds = await ui.selectEggs(source, eggCap - projectStore.eggCount);
  if (!eggIds || eggIds.length === 0) return cancelled;
  // User Timing marks: profilers and the import benchmark tell the import's own work from the
  // sprite copy and from the page's redraw with them.
  performance.mark('egg-import:chosen');
  const matches: NameMatch[] = findNameMatches(source, projectStore.data, eggIds);
  let decisions: Decisions = {};
  if (matches.length > 0) {
    const answered = await resolveNameMatches(matches, ui.askMatch);
    if (!answered) return cancelled;
    decisions = answered;
  }
  const plan = buildEggImport(source, projectStore.data, eggIds, decisions);
  const overflow = planOverflow(plan);
  if (overflow !== null) {
    toasts.error(overflow);
    return cancelled;
  }
  performance.mark('egg-import:planned');
  // The step is made before the sprites are copied: the page redraws for the new records while the
  // back end copies, instead of after it. A failed copy takes the step back.
  if (!projectStore.applyEggImport(plan)) {
    toasts.error('Could not import the eggs.');
    return cancelled;
  }
  const copied = plan.spriteMappings.map((copy) => copy.dest);
  if (copied.length > 0) {
    ui.setBusy(true);
    try {
      const sprites = await importSpritesFromNmbr(path, plan.spriteMappings);
      performance.mark('egg-import:copied');
      projectStore.setSprites(sprites);
    } catch (cause) {
      console.error('[egg import] sprite copy failed', cause);
      projectStore.withdrawStep();
      await clearCopied(copied);
      toasts.error('Could not copy the imported sprites.');
      return cancelled;
    } finally {
      ui.setBusy(false);
    }
  }
  performance.mark('egg-import:applied');
  await ui.showSummary(plan.warnings, projectStore.spriteOverBudget);
  return { status: 'ok' };
}

/**
 * A failed import takes back the sprite files it copied, so nothing of it stays behind. When the
 * pool then lists what the store already holds, the store is left alone: a failed import changed
 * nothing, so it must not mark the project unsaved.
 */
async function clearCopied(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  try {
    const { sprites } = await deleteSprites(ids);
    if (JSON.stringify(sprites) !== JSON.stringify(projectStore.data.sprites)) projectStore.setSprites(sprites);
  } catch (cause) {
    console.error('[egg import] copied sprites could not be cleared', cause);
  }
}
