import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { projectStore } from '../../document';
import { createMonster, createProject } from '../../document/factories';
import MonsterPicker from './MonsterPicker.svelte';
import { isHatchable } from './rosterFilters';

beforeEach(() => {
  projectStore.reset(null);
  projectStore.addMonster('Sprout');
  projectStore.addMonster('Brute');
  projectStore.setMonsterEnemyOnly(1, true);
});

afterEach(cleanup);

const selectButton = () => screen.getByRole('button', { name: /^Select #/ }) as HTMLButtonElement;
const rows = () => screen.queryAllByRole('option').map((row) => row.textContent?.replace(/\s+/g, ' ').trim());

describe('MonsterPicker', () => {
  test('nothing picked: "Select #—" is disabled and Enter does nothing; a click picks, Enter confirms', async () => {
    const onpick = vi.fn();
    render(MonsterPicker, { open: true, currentId: null, onpick });
    expect(selectButton().textContent).toBe('Select #—');
    expect(selectButton().disabled).toBe(true);
    await fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Enter' });
    expect(onpick).not.toHaveBeenCalled();
    await fireEvent.click(screen.getAllByRole('option')[1]);
    expect(screen.getByText('Selected: #1')).toBeTruthy();
    await fireEvent.keyDown(screen.getByPlaceholderText('Search monsters…'), { key: 'Enter' });
    expect(onpick).toHaveBeenCalledExactlyOnceWith(1);
  });

  test('a current id that the filter hides stays picked and is handed back unchanged', async () => {
    const onpick = vi.fn();
    render(MonsterPicker, { open: true, currentId: 1, filter: isHatchable, onpick });
    expect(rows()).toEqual(['Sprout #0 · Baby I']);
    expect(screen.getByText('Selected: #1')).toBeTruthy();
    await fireEvent.click(selectButton());
    expect(onpick).toHaveBeenCalledExactlyOnceWith(1);
  });

  test('"Clear" hands back null even with nothing picked; "Choose from graph" closes and calls its callback', async () => {
    const onpick = vi.fn();
    const onPickFromGraph = vi.fn();
    render(MonsterPicker, { open: true, currentId: null, allowClear: true, onpick, onPickFromGraph });
    await fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(onpick).toHaveBeenCalledExactlyOnceWith(null);
    cleanup();
    render(MonsterPicker, { open: true, currentId: null, onpick, onPickFromGraph });
    await fireEvent.click(screen.getByRole('button', { name: 'Choose from graph' }));
    expect(onPickFromGraph).toHaveBeenCalledOnce();
  });

  test('"Choose from graph" hands the focus on to the graph, where the pick goes on', async () => {
    const graph = document.createElement('button');
    graph.textContent = 'Graph';
    document.body.append(graph);
    try {
      render(MonsterPicker, { open: true, currentId: null, onpick: vi.fn(), onPickFromGraph: vi.fn(), graphFocus: () => graph });
      const choose = screen.getByRole('button', { name: 'Choose from graph' });
      choose.focus();
      await fireEvent.click(choose);
      await waitFor(() => expect(document.activeElement).toBe(graph));
    } finally {
      graph.remove();
    }
  });

  test('the list is one Tab stop whose keys move the pick; Down from the search reaches the matches; Enter chooses', async () => {
    for (const name of ['Sprite', 'Spark', 'Ember']) projectStore.addMonster(name);
    const onpick = vi.fn();
    render(MonsterPicker, { open: true, currentId: null, onpick });
    const list = screen.getByRole('listbox', { name: 'monster' });
    const search = screen.getByPlaceholderText('Search monsters…') as HTMLInputElement;
    expect(list.tabIndex).toBe(0);
    expect(screen.getAllByRole('option').every((row) => !row.hasAttribute('tabindex'))).toBe(true);
    const picked = () => screen.getByText(/^Selected: #|^No monster selected$/).textContent;
    const cases: [string, string][] = [
      ['ArrowDown', 'Selected: #0'],
      ['ArrowDown', 'Selected: #1'],
      ['End', 'Selected: #4'],
      ['ArrowDown', 'Selected: #4'],
      ['ArrowUp', 'Selected: #3'],
      ['Home', 'Selected: #0'],
      ['PageDown', 'Selected: #4']
    ];
    const seen = cases.map(([key]) => {
      fireEvent.keyDown(list, { key });
      flushSync();
      return [key, picked()];
    });
    expect(seen).toEqual(cases);
    expect(list.getAttribute('aria-activedescendant')).toBe(screen.getAllByRole('option')[4].id);

    search.value = 'sp';
    await fireEvent.input(search);
    await fireEvent.keyDown(search, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(list);
    expect(picked()).toBe('Selected: #0');
    await fireEvent.keyDown(list, { key: 'ArrowDown' });
    await fireEvent.keyDown(list, { key: 'Enter' });
    expect(onpick).toHaveBeenCalledExactlyOnceWith(2);
  });

  test('a long roster draws only the rows in view', () => {
    const doc = createProject();
    doc.monster = Array.from({ length: 1000 }, (_, id) => createMonster(id, `Monster ${id}`, '#888888', doc.statCatalog));
    projectStore.load(doc, null);
    render(MonsterPicker, { open: true, currentId: null, onpick: () => {} });
    const drawn = screen.getAllByRole('option').length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(100);
  });

  test('reopening after a search shows every monster again with the current one picked', async () => {
    const props = $state({ open: true, currentId: 0 as number | null, onpick: () => {} });
    render(MonsterPicker, props);
    const search = screen.getByPlaceholderText('Search monsters…') as HTMLInputElement;
    search.value = 'zzz';
    await fireEvent.input(search);
    expect(screen.getByText('No results.')).toBeTruthy();
    props.open = false;
    flushSync();
    props.open = true;
    flushSync();
    expect(rows()).toHaveLength(2);
    expect(screen.getByText('Selected: #0')).toBeTruthy();
  });
});
