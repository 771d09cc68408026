import { describe, expect, it, vi } from 'vitest';
import { UnsavedChangesGuard } from './unsavedChangesGuard.svelte';

function setup(dirty: boolean, saveCleans = true) {
  const state = { dirty };
  const save = vi.fn(async () => {
    if (saveCleans) state.dirty = false;
  });
  const guard = new UnsavedChangesGuard(() => state.dirty, save);
  const action = vi.fn();
  return { state, save, guard, action };
}

describe('unsaved-changes guard', () => {
  it('runs the action at once on a clean document', () => {
    const { guard, action } = setup(false);
    guard.run(action);
    expect(action).toHaveBeenCalledOnce();
    expect(guard.open).toBe(false);
  });

  it.each([
    ['dontSave', true],
    ['cancel', false]
  ] as const)('%s closes the prompt and runs the action: %s', (answer, runs) => {
    const { guard, action } = setup(true);
    guard.run(action);
    expect([guard.open, action.mock.calls.length]).toEqual([true, 0]);
    guard[answer]();
    expect(guard.open).toBe(false);
    expect(action.mock.calls.length).toBe(runs ? 1 : 0);
    guard.dontSave();
    expect(action.mock.calls.length).toBe(runs ? 1 : 0);
  });

  it('Save runs the action once the document is clean', async () => {
    const { guard, action, save } = setup(true);
    guard.run(action);
    await guard.save();
    expect(save).toHaveBeenCalledOnce();
    expect([guard.open, action.mock.calls.length]).toEqual([false, 1]);
  });

  it('a failed or cancelled save keeps the prompt and the pending action', async () => {
    const { guard, action, state } = setup(true, false);
    guard.run(action);
    await guard.save();
    expect([guard.open, action.mock.calls.length]).toEqual([true, 0]);
    state.dirty = false;
    guard.dontSave();
    expect(action).toHaveBeenCalledOnce();
  });

  it('a later guarded action replaces the pending one', () => {
    const { guard, action } = setup(true);
    const later = vi.fn();
    guard.run(action);
    guard.run(later);
    guard.dontSave();
    expect([action.mock.calls.length, later.mock.calls.length]).toEqual([0, 1]);
  });

  it('a prompt cancelled while its save runs does not run the action afterwards', async () => {
    const { guard, action } = setup(true);
    guard.run(action);
    const saving = guard.save();
    guard.cancel();
    await saving;
    expect(action).not.toHaveBeenCalled();
  });
});
