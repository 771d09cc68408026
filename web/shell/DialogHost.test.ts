import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import DialogHost from './DialogHost.svelte';
import { dialogs } from './dialogs.svelte';

afterEach(() => {
  while (dialogs.current) dialogs.resolveCurrent(false);
  cleanup();
});

async function settle() {
  for (let i = 0; i < 3; i++) {
    await tick();
    await new Promise((r) => setTimeout(r, 0));
  }
}

describe('DialogHost', () => {
  it('shows queued prompts one after another and answers the one that was shown', async () => {
    render(DialogHost);
    const first = dialogs.confirm({ title: 'First', body: 'one', kind: 'warning' });
    const second = dialogs.ask({ title: 'Second', body: 'two', kind: 'info' });
    await settle();
    expect(screen.getByRole('dialog')).toHaveProperty('textContent', expect.stringContaining('First'));
    await fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    await settle();
    expect(await first).toBe(true);
    expect(screen.getByRole('dialog').textContent).toContain('Second');
    await fireEvent.click(screen.getByRole('button', { name: 'No' }));
    expect(await second).toBe(false);
  });

  it('Escape answers false; a notify shows one button even when given a cancel label', async () => {
    render(DialogHost);
    const asked = dialogs.ask({ title: 'Q', body: 'q', kind: 'warning' });
    const told = dialogs.notify({ title: 'N', body: 'n', kind: 'error', cancelLabel: 'Never' });
    await settle();
    await fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(await asked).toBe(false);
    await settle();
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['OK']);
    await fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Enter' });
    await told;
  });

  it('gives the focus to the panel and draws bold parts and file names as text', async () => {
    render(DialogHost);
    void dialogs.confirm({
      title: '<b>x</b>.nmbr',
      body: ['Delete ', { strong: '<img src=x onerror=alert(1)>' }, '?'],
      kind: 'error'
    });
    await settle();
    const panel = screen.getByRole('dialog');
    expect(document.activeElement).toBe(panel);
    expect(panel.querySelector('img, b')).toBeNull();
    expect(panel.querySelector('strong')?.textContent).toBe('<img src=x onerror=alert(1)>');
    await fireEvent.keyDown(screen.getByRole('button', { name: 'Cancel' }), { key: 'Enter' });
    expect(dialogs.current).not.toBeNull();
  });
});
