import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { observeNoSizes } from './noLayout';
import RecordList from './RecordList.svelte';

beforeAll(observeNoSizes);

afterEach(cleanup);

const records = Array.from({ length: 6 }, (_, id) => ({ id, name: `Record ${id}` }));
const row = createRawSnippet((record: () => { id: number }) => ({ render: () => `<span>Record ${record().id}</span>` }));

function renderList(selectedId: number | null, props: Record<string, unknown> = {}) {
  const onselect = vi.fn();
  const onmove = vi.fn();
  render(RecordList, { label: 'Things', records, selectedId, onselect, onmove, row, emptyText: 'None.', lastId: 5, ...props });
  return { list: screen.getByRole('listbox', { name: 'Things' }), onselect, onmove };
}

describe('RecordList by keyboard', () => {
  test('one Tab stop: no row and no reorder button is tabbable', () => {
    const { list } = renderList(2);
    const tabbable = [...document.querySelectorAll<HTMLElement>('button, [tabindex]')].filter((el) => el.tabIndex >= 0);
    expect(tabbable).toEqual([list]);
    expect(list.getAttribute('aria-activedescendant')).toBe(screen.getByRole('option', { name: 'Record 2' }).id);
    // The reorder buttons are not inside any option.
    expect(screen.getAllByRole('option').some((option) => option.querySelector('button'))).toBe(false);
  });

  test.each([
    ['Down selects the next row', 2, 'ArrowDown', 3],
    ['Up selects the row before', 2, 'ArrowUp', 1],
    ['End selects the last row', 2, 'End', 5],
    ['Home selects the first row', 2, 'Home', 0],
    ['Down with nothing selected starts at the first row', null, 'ArrowDown', 0],
    ['Enter on the selected row toggles it', 2, 'Enter', 2]
  ])('%s', async (_name, selectedId, key, selected) => {
    const { list, onselect } = renderList(selectedId);
    await fireEvent.keyDown(list, { key });
    expect(onselect).toHaveBeenCalledExactlyOnceWith(selected);
  });

  test.each([
    ['Alt+Down moves the selected record down', 2, 'ArrowDown', [2, 'down']],
    ['Alt+Home moves it to the top', 2, 'Home', [2, 'top']],
    ['Alt+Up on the first record does nothing', 0, 'ArrowUp', null],
    ['Alt+End on the last record does nothing', 5, 'End', null],
    ['nothing selected: nothing moves', null, 'ArrowDown', null]
  ])('%s', async (_name, selectedId, key, move) => {
    const { list, onselect, onmove } = renderList(selectedId);
    await fireEvent.keyDown(list, { key, altKey: true });
    expect(onselect).not.toHaveBeenCalled();
    expect(onmove.mock.calls).toEqual(move === null ? [] : [move]);
  });

  test('a list with up and down only ignores Alt+Home and names only its own keys', async () => {
    const { list, onmove } = renderList(3, { directions: ['up', 'down'] });
    await fireEvent.keyDown(list, { key: 'Home', altKey: true });
    expect(onmove).not.toHaveBeenCalled();
    expect(document.getElementById(list.getAttribute('aria-describedby') ?? '')?.textContent).toBe('Alt+Up, Alt+Down move the selected record.');
  });
});
