import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { commitKeys } from '../document/commitKeys';
import { createEgg, createMonster, createProject } from '../document/factories';
import { projectStore } from '../document';
import { ProjectStore } from '../document/projectStore.svelte';
import type { SpriteInfo } from '../document/schema';
import { dialogs } from '../shell/dialogs.svelte';
import { assignSpriteRun, checkSpriteRun } from './assign';
import { choicePrompt, redoWithSpriteCheck, repairAfterOpen, repairState, undoWithSpriteCheck } from './repair.svelte';

type Handler = (args: Record<string, unknown>) => unknown;

/** The working folder as the back end keeps it: gap-free from 0 to the highest id. */
function installShell(lastId: number) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  let highest = lastId;
  const list = (): SpriteInfo[] => Array.from({ length: highest + 1 }, (_, id) => ({ id, width: 1, height: 1 }));
  const handlers: Record<string, Handler> = {
    add_sprite_placeholders: ({ ids }) => {
      highest = Math.max(highest, ...(ids as number[]));
      return { sprites: list(), failed: [] };
    }
  };
  window.__NIMBREL__ = {
    invoke: async (name, args = {}) => {
      calls.push({ name, args });
      return handlers[name](args);
    },
    convertFileSrc: (path) => path
  };
  return { calls, handlers, list };
}

/** A project with the pool 0..lastId, monsters at the given starts and one egg. */
function openRoster(lastId: number, monsterStarts: (number | null)[], eggStart: number | null = null) {
  const doc = createProject();
  doc.settings.baseSpriteCount = 613;
  monsterStarts.forEach((start, id) => {
    const monster = createMonster(id, `Mon ${id}`, '#336699', doc.statCatalog);
    monster.stats.spriteId = start;
    doc.monster.push(monster);
  });
  doc.eggs.push({ ...createEgg(0, 'Egg'), baseSpriteId: eggStart });
  doc.sprites = Array.from({ length: lastId + 1 }, (_, id) => ({ id, width: 1, height: 1 }));
  projectStore.load(doc, '/r/R.nmbr');
}

async function answerDialog(answer: boolean): Promise<string> {
  await vi.waitFor(() => expect(dialogs.current).not.toBeNull());
  const entry = dialogs.current!;
  const body = typeof entry.body === 'string' ? entry.body : entry.body.map((p) => (typeof p === 'string' ? p : p.strong)).join('');
  dialogs.resolveCurrent(answer);
  return `${entry.title}: ${body}`;
}

async function answerChoice(choice: 'primary' | 'secondary'): Promise<string> {
  await vi.waitFor(() => expect(choicePrompt.current).not.toBeNull());
  const request = choicePrompt.current!;
  choicePrompt.choose(choice);
  return `${request.primaryLabel} | ${request.secondaryLabel} | ${request.message}`;
}

const key = commitKeys.monster(0, 'spriteId');
const monsterRun = (start: number) => ({ start, length: 15, kind: 'monster' as const, entityId: 0, fieldKey: 'spriteId' });

beforeEach(() => {
  while (dialogs.current) dialogs.resolveCurrent(false);
});
afterEach(() => {
  delete window.__NIMBREL__;
});

describe('assigning runs', () => {
  test('a run past the end asks for the whole stretch and requests only its own ids', async () => {
    const shell = installShell(612);
    openRoster(612, [null]);
    const assigned = assignSpriteRun(projectStore, monsterRun(700), key);
    expect(await answerDialog(true)).toBe(
      'Not enough sprites: Mon 0 needs 15 sprites starting at #700, but the pool ends at #612. Add 102 blank sprites to satisfy sprite requirement? This cannot be undone.'
    );
    expect(await assigned).toBe(true);
    expect(shell.calls.map((c) => c.args.ids)).toEqual([Array.from({ length: 15 }, (_, k) => 700 + k)]);
    expect(projectStore.maxSpriteId).toBe(714);
    expect(projectStore.data.monster[0].stats.spriteId).toBe(700);
  });

  test('a run whose end would pass #65535 is refused without touching the pool', async () => {
    const shell = installShell(612);
    openRoster(612, [null]);
    const assigned = assignSpriteRun(projectStore, monsterRun(65530), key);
    expect(await answerDialog(true)).toBe(
      'Not enough sprites: Mon 0 needs 15 sprites starting at #65530, but sprite ids end at #65535. The sprite ID was not changed.'
    );
    expect(await assigned).toBe(false);
    expect(shell.calls).toEqual([]);
  });

  test('a collision clears the other fields in the same step as the new value', async () => {
    installShell(612);
    openRoster(612, [null, 100], 110);
    const assigned = assignSpriteRun(projectStore, monsterRun(105), key);
    // "Clear" is what the question offers: it stands as the primary button.
    await vi.waitFor(() => expect(dialogs.current).not.toBeNull());
    expect([dialogs.current!.confirmLabel, dialogs.current!.accent]).toEqual(['Clear', true]);
    expect(await answerDialog(true)).toBe(
      'Sprite collision: Sprite range #105–#119 overlaps 2 sprite fields. Clear their Sprite IDs and assign here?'
    );
    expect(await assigned).toBe(true);
    const doc = projectStore.data;
    expect([doc.monster[0].stats.spriteId, doc.monster[1].stats.spriteId, doc.eggs[0].baseSpriteId]).toEqual([105, null, null]);
    projectStore.undo();
    expect([projectStore.data.monster[0].stats.spriteId, projectStore.data.monster[1].stats.spriteId]).toEqual([null, 100]);
  });

  test.each([
    ['a value that fits and overlaps nothing stays without a question', 5, null, true, 1],
    ['a declined "Not enough sprites" writes the old value back', 605, false, false, 1]
  ])('%s', async (_name, typed, answer, kept, steps) => {
    installShell(612);
    openRoster(612, [0]);
    const monster = () => projectStore.data.monster[0];
    projectStore.setMonsterStat(0, 'spriteId', typed);
    const checked = checkSpriteRun(projectStore, monsterRun(typed), 0, key);
    if (answer !== null) await answerDialog(answer);
    expect(await checked).toBe(kept);
    expect(monster().stats.spriteId).toBe(kept ? typed : 0);
    // The revert joins the edit's step inside the coalescing window.
    let undone = 0;
    while (projectStore.canUndo) {
      projectStore.undo();
      undone++;
    }
    expect(undone).toBe(steps);
  });
});

describe('a typed id settled by a question long after the typing', () => {
  // The question stays open well past the window in which same-key edits join one step.
  test.each([
    ['accepted collision', 'Sprite collision', 105, true, [105, null]],
    ['declined collision', 'Sprite collision', 105, false, [0, 100]],
    ['declined blanks', 'Not enough sprites', 605, false, [0, 100]]
  ])('%s: the typing and the answer are one undo step', async (_name, title, typed, answer, after) => {
    installShell(612);
    openRoster(612, [0, 100]);
    let clock = 1000;
    const store = new ProjectStore({ now: () => clock });
    store.load(structuredClone(projectStore.data), '/r/R.nmbr');
    store.setMonsterStat(0, 'spriteId', typed);
    clock += 5000;
    const checked = checkSpriteRun(store, monsterRun(typed), 0, key);
    expect(await answerDialog(answer)).toMatch(new RegExp(`^${title}:`));
    clock += 5000;
    await checked;
    const ids = () => store.data.monster.map((m) => m.stats.spriteId);
    expect(ids()).toEqual(after);
    store.undo();
    expect(ids()).toEqual([0, 100]);
    expect(store.canUndo).toBe(false);
  });
});

describe('repairing broken runs', () => {
  /** A roster whose monster got its run 612..626 through a step that blanks were added for, then removed. */
  function undoneRun() {
    installShell(612);
    openRoster(612, [null]);
    projectStore.setMonsterStat(0, 'spriteId', 612);
    projectStore.setSpriteFields([{ field: monsterRun(612), value: null }]);
  }

  test('undo that brings back a broken run asks; "Go back" redoes; undo meanwhile does nothing', async () => {
    undoneRun();
    const undo = undoWithSpriteCheck();
    expect(projectStore.data.monster[0].stats.spriteId).toBe(612);
    await vi.waitFor(() => expect(choicePrompt.current).not.toBeNull());
    await undoWithSpriteCheck();
    expect(projectStore.data.monster[0].stats.spriteId).toBe(612);
    expect(await answerChoice('secondary')).toBe(
      'Add 14 blank sprites | Go back | Undo restored "Mon 0"\'s sprite ID, but frames #613–#626 are not in the sprite pool. Please add them to complete the operation.'
    );
    await undo;
    expect(projectStore.data.monster[0].stats.spriteId).toBeNull();
    expect(repairState.active).toBe(false);
  });

  test('adding the blanks completes the step', async () => {
    undoneRun();
    const undo = undoWithSpriteCheck();
    await answerChoice('primary');
    await undo;
    expect(projectStore.maxSpriteId).toBe(626);
    expect(projectStore.data.monster[0].stats.spriteId).toBe(612);
    expect(projectStore.brokenSpriteRuns).toEqual([]);
  });

  test('an error in the middle of a repair still lets undo and redo work again', async () => {
    undoneRun();
    const redo = vi.spyOn(projectStore, 'redo').mockImplementationOnce(() => {
      throw new Error('boom');
    });
    const undo = undoWithSpriteCheck();
    await answerChoice('secondary');
    await expect(undo).rejects.toThrow('boom');
    redo.mockRestore();
    expect(repairState.active).toBe(false);
    await redoWithSpriteCheck();
    expect(projectStore.data.monster[0].stats.spriteId).toBeNull();
  });

  test.each([
    [
      'only runs past the last id: said and cleared',
      [65530, 5],
      [],
      'Sprites are missing: This project uses sprite IDs with frames not found in the sprite pool ("Mon 0"). The sprite IDs of "Mon 0" cannot be completed: their frames would pass #65535, the last possible sprite id. They are cleared.',
      [null, 5]
    ],
    [
      'blanks offered only for the runs they complete',
      [65530, 610],
      Array.from({ length: 12 }, (_, k) => 613 + k),
      'Add 12 blank sprites | Clear sprite IDs | This project uses sprite IDs with frames not found in the sprite pool ("Mon 0" and "Mon 1"). Please clear these IDs or add the appropriate number of blank frames to compensate. The sprite IDs of "Mon 0" cannot be completed: their frames would pass #65535, the last possible sprite id. They are cleared either way.',
      [null, 610]
    ]
  ])('after opening, %s', async (_name, starts, added, question, after) => {
    const shell = installShell(612);
    openRoster(612, starts);
    const repair = repairAfterOpen();
    const asked = added.length === 0 ? await answerDialog(true) : await answerChoice('primary');
    expect(asked).toBe(question);
    await repair;
    expect(shell.calls.map((c) => c.args.ids)).toEqual(added.length === 0 ? [] : [added]);
    expect(projectStore.data.monster.map((m) => m.stats.spriteId)).toEqual(after);
    expect(projectStore.brokenSpriteRuns).toEqual([]);
  });

  test('an undo that brings back a run past the last id is explained and taken back', async () => {
    const shell = installShell(612);
    openRoster(612, [65530]);
    projectStore.setSpriteFields([{ field: monsterRun(65530), value: null }]);
    const undo = undoWithSpriteCheck();
    expect(await answerDialog(true)).toMatch(/cannot be completed: .* The undo was taken back\.$/);
    await undo;
    expect(projectStore.data.monster[0].stats.spriteId).toBeNull();
    expect(shell.calls).toEqual([]);
  });

  test('after opening: a failed add asks again, and "Clear sprite IDs" clears in one step', async () => {
    const shell = installShell(612);
    openRoster(612, [610, 5]);
    shell.handlers.add_sprite_placeholders = () => {
      throw 'Could not prepare the sprite workspace.';
    };
    const repair = repairAfterOpen();
    const first = await answerChoice('primary');
    expect(first).toBe(
      'Add 12 blank sprites | Clear sprite IDs | This project uses sprite IDs with frames not found in the sprite pool ("Mon 0"). Please clear these IDs or add the appropriate number of blank frames to compensate.'
    );
    expect(await answerDialog(true)).toBe('Could not add blank sprites: Could not prepare the sprite workspace.');
    await answerChoice('secondary');
    await repair;
    expect(projectStore.data.monster.map((m) => m.stats.spriteId)).toEqual([null, 5]);
    projectStore.undo();
    expect(projectStore.data.monster.map((m) => m.stats.spriteId)).toEqual([610, 5]);
    expect(projectStore.canUndo).toBe(false);
  });
});
