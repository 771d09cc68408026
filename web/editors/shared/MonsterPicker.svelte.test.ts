import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { projectStore } from '../../document';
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
