import { describe, expect, it } from 'vitest';
import { DialogQueue } from './dialogs.svelte';

const request = (title: string) => ({ title, body: 'Body', kind: 'warning' });

describe('dialog queue', () => {
  it('shows prompts one at a time in call order and gives each caller its own answer', async () => {
    const q = new DialogQueue();
    const first = q.confirm(request('first'));
    const second = q.ask(request('second'));
    const third = q.confirm(request('third'));

    expect(q.current?.title).toBe('first');
    q.resolveCurrent(false);
    expect(q.current?.title).toBe('second');
    q.resolveCurrent(true);
    expect(q.current?.title).toBe('third');
    q.resolveCurrent(true);
    expect(q.current).toBeNull();

    expect(await Promise.all([first, second, third])).toEqual([false, true, true]);
  });

  it('ignores a second answer from the same dialog and an answer on an empty queue', async () => {
    const q = new DialogQueue();
    q.resolveCurrent(true);
    const first = q.confirm(request('first'));
    const second = q.confirm(request('second'));
    const head = q.current!;
    // Enter and a click on Cancel landing together on the first dialog.
    q.resolveCurrent(true, head.id);
    q.resolveCurrent(false, head.id);
    expect(head.settled).toBe(true);
    expect(q.current?.title).toBe('second');
    expect(await first).toBe(true);
    q.resolveCurrent(false, q.current!.id);
    expect(await second).toBe(false);
    expect(q.current).toBeNull();
  });

  it.each([
    ['confirm', {}, { confirmLabel: 'OK', cancelLabel: 'Cancel', accent: false }],
    ['ask', {}, { confirmLabel: 'Yes', cancelLabel: 'No', accent: false }],
    ['notify', {}, { confirmLabel: 'OK', cancelLabel: null, accent: true }],
    ['notify', { cancelLabel: 'Never', accent: false }, { confirmLabel: 'OK', cancelLabel: null, accent: false }],
    ['ask', { confirmLabel: 'Delete', cancelLabel: 'Keep', accent: true }, { confirmLabel: 'Delete', cancelLabel: 'Keep', accent: true }]
  ] as const)('%s with %o shows %o', (op, extra, shown) => {
    const q = new DialogQueue();
    void q[op]({ ...request('t'), ...extra });
    expect(q.current).toMatchObject(shown);
  });

  it('completes notify without a value whatever the answer', async () => {
    const q = new DialogQueue();
    const done = q.notify(request('n'));
    q.resolveCurrent(false);
    expect(await done).toBeUndefined();
  });

  it('numbers entries from a counter of its own', () => {
    const q = new DialogQueue();
    void q.confirm(request('a'));
    void q.confirm(request('b'));
    const ids = [q.current!.id];
    q.resolveCurrent(true);
    ids.push(q.current!.id);
    expect(ids).toEqual([0, 1]);
  });
});
