// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { rovingOptions } from './rovingOptions';

function list(count: number, selected: number | null) {
  const ul = document.createElement('ul');
  ul.setAttribute('role', 'listbox');
  for (let i = 0; i < count; i++) {
    const li = document.createElement('li');
    li.setAttribute('role', 'option');
    li.setAttribute('aria-selected', String(i === selected));
    li.textContent = `Row ${i}`;
    ul.append(li);
  }
  document.body.append(ul);
  const action = rovingOptions(ul);
  const rows = () => [...ul.querySelectorAll<HTMLElement>('[role=option]')];
  const stops = () => rows().filter((r) => r.tabIndex === 0).map((r) => r.textContent);
  return { ul, action, rows, stops };
}

const key = (target: HTMLElement, init: KeyboardEventInit) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));

afterEach(() => document.body.replaceChildren());

describe('one Tab stop', () => {
  test.each([
    ['the selected row', 2, ['Row 2']],
    ['the first row when none is selected', null, ['Row 0']]
  ])('is %s', (_, selected, expected) => {
    expect(list(4, selected).stops()).toEqual(expected);
  });

  test('follows the selection and the rows as they change', async () => {
    const { ul, rows, stops } = list(3, null);
    rows()[1].setAttribute('aria-selected', 'true');
    await Promise.resolve();
    expect(stops()).toEqual(['Row 1']);
    const added = document.createElement('li');
    added.setAttribute('role', 'option');
    added.textContent = 'Row 3';
    ul.append(added);
    await Promise.resolve();
    expect(rows().map((r) => r.tabIndex)).toEqual([-1, 0, -1, -1]);
  });

  test('is the row last focused when none is selected', () => {
    const { rows, stops } = list(4, null);
    rows()[2].focus();
    expect(stops()).toEqual(['Row 2']);
  });
});

describe('keys on a focused row', () => {
  test.each([
    ['Down', 'ArrowDown', 1, 2],
    ['Up', 'ArrowUp', 1, 0],
    ['Up on the first row', 'ArrowUp', 0, 0],
    ['End', 'End', 0, 4],
    ['Home', 'Home', 3, 0]
  ])('%s moves the focus', (_, name, from, to) => {
    const { rows } = list(5, null);
    rows()[from].focus();
    key(rows()[from], { key: name });
    expect(document.activeElement).toBe(rows()[to]);
  });

  test('Enter and Space choose the row as a click does; Shift+F10 opens its menu', () => {
    const { rows } = list(3, null);
    const clicked = vi.fn();
    const menus = vi.fn((e: Event) => e.preventDefault());
    rows()[1].addEventListener('click', clicked);
    rows()[1].addEventListener('contextmenu', menus);
    key(rows()[1], { key: 'Enter' });
    key(rows()[1], { key: ' ' });
    expect(clicked).toHaveBeenCalledTimes(2);
    const shiftF10 = !key(rows()[1], { key: 'F10', shiftKey: true });
    expect(menus).toHaveBeenCalledTimes(1);
    expect(shiftF10).toBe(true);
  });

  test('leaves the keys of anything inside a row, and stops listening when removed', () => {
    const { rows, action } = list(3, null);
    const inner = document.createElement('button');
    rows()[0].append(inner);
    inner.focus();
    key(inner, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(inner);
    action.destroy();
    rows()[0].focus();
    key(rows()[0], { key: 'ArrowDown' });
    expect(document.activeElement).toBe(rows()[0]);
  });
});
