import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, projectStore } from '../document';
import { dialogs } from '../shell/dialogs.svelte';
import { uiState } from '../shell/uiState.svelte';
import { authorIdentity } from './authorIdentity.svelte';
import OverviewTab from './OverviewTab.svelte';
import { stubResizeObserver } from '../shell/fixtures/resizeObserver';

const ME = 'a'.repeat(64);
const OTHER = 'b'.repeat(64);

async function settle() {
  for (let i = 0; i < 3; i++) {
    await tick();
    await new Promise((r) => setTimeout(r, 0));
  }
}

const chips = (label: string) =>
  within(screen.getByRole('list', { name: label }))
    .queryAllByRole('listitem')
    .map((chip) => chip.textContent?.trim());

// The chip rows only measure with a ResizeObserver.
beforeAll(stubResizeObserver);

beforeEach(() => {
  const doc = createProject();
  const meta = doc.meta;
  meta.editors.push(ME, OTHER);
  meta.authorNames[ME] = 'Ana';
  meta.authorNames[OTHER] = 'Bo';
  meta.credits.push({ text: 'Mine', authorId: ME }, { text: 'Theirs', authorId: OTHER }, { text: 'Anyone', authorId: null });
  projectStore.load(doc, '/rosters/spring.nmbr');
  authorIdentity.publicId = ME;
  uiState.reset();
});

afterEach(() => {
  while (dialogs.current) dialogs.resolveCurrent(false);
  authorIdentity.publicId = null;
  cleanup();
  vi.restoreAllMocks();
});

describe('OverviewTab', () => {
  it('keeps only digits and dots in the version, one undo step per burst of typing', async () => {
    // A burst has no pause in it: the clock stands still, however slowly a loaded machine renders.
    vi.spyOn(performance, 'now').mockReturnValue(performance.now());
    render(OverviewTab);
    const version = screen.getByLabelText('Version') as HTMLInputElement;
    await fireEvent.input(version, { target: { value: '2.1-beta' } });
    await fireEvent.input(version, { target: { value: '2.1-beta3' } });
    expect(version.value).toBe('2.13');
    expect(projectStore.data.meta.version).toBe('2.13');
    projectStore.undo();
    expect(projectStore.data.meta.version).toBe('1.0');
  });

  it('shows the text of the credit prompt as written, not the layout of its source', async () => {
    render(OverviewTab);
    await fireEvent.click(screen.getByRole('button', { name: 'Add a credit' }));
    await settle();
    // The body keeps its white space, so it must hold the sentence and nothing else.
    const dialog = screen.getByRole('dialog');
    const body = document.getElementById(dialog.getAttribute('aria-describedby')!)!;
    expect(body.textContent).toBe(
      "These are additional credits beyond the standard author credit. Use it to credit sprite artists or other collaborators who didn't personally edit the roster in the app."
    );
  });

  it('adds a credit once, under the user, and nothing for blanks', async () => {
    render(OverviewTab);
    for (const text of ['  Sprites by Jo ', 'Sprites by Jo', '   ']) {
      await fireEvent.click(screen.getByRole('button', { name: 'Add a credit' }));
      await settle();
      await fireEvent.input(screen.getByPlaceholderText('Credit'), { target: { value: text } });
      await fireEvent.click(screen.getByRole('button', { name: 'Add' }));
      await settle();
    }
    expect(chips('Additional credits')).toEqual(['Mine', 'Theirs', 'Anyone', 'Sprites by Jo']);
    expect(projectStore.data.meta.credits.at(-1)).toEqual({ text: 'Sprites by Jo', authorId: ME });
  });

  it('lets the user remove their own credits and those without author, not those of others', async () => {
    render(OverviewTab);
    const credit = (text: string) =>
      within(screen.getByRole('list', { name: 'Additional credits' })).getByText(text);

    await fireEvent.contextMenu(credit('Theirs'));
    expect(screen.queryByRole('menu')).toBeNull();

    for (const text of ['Anyone', 'Mine']) {
      await fireEvent.contextMenu(credit(text));
      await fireEvent.click(screen.getByRole('menuitem', { name: 'Remove credit' }));
      await settle();
    }
    expect(chips('Additional credits')).toEqual(['Theirs']);
    expect(projectStore.dirty).toBe(true);
  });

  it('reaches every chip by keyboard; Delete and the menu key act on the own ones only', async () => {
    render(OverviewTab);
    const chip = (text: string) => screen.getByRole('button', { name: text });
    for (const text of ['Ana', 'Bo', 'Mine', 'Theirs', 'Anyone']) expect(chip(text).tabIndex).toBe(0);

    await fireEvent.keyDown(chip('Theirs'), { key: 'Delete' });
    await fireEvent.keyDown(chip('Anyone'), { key: 'Delete' });
    await settle();
    expect(chips('Additional credits')).toEqual(['Mine', 'Theirs']);

    await fireEvent.keyDown(chip('Bo'), { key: 'ContextMenu' });
    expect(screen.queryByRole('menu')).toBeNull();
    chip('Ana').focus();
    await fireEvent.keyDown(chip('Ana'), { key: 'ContextMenu' });
    await settle();
    const row = screen.getByRole('menuitem', { name: 'Remove credit' });
    expect(document.activeElement).toBe(row);
    await fireEvent.keyDown(row, { key: 'Escape' });
    await settle();
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(chip('Ana'));
  });

  it('fades a chip row out at each edge that has more chips beyond it', async () => {
    render(OverviewTab);
    const row = screen.getByRole('list', { name: 'Additional credits' });
    // jsdom lays nothing out: give the row the sizes of one that holds twice what it shows.
    let scrollLeft = 0;
    Object.defineProperties(row, {
      scrollWidth: { configurable: true, get: () => 400 },
      clientWidth: { configurable: true, get: () => 200 },
      scrollLeft: { configurable: true, get: () => scrollLeft }
    });
    const cues = () => ['more-before', 'more-after'].filter((name) => row.classList.contains(name));
    for (const [at, expected] of [
      [0, ['more-after']],
      [100, ['more-before', 'more-after']],
      [200, ['more-before']]
    ] as const) {
      scrollLeft = at;
      await fireEvent.scroll(row);
      await settle();
      expect(cues()).toEqual(expected);
    }
  });

  it('removes the own author credit only after the confirmation', async () => {
    render(OverviewTab);
    expect(chips('Authors')).toEqual(['Ana', 'Bo']);
    await fireEvent.contextMenu(screen.getByText('Bo'));
    expect(screen.queryByRole('menu')).toBeNull();

    await fireEvent.contextMenu(screen.getByText('Ana'));
    await fireEvent.click(screen.getByRole('menuitem', { name: 'Remove credit' }));
    await settle();
    expect(dialogs.current?.title).toBe('Remove your own credit?');
    expect(dialogs.current?.confirmLabel).toBe('Remove');
    dialogs.resolveCurrent(true);
    await settle();
    expect(chips('Authors')).toEqual(['Bo']);
  });

  it('says so when nobody is credited yet', async () => {
    projectStore.reset('/rosters/empty.nmbr');
    render(OverviewTab);
    expect(screen.getByText('No authors yet. Save your changes to be credited.')).toBeTruthy();
    expect(screen.getByText('No additional credits.')).toBeTruthy();
  });

  it('leads from each figure to its tab and marks sprite memory over budget', async () => {
    // 612 empty base ids at 3 words and one sprite of 5,151,060 words: 131.25 % of the budget.
    projectStore.setSprites([{ id: 0, width: 1, height: 5_151_058 }]);
    render(OverviewTab);
    await fireEvent.click(screen.getByRole('button', { name: /^Quest stages/ }));
    expect(uiState.activeTab).toBe('Quest');
    const memory = screen.getByRole('button', { name: /^Sprite memory/ });
    expect(memory.textContent).toContain('131.3%');
    expect(memory.classList.contains('over')).toBe(true);
    expect((memory.querySelector('.fill') as HTMLElement).style.width).toBe('100%');
    await fireEvent.click(memory);
    expect(uiState.activeTab).toBe('Sprites');
  });
});
