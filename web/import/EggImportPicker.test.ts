import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createEgg, createProject } from '../document';
import EggImportPicker from './EggImportPicker.svelte';

afterEach(cleanup);
// jsdom lays nothing out and has no scrolling of its own.
beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => {};
});

function source(names: string[]) {
  const doc = createProject();
  doc.eggs = names.map((name, id) => createEgg(id, name));
  return doc;
}

async function openPicker(names: string[], limit: number) {
  const picker = render(EggImportPicker).component as { run: (doc: ReturnType<typeof createProject>, max: number) => Promise<number[] | null> };
  const answer = picker.run(source(names), limit);
  const list = await screen.findByRole('listbox', { name: 'Eggs' });
  list.focus();
  await fireEvent.focus(list);
  return { answer, list };
}

const activeName = (list: HTMLElement) => document.getElementById(list.getAttribute('aria-activedescendant') ?? '')?.querySelector('.import-name')?.textContent;
const press = (list: HTMLElement, key: string) => fireEvent.keyDown(list, { key });

describe('the egg import picker by keys', () => {
  it('is one Tab stop whose rows are named once, walked with the arrows and ticked with Space in ticking order', async () => {
    const { answer, list } = await openPicker(['Moss', 'Ember', 'Frost'], 16);
    const options = screen.getAllByRole('option');
    expect(options.map((o) => o.querySelector('input, button, [tabindex]'))).toEqual([null, null, null]);
    expect(list.tabIndex).toBe(0);
    expect(activeName(list)).toBe('Moss');

    for (const [key, name] of [['ArrowDown', 'Ember'], ['End', 'Frost'], ['ArrowUp', 'Ember'], ['Home', 'Moss']] as const) {
      await press(list, key);
      expect(activeName(list), key).toBe(name);
    }
    await press(list, 'End');
    await press(list, ' ');
    await press(list, 'Home');
    await press(list, ' ');
    await tick();
    expect(options.map((o) => o.getAttribute('aria-selected'))).toEqual(['true', 'false', 'true']);
    expect(screen.getByText('2 selected')).toBeTruthy();

    await press(list, 'Enter');
    expect(await answer).toEqual([2, 0]);
  });

  it('leaves a locked row unticked by Space and by a click, and lets a ticked one go', async () => {
    const { answer, list } = await openPicker(['Moss', 'Ember'], 1);
    await press(list, ' ');
    await press(list, 'ArrowDown');
    await press(list, ' ');
    const [moss, ember] = screen.getAllByRole('option');
    await fireEvent.click(ember);
    await tick();
    expect([moss.getAttribute('aria-selected'), ember.getAttribute('aria-selected'), ember.getAttribute('aria-disabled')]).toEqual(['true', 'false', 'true']);

    await fireEvent.click(moss);
    await tick();
    expect(moss.getAttribute('aria-selected')).toBe('false');
    await fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(await answer).toBeNull();
  });
});
