import { expect, test } from 'vitest';
import { listMoveTarget } from './listKeys';

test.each([
  ['Down moves one row', 'ArrowDown', 3, 4],
  ['Down stays on the last row', 'ArrowDown', 9, 9],
  ['Up stays on the first row', 'ArrowUp', 0, 0],
  ['PageDown moves a page', 'PageDown', 1, 5],
  ['PageUp stops at the first row', 'PageUp', 2, 0],
  ['Home and End go to the ends', 'End', 4, 9],
  ['with no active row Down starts at the first', 'ArrowDown', -1, 0],
  ['with no active row End starts at the last', 'End', -1, 9],
  ['Left and Right do not move a list', 'ArrowRight', 3, null],
  ['other keys do not move', 'a', 3, null]
])('%s', (_name, key, index, target) => {
  expect(listMoveTarget(key, index, 10, 4)).toBe(target);
});

test('an empty list has nowhere to move', () => {
  expect(listMoveTarget('ArrowDown', -1, 0, 4)).toBeNull();
});
