import { expect, test } from 'vitest';
import { idAfterMove, selectionAfterDelete } from './idAfterMove';

test.each([
  // place, from, to, after
  [3, 3, 0, 0],
  [0, 3, 0, 1],
  [2, 3, 0, 3],
  [4, 3, 0, 4],
  [0, 0, 2, 2],
  [1, 0, 2, 0],
  [2, 0, 2, 1],
  [3, 0, 2, 3],
  [1, 1, 2, 2],
  [2, 1, 2, 1]
])('the record at %i, when %i moves to %i, stands at %i', (place, from, to, after) => {
  expect(idAfterMove(place, from, to)).toBe(after);
});

test.each([
  [null, 0, null],
  [2, 2, null],
  [3, 0, 2],
  [1, 4, 1]
])('selected %j, deleted %i: selected %j', (selected, deleted, after) => {
  expect(selectionAfterDelete(selected, deleted)).toBe(after);
});
