import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dialogs } from '../shell/dialogs.svelte';
import { textInputMenuItems } from '../shell/textInputMenu';
import { toasts } from '../shell/toasts.svelte';
import { authorIdentity } from './authorIdentity.svelte';
import AuthorSettingsDialog from './AuthorSettingsDialog.svelte';
import { authorSettingsDialog } from './authorSettingsDialog.svelte';

async function settle() {
  for (let i = 0; i < 3; i++) {
    await tick();
    await new Promise((r) => setTimeout(r, 0));
  }
}

async function openDialog() {
  render(AuthorSettingsDialog);
  authorSettingsDialog.show();
  await settle();
}

function clipboardHolds(text: string) {
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: { readText: async () => text, writeText: async () => {} }
  });
}

afterEach(() => {
  authorSettingsDialog.open = false;
  while (dialogs.current) dialogs.resolveCurrent(false);
  for (const toast of [...toasts.toasts]) toasts.dismiss(toast.id);
  cleanup();
  vi.restoreAllMocks();
});

describe('AuthorSettingsDialog', () => {
  it.each([
    ['from the menu, the panel', false, 'dialog'],
    ['to set the name, the name field', true, 'textbox']
  ])('opened %s takes the focus', async (_name, forName, role) => {
    render(AuthorSettingsDialog);
    authorSettingsDialog.show(forName);
    await settle();
    expect(document.activeElement).toBe(role === 'dialog' ? screen.getByRole('dialog') : screen.getByLabelText('Author Name'));
  });

  it('stores the name on Enter, trimmed, and stays open', async () => {
    await openDialog();
    const name = screen.getByLabelText('Author Name') as HTMLInputElement;
    await fireEvent.input(name, { target: { value: '  Ana Builder  ' } });
    await fireEvent.keyDown(name, { key: 'Enter' });
    await settle();
    expect(authorIdentity.name).toBe('Ana Builder');
    expect(name.value).toBe('Ana Builder');
    expect(authorSettingsDialog.open).toBe(true);
  });

  it('refuses a clipboard that holds no Author ID without asking', async () => {
    clipboardHolds('not an id');
    await openDialog();
    await fireEvent.click(screen.getByRole('button', { name: /Advanced/ }));
    await fireEvent.click(screen.getByRole('button', { name: 'Paste ID from clipboard' }));
    await settle();
    expect(toasts.toasts.map((t) => [t.kind, t.message])).toEqual([['error', "That's not a valid Author ID."]]);
    expect(dialogs.current).toBeNull();
  });

  it('asks before replacing the id with a pasted one, and forgets it on Cancel', async () => {
    clipboardHolds(' 0011 2233 4455 6677 8899 AABB CCDD EEFF ');
    const setSecret = vi.spyOn(authorIdentity, 'setSecret').mockResolvedValue(true);
    await openDialog();
    await fireEvent.click(screen.getByRole('button', { name: /Advanced/ }));
    await fireEvent.click(screen.getByRole('button', { name: 'Paste ID from clipboard' }));
    await settle();
    expect(dialogs.current?.title).toBe('Replace your Author ID?');
    dialogs.resolveCurrent(false);
    await settle();
    expect(setSecret).not.toHaveBeenCalled();

    await fireEvent.click(screen.getByRole('button', { name: 'Paste ID from clipboard' }));
    await settle();
    dialogs.resolveCurrent(true);
    await settle();
    expect(setSecret).toHaveBeenCalledWith('00112233445566778899aabbccddeeff');
  });

  it('says plainly when the id lasts for this session only', async () => {
    await openDialog();
    const note = 'No keyring is available, so this Author ID lasts for this session only.';
    expect(screen.queryByText(note)).toBeNull();
    authorIdentity.sessionOnly = true;
    await settle();
    expect(screen.getByText(note)).toBeTruthy();
    authorIdentity.sessionOnly = false;
  });

  it('shows the id masked, one bullet per character, and its text menu never copies the mask', async () => {
    authorIdentity.secret = '0123456789abcdef0123456789abcdef';
    await openDialog();
    const id = screen.getByLabelText('Author ID') as HTMLInputElement;
    expect(id.value).toBe('•'.repeat(32));
    const rows = textInputMenuItems(id);
    expect(rows.filter((row) => !row.disabled).map((row) => row.label)).toEqual(['Select All']);
    authorIdentity.secret = null;
  });
});
