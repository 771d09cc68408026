import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import Menubar from './Menubar.svelte';

afterEach(cleanup);

const triggers = () => screen.getAllByRole('menuitem').filter((el) => el.classList.contains('menu-trigger'));
const tabStops = () => triggers().filter((el) => el.tabIndex === 0).map((el) => el.textContent);

describe('the title bar menus', () => {
  it('keep one Tab stop whether the page was busy when the bar appeared or not', async () => {
    // After Close Project the launch page appears while the close still runs.
    const { rerender } = render(Menubar, { projectOpen: false, disabled: true });
    await tick();
    expect(tabStops()).toEqual(['File']);

    await rerender({ projectOpen: false, disabled: false });
    await tick();
    expect(tabStops()).toEqual(['File']);
  });

  it('open no menu while the page is busy, and open again once it is not', async () => {
    const { rerender } = render(Menubar, { projectOpen: false, disabled: true });
    const [file] = triggers();
    expect(file.getAttribute('aria-disabled')).toBe('true');
    file.focus();
    await fireEvent.keyDown(file, { key: 'Enter' });
    await tick();
    expect(screen.queryByRole('menu')).toBeNull();

    await rerender({ projectOpen: false, disabled: false });
    await fireEvent.keyDown(file, { key: 'Enter' });
    await tick();
    expect(screen.getByRole('menu')).toBeTruthy();
  });
});
