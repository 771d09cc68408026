import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import { DISMISSED_UPDATE_KEY, updateNotice } from './updateCheck.svelte';
import UpdateBanner from './UpdateBanner.svelte';

afterEach(() => {
  cleanup();
  updateNotice.clear();
  localStorage.clear();
});

describe('update banner', () => {
  const info = { version: '0.2.0-beta.3', url: 'https://nimbrel.example.org/download' };

  it('is absent without a pending update', () => {
    render(UpdateBanner);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each(['Open download page ↗', 'Dismiss notification'])('"%s" dismisses the version it shows', async (name) => {
    render(UpdateBanner);
    updateNotice.set(info);
    await tick();
    expect(screen.getByRole('status').textContent).toContain('Version 0.2.0-beta.3 is available.');
    await fireEvent.click(screen.getByRole('button', { name }));
    expect(screen.queryByRole('status')).toBeNull();
    expect(localStorage.getItem(DISMISSED_UPDATE_KEY)).toBe('0.2.0-beta.3');
  });
});
