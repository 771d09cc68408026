import { describe, expect, test } from 'vitest';
import { commitKeys } from './commitKeys';
import { History } from './history';

const title = commitKeys.meta('rosterTitle');
const version = commitKeys.meta('version');

/** Undoes every step and returns the snapshots passed through, newest first. */
function undoAll(history: History<string>): string[] {
  const seen: string[] = [];
  for (let text = history.undo('present'); text !== undefined; text = history.undo(text)) seen.push(text);
  return seen;
}

describe('History', () => {
  test.each([
    [599, ['s0']],
    [600, ['s1', 's0']]
  ])('two same-key steps %i ms apart undo through %j', (gap, seen) => {
    const history = new History('s0');
    history.record('s1', title, 1000);
    history.record('s2', title, 1000 + gap);
    expect(undoAll(history)).toEqual(seen);
  });

  test('a chain of same-key steps each less than 600 ms apart stays one step however long it lasts', () => {
    const history = new History('s0');
    for (let i = 0; i <= 20; i++) history.record(`s${i + 1}`, title, 1000 + i * 500);
    expect(undoAll(history)).toEqual(['s0']);
  });

  test('another key in between, and steps without key, never join', () => {
    const history = new History('s0');
    [title, version, title, null, null].forEach((key, i) => history.record(`s${i + 1}`, key, 1000 + i));
    expect(history.undoDepth).toBe(5);
  });

  test('keeps 100 steps of 101 on each stack', () => {
    const history = new History('s0');
    for (let i = 1; i <= 101; i++) history.record(`s${i}`, null, i);
    expect(history.undoDepth).toBe(100);
    const seen = undoAll(history);
    expect([seen.length, seen.at(-1)]).toEqual([100, 's1']);
    expect(history.undo('s1')).toBeUndefined();
    let redos = 0;
    while (history.redo('x') !== undefined) redos++;
    expect(redos).toBe(100);
  });

  test('an undo gives the present to the redo, with changes never recorded; a new step clears redo', () => {
    const history = new History('s0');
    history.record('s1', null, 1);
    expect(history.undo('s1 and more')).toBe('s0');
    expect(history.current).toBe('s0');
    expect(history.redo('s0')).toBe('s1 and more');
    history.undo('s1 and more');
    history.record('s2', null, 2);
    expect(history.redoDepth).toBe(0);
  });

  test('after an undo, a step with the last key starts a new step', () => {
    const history = new History('s0');
    history.record('s1', title, 1);
    history.record('s2', null, 2);
    history.record('s3', title, 3);
    history.undo('s3');
    history.record('s4', title, 4);
    expect(history.undoDepth).toBe(3);
  });

  test('an amended state is what the next step undoes to', () => {
    const history = new History('s0');
    history.record('s1', title, 1);
    history.amend('s1 stamped');
    history.record('s2', null, 2);
    expect(history.undo('s2')).toBe('s1 stamped');
  });

  test('a withdrawn step leaves no redo and does not join the step before it', () => {
    const history = new History('s0');
    history.record('s1', title, 1);
    history.record('s2', null, 2);
    expect(history.withdraw()).toBe('s1');
    expect([history.current, history.undoDepth, history.redoDepth]).toEqual(['s1', 1, 0]);
    history.record('s3', title, 3);
    expect(undoAll(history)).toEqual(['s1', 's0']);
    expect(new History('s0').withdraw()).toBeUndefined();
  });
});
