// Status changes that have no toast of their own (a search's count, a selection, an added or moved
// record, a finished save), said through the notifications region for users who do not see them.

import { untrack } from 'svelte';

/** How long a said text stands; the same text said again meanwhile is not heard again. */
const standingMs = 4000;
/** The pause after which a burst of keystrokes counts as settled. */
export const settleMs = 400;

export interface Announcement {
  id: number;
  text: string;
}

export class Announcements {
  /** The text standing in the region; a new one replaces it as a new node, heard once. */
  current = $state.raw<Announcement | null>(null);
  #nextId = 0;

  say(text: string): void {
    if (this.current?.text === text) return;
    const said = { id: this.#nextId++, text };
    this.current = said;
    setTimeout(() => {
      if (this.current === said) this.current = null;
    }, standingMs);
  }
}

export const announcements = new Announcements();

/**
 * From a component: whenever `trigger` changes, and the changes then rest for a moment, says what
 * `text` reads at that moment (nothing for null). A keystroke burst is heard as its last state,
 * and the view's first state is not said at all.
 */
export function announceWhenSettled(trigger: () => unknown, text: () => string | null): void {
  let first = true;
  $effect(() => {
    trigger();
    if (first) {
      first = false;
      return;
    }
    const timer = setTimeout(() => {
      const said = untrack(text);
      if (said !== null) announcements.say(said);
    }, settleMs);
    return () => clearTimeout(timer);
  });
}
