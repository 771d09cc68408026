import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import TabsWithState from './fixtures/TabsWithState.svelte';

afterEach(cleanup);

/** The field inside a tab's panel, null while the panel holds nothing. */
function field(tab: string): HTMLInputElement | null {
  const panel = document.getElementById(screen.getByRole('tab', { name: tab }).getAttribute('aria-controls')!);
  return panel!.querySelector('input');
}

test('the shown panel is built at once, the others after frames pass, and each keeps its state while hidden', async () => {
  const { rerender } = render(TabsWithState, { value: 'A' });
  expect(field('A')).not.toBeNull();
  expect(field('B')).toBeNull();
  expect(field('C')).toBeNull();

  await fireEvent.input(field('A')!, { target: { value: 'ember' } });
  await vi.waitFor(() => expect(field('C')).not.toBeNull(), { timeout: 10_000 });
  const b = field('B')!;
  await fireEvent.input(b, { target: { value: 'frost' } });

  await rerender({ value: 'B' });
  flushSync();
  expect(field('B')).toBe(b);
  await rerender({ value: 'A' });
  flushSync();
  expect(field('A')!.value).toBe('ember');
  expect(field('B')).toBe(b);
  expect(field('B')!.value).toBe('frost');
});

test('a tab shown before its turn is built at once', async () => {
  render(TabsWithState, { value: 'A' });
  await fireEvent.click(screen.getByRole('tab', { name: 'C' }));
  flushSync();
  expect(field('C')).not.toBeNull();
  expect(field('B')).toBeNull();
  expect(screen.getByRole('tab', { name: 'C' }).getAttribute('aria-selected')).toBe('true');
  await vi.waitFor(() => expect(field('B')).not.toBeNull(), { timeout: 10_000 });
});
