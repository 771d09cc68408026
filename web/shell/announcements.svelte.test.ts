import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { announcements, announceWhenSettled, settleMs } from './announcements.svelte';

beforeEach(() => {
  vi.useFakeTimers();
  announcements.current = null;
});
afterEach(() => vi.useRealTimers());

/** Every text said, in order: each entry is a new node of the region, heard once. */
function heard(): { texts: string[]; stop: () => void } {
  const texts: string[] = [];
  let last: number | null = null;
  const stop = $effect.root(() => {
    $effect(() => {
      const said = announcements.current;
      if (said && said.id !== last) texts.push(said.text);
      last = said?.id ?? last;
    });
  });
  flushSync();
  return { texts, stop };
}

describe('said texts', () => {
  test('the same text is not heard again while it stands, and is heard again after it has gone', () => {
    const log = heard();
    for (const text of ['Monster #4 added.', 'Monster #4 added.', 'Project saved.', 'Project saved.']) {
      announcements.say(text);
      flushSync();
    }
    vi.advanceTimersByTime(4000);
    flushSync();
    expect(announcements.current).toBeNull();
    announcements.say('Project saved.');
    flushSync();
    log.stop();
    expect(log.texts).toEqual(['Monster #4 added.', 'Project saved.', 'Project saved.']);
  });
});

describe('settled announcements', () => {
  function typing() {
    let query = $state('');
    const count = () => (query === '' ? null : `Showing ${query.length} of 40`);
    const stop = $effect.root(() => announceWhenSettled(() => query, count));
    flushSync();
    return {
      type(text: string, pauseMs: number) {
        query = text;
        flushSync();
        vi.advanceTimersByTime(pauseMs);
      },
      stop
    };
  }

  test.each([
    ['a burst says only its settled state', [['l', 50], ['li', 50], ['lic', settleMs]], ['Showing 3 of 40']],
    ['each settled state is said', [['l', settleMs], ['li', settleMs]], ['Showing 1 of 40', 'Showing 2 of 40']],
    ['a state with nothing to say says nothing', [['l', settleMs], ['', settleMs]], ['Showing 1 of 40']],
    ['a burst that ends where the last settled state was is not heard again', [['li', settleMs], ['lic', 50], ['lx', settleMs]], ['Showing 2 of 40']]
  ] as const)('%s', (_name, keys, expected) => {
    const log = heard();
    const input = typing();
    for (const [text, pause] of keys) input.type(text, pause);
    flushSync();
    input.stop();
    log.stop();
    expect(log.texts).toEqual(expected);
  });

  test('the first state is not said, and a view that goes away says nothing more', () => {
    let query = $state('li');
    const stop = $effect.root(() => announceWhenSettled(() => query, () => `Showing ${query.length} of 40`));
    flushSync();
    vi.advanceTimersByTime(settleMs);
    expect(announcements.current).toBeNull();
    query = 'lic';
    flushSync();
    stop();
    vi.advanceTimersByTime(settleMs);
    expect(announcements.current).toBeNull();
  });
});
