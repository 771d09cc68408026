// Broken runs: records whose sprite runs pass the end of the pool after an undo, a redo or an
// open. The author either adds the missing frames as blanks or steps back (or clears the ids).

import { projectStore } from '../document';
import { lastSpriteIdCeiling } from '../document/limits';
import type { BrokenSpriteRun } from '../document/spriteRuns';
import { brokenRunKey, brokenRuns } from '../document/spriteOwnership';
import { dialogs } from '../shell/dialogs.svelte';
import { addBlankSprites } from './assign';
import { ownerNamesText } from './poolRules';

export type Choice = 'primary' | 'secondary';

export interface ChoiceRequest {
  message: string;
  primaryLabel: string;
  secondaryLabel: string;
  /** What Escape answers; null: Escape does nothing. */
  escapeChoice: Choice | null;
}

/** The page's one two-way question, shown by `MissingSpritesDialog`. */
export class ChoicePrompt {
  current = $state<ChoiceRequest | null>(null);
  #resolve: ((choice: Choice) => void) | null = null;

  ask(request: ChoiceRequest): Promise<Choice> {
    this.current = request;
    return new Promise((resolve) => (this.#resolve = resolve));
  }

  choose(choice: Choice): void {
    const resolve = this.#resolve;
    this.#resolve = null;
    this.current = null;
    resolve?.(choice);
  }
}

export const choicePrompt = new ChoicePrompt();

/** Keeps repairs single-entry: undo and redo that arrive meanwhile are dropped. */
class RepairState {
  active = $state(false);
}
export const repairState = new RepairState();

async function whileRepairing(work: () => Promise<void>): Promise<void> {
  repairState.active = true;
  try {
    await work();
  } finally {
    // However the repair ends (also by an error), undo and redo must work again.
    repairState.active = false;
  }
}

function uniqueSorted(runs: readonly BrokenSpriteRun[]): number[] {
  return [...new Set(runs.flatMap((run) => run.missingIds))].sort((a, b) => a - b);
}

/** Runs whose frames would all fit below the last possible id, and those no blanks can complete. */
function byCompletion(runs: readonly BrokenSpriteRun[]): { completable: BrokenSpriteRun[]; beyond: BrokenSpriteRun[] } {
  const fits = (run: BrokenSpriteRun) => run.missingIds[run.missingIds.length - 1] <= lastSpriteIdCeiling;
  return { completable: runs.filter(fits), beyond: runs.filter((run) => !fits(run)) };
}

function beyondText(beyond: readonly BrokenSpriteRun[]): string {
  const names = ownerNamesText(beyond.map((run) => run.owner));
  return `The sprite IDs of ${names} cannot be completed: their frames would pass #${lastSpriteIdCeiling}, the last possible sprite id.`;
}

/** Worked out afresh each time it is asked: the pool end may have moved since. */
function addLabel(ids: readonly number[]): string {
  const k = ids[ids.length - 1] - projectStore.maxSpriteId;
  return `Add ${k} blank ${k === 1 ? 'sprite' : 'sprites'}`;
}

function stepMessage(step: 'Undo' | 'Redo', runs: readonly BrokenSpriteRun[]): string {
  if (runs.length === 1) {
    const names = ownerNamesText([runs[0].owner]);
    const missing = runs[0].missingIds;
    const frames =
      missing.length === 1 ? `frame #${missing[0]} is` : `frames #${missing[0]}–#${missing[missing.length - 1]} are`;
    return `${step} restored ${names}'s sprite ID, but ${frames} not in the sprite pool. Please add them to complete the operation.`;
  }
  return `${step} restored ${runs.length} sprite IDs whose frames are not in the sprite pool (${ownerNamesText(runs.map((run) => run.owner))}). Please add them to complete the operation.`;
}

async function stepWithSpriteCheck(step: 'Undo' | 'Redo'): Promise<void> {
  if (repairState.active) return;
  const before = new Set(projectStore.brokenSpriteRuns.map(brokenRunKey));
  if (step === 'Undo') projectStore.undo();
  else projectStore.redo();
  const newly = projectStore.brokenSpriteRuns.filter((run) => !before.has(brokenRunKey(run)));
  if (newly.length === 0) return;
  const ids = uniqueSorted(newly);
  const message = stepMessage(step, newly);
  const { beyond } = byCompletion(newly);
  await whileRepairing(async () => {
    // No blanks can complete such a step, so it is only explained and taken back.
    if (beyond.length > 0) {
      await dialogs.notify({
        title: 'Sprites are missing',
        kind: 'warning',
        body: `${message} ${beyondText(beyond)} The ${step.toLowerCase()} was taken back.`
      });
      if (step === 'Undo') projectStore.redo();
      else projectStore.undo();
      return;
    }
    for (;;) {
      const choice = await choicePrompt.ask({
        message,
        primaryLabel: addLabel(ids),
        secondaryLabel: 'Go back',
        escapeChoice: 'secondary'
      });
      if (choice === 'secondary') {
        if (step === 'Undo') projectStore.redo();
        else projectStore.undo();
        return;
      }
      if (await addBlankSprites(projectStore, ids)) return;
    }
  });
}

export const undoWithSpriteCheck = () => stepWithSpriteCheck('Undo');
export const redoWithSpriteCheck = () => stepWithSpriteCheck('Redo');

/** Clears the broken runs' sprite fields in one step. */
export function clearBrokenSpriteIds(runs: readonly BrokenSpriteRun[]): void {
  projectStore.setSpriteFields(runs.map((run) => ({ field: run.owner, value: null })));
}

/** The runs that use ids beyond the built-in pool (what a reset takes away). */
export function runsBeyondBasePool(): BrokenSpriteRun[] {
  return brokenRuns(projectStore.data, projectStore.data.settings.baseSpriteCount - 1);
}

/**
 * The last step of opening a project: its runs that pass the pool end are completed or cleared.
 * Runs that no blanks can complete (past the last possible id) are cleared either way.
 */
export async function repairAfterOpen(): Promise<void> {
  if (repairState.active) return;
  const broken = projectStore.brokenSpriteRuns;
  if (broken.length === 0) return;
  const { completable, beyond } = byCompletion(broken);
  const names = ownerNamesText(broken.map((run) => run.owner));
  const found = `This project uses sprite IDs with frames not found in the sprite pool (${names}).`;
  await whileRepairing(async () => {
    // No blanks can help: the notice says what happens instead of asking to clear or add.
    if (completable.length === 0) {
      await dialogs.notify({ title: 'Sprites are missing', kind: 'warning', body: `${found} ${beyondText(beyond)} They are cleared.` });
      clearBrokenSpriteIds(broken);
      return;
    }
    let message = `${found} Please clear these IDs or add the appropriate number of blank frames to compensate.`;
    if (beyond.length > 0) message += ` ${beyondText(beyond)} They are cleared either way.`;
    const ids = uniqueSorted(completable);
    for (;;) {
      const choice = await choicePrompt.ask({
        message,
        primaryLabel: addLabel(ids),
        secondaryLabel: 'Clear sprite IDs',
        escapeChoice: null
      });
      if (choice === 'secondary') {
        clearBrokenSpriteIds(broken);
        return;
      }
      if (await addBlankSprites(projectStore, ids)) {
        if (beyond.length > 0) clearBrokenSpriteIds(beyond);
        return;
      }
    }
  });
}
