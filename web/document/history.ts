// Undo and redo of the project store. A step is the document's snapshot after it; the history
// knows nothing of the document beyond those snapshots, so it can be tested on its own.

import type { CommitKey } from './commitKeys';
import { coalesceWindowMs, historyLimit } from './limits';

export class History<T> {
  #undoStack: T[] = [];
  #redoStack: T[] = [];
  #current: T;
  #lastKey: CommitKey | null = null;
  #lastTime = 0;

  constructor(snapshot: T) {
    this.#current = snapshot;
  }

  /** The document as it stood after the last step, undo or redo. */
  get current(): T {
    return this.#current;
  }

  get undoDepth(): number {
    return this.#undoStack.length;
  }

  get redoDepth(): number {
    return this.#redoStack.length;
  }

  /**
   * Records a step that ends at `snapshot`, or joins the previous step (same key, less than the
   * coalescing window after the previous one). The time moves on in either case, so a chain of
   * same-key steps stays one step however long it lasts. `late` joins a same-key step whatever
   * the time: the end of a change that waited for the user's answer.
   */
  record(snapshot: T, key: CommitKey | null, now: number, late = false): void {
    const joins = key !== null && key === this.#lastKey && (late || now - this.#lastTime < coalesceWindowMs);
    if (!joins) {
      pushBounded(this.#undoStack, this.#current);
      this.#redoStack.length = 0;
    }
    this.#current = snapshot;
    this.#lastKey = key;
    this.#lastTime = now;
  }

  /** The current state changed without a step of its own; the next undo returns to it. */
  amend(snapshot: T): void {
    this.#current = snapshot;
  }

  /**
   * One step back: `present` (the document as it is now, changes never recorded included) goes
   * onto the redo stack. Returns the snapshot to show, or undefined when there is none.
   */
  undo(present: T): T | undefined {
    return this.#step(this.#undoStack, this.#redoStack, present);
  }

  redo(present: T): T | undefined {
    return this.#step(this.#redoStack, this.#undoStack, present);
  }

  /**
   * Takes back the last step as if it had never been made: no redo remembers it, and the next
   * step does not join the one before it. Returns the snapshot to show, or undefined when there is none.
   */
  withdraw(): T | undefined {
    const snapshot = this.#undoStack.pop();
    if (snapshot === undefined) return undefined;
    this.#current = snapshot;
    this.#lastKey = null;
    return snapshot;
  }

  #step(from: T[], to: T[], present: T): T | undefined {
    if (from.length === 0) return undefined;
    const snapshot = from.pop()!;
    pushBounded(to, present);
    this.#current = snapshot;
    this.#lastKey = null;
    return snapshot;
  }
}

function pushBounded<T>(stack: T[], snapshot: T): void {
  stack.push(snapshot);
  while (stack.length > historyLimit) stack.shift();
}
