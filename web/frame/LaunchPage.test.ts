import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('$app/navigation', () => ({ goto: vi.fn(async () => {}) }));

import LaunchPage from './LaunchPage.svelte';
import { recentProjects } from '../files/recentProjects.svelte';

async function settle() {
  for (let i = 0; i < 3; i++) {
    await tick();
    await new Promise((r) => setTimeout(r, 0));
  }
}

afterEach(() => {
  cleanup();
  for (const item of [...recentProjects.items]) recentProjects.remove(item.path);
});

describe('LaunchPage in a plain browser', () => {
  it('hints at the desktop app and puts each refused action into the error line', async () => {
    render(LaunchPage);
    expect(screen.getByText('Launch the desktop app to create or open projects.')).toBeTruthy();

    await fireEvent.click(screen.getByRole('button', { name: 'New Project' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Run in the desktop app to create projects.');

    await fireEvent.click(screen.getByRole('button', { name: 'Open Project…' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Run in the desktop app to open projects.');
  });

  it('lists recent projects instead of the hint', () => {
    recentProjects.add('/rosters/Spring.nmbr', 'Spring Roster');
    render(LaunchPage);
    expect(screen.getByText('Spring Roster')).toBeTruthy();
    expect(screen.getByTitle('/rosters/Spring.nmbr')).toBeTruthy();
    expect(screen.getByText('just now')).toBeTruthy();
    expect(screen.queryByText('Launch the desktop app to create or open projects.')).toBeNull();
  });
});
