import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import TabsWithState from './fixtures/TabsWithState.svelte';

afterEach(cleanup);

/** The field inside a tab's panel, null while the panel holds nothing. */
function field(tab: string): HTMLInputElement | null {
  const panel = document.getElementById(screen.getByRole('tab', { name: tab }).getAttribute('aria-controls')!);
  return panel!.querySelector('input');
}

test('a panel is built when its tab is first shown and keeps its state while hidden', async () => {
  const { rerender } = render(TabsWithState, { value: 'A' });
  expect(field('A')).not.toBeNull();
  expect(field('B')).toBeNull();
  expect(field('C')).toBeNull();

  await fireEvent.input(field('A')!, { target: { value: 'ember' } });
  await rerender({ value: 'B' });
  flushSync();
  const b = field('B')!;
  await fireEvent.input(b, { target: { value: 'frost' } });
  expect(field('C')).toBeNull();

  await rerender({ value: 'A' });
  flushSync();
  expect(field('A')!.value).toBe('ember');
  expect(field('B')).toBe(b);
  expect(field('B')!.value).toBe('frost');
});

test('a click on a trigger builds its panel', async () => {
  render(TabsWithState, { value: 'A' });
  await fireEvent.click(screen.getByRole('tab', { name: 'C' }));
  flushSync();
  expect(field('C')).not.toBeNull();
  expect(screen.getByRole('tab', { name: 'C' }).getAttribute('aria-selected')).toBe('true');
});
