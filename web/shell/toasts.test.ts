import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastList } from './toasts.svelte';

describe('toast lifetimes', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ['show without lifetime', (t: ToastList) => t.show('m'), 4000],
    ['error without lifetime', (t: ToastList) => t.error('m'), 6000],
    ['show with 1500 ms', (t: ToastList) => t.show('m', 'info', 1500), 1500],
    ['error with 10 ms', (t: ToastList) => t.error('m', 10), 10]
  ])('%s disappears after %#', (_name, open, lifetime) => {
    const list = new ToastList();
    open(list);
    vi.advanceTimersByTime(lifetime - 1);
    expect(list.toasts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(list.toasts).toHaveLength(0);
  });

  it.each([0, -5])('a lifetime of %i stays until dismissed', (lifetime) => {
    const list = new ToastList();
    const id = list.show('stays', 'info', lifetime);
    vi.advanceTimersByTime(60_000);
    expect(list.toasts.map((t) => t.id)).toEqual([id]);
    list.dismiss(id);
    expect(list.toasts).toEqual([]);
  });

  it('a timer removes only its own toast, and dismissing an unknown id changes nothing', () => {
    const list = new ToastList();
    const short = list.show('short', 'info', 100);
    const kept = list.error('kept', 0);
    list.dismiss(short);
    const later = list.show('later', 'info', 5000);
    vi.advanceTimersByTime(100);
    list.dismiss(999);
    expect(list.toasts.map((t) => t.id)).toEqual([kept, later]);
    expect(list.toasts.map((t) => t.kind)).toEqual(['error', 'info']);
    expect([short, kept, later]).toEqual([0, 1, 2]);
  });
});
