import { cleanup, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { announcements } from './announcements.svelte';
import ToastHost from './ToastHost.svelte';
import { toasts } from './toasts.svelte';

afterEach(() => {
  for (const toast of toasts.toasts) toasts.dismiss(toast.id);
  announcements.current = null;
  cleanup();
});

test('the polite live region stands empty before the first toast, and the toast arrives inside it', () => {
  render(ToastHost);
  const region = screen.getByRole('status', { name: 'Notifications' });
  expect(region.getAttribute('aria-live')).toBe('polite');
  expect(region.textContent?.trim()).toBe('');
  toasts.show('Saved.', 'info', 0);
  flushSync();
  expect(screen.getByRole('status', { name: 'Notifications' })).toBe(region);
  expect(region.textContent).toContain('Saved.');
  // The toasts themselves are no regions of their own, so nothing is announced twice.
  expect(screen.getAllByRole('status')).toHaveLength(1);
});

test('a status change is said inside the same region as a node of its own, once, beside the toasts', () => {
  render(ToastHost);
  const region = screen.getByRole('status', { name: 'Notifications' });
  toasts.show('Author ID copied.', 'info', 0);
  announcements.say('Showing 2 of 4');
  flushSync();
  const said = [...region.querySelectorAll('p')];
  expect(said.map((p) => p.textContent)).toEqual(['Showing 2 of 4']);
  // Said again while it stands, the text keeps its node: nothing new is added, so nothing is heard.
  announcements.say('Showing 2 of 4');
  flushSync();
  expect(region.querySelector('p')).toBe(said[0]);
  announcements.say('Project saved.');
  flushSync();
  expect([...region.querySelectorAll('p')].map((p) => p.textContent)).toEqual(['Project saved.']);
  expect(region.querySelector('p')).not.toBe(said[0]);
  expect(region.textContent?.match(/Author ID copied\./g)).toHaveLength(1);
  expect(screen.getAllByRole('status')).toHaveLength(1);
});
