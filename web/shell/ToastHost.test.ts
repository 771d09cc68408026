import { cleanup, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import ToastHost from './ToastHost.svelte';
import { toasts } from './toasts.svelte';

afterEach(() => {
  for (const toast of toasts.toasts) toasts.dismiss(toast.id);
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
