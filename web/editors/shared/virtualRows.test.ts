import { expect, test } from 'vitest';
import { centredOffset, estimatedRowHeight, overscanPixels, revealedOffset, rowOffsets, rowsPerPage, visibleRange } from './virtualRows';

const ids = Array.from({ length: 1000 }, (_, i) => i);

test('offsets use measured heights and the estimate for the rest', () => {
  expect(rowOffsets([4, 5, 6], new Map([[5, 80]]))).toEqual([0, estimatedRowHeight, estimatedRowHeight + 80, 2 * estimatedRowHeight + 80]);
});

test.each([
  // Rows of 46 pixels, a view of 600 and 300 pixels drawn beyond it on both sides.
  ['the top of a long list', 0, 0, 20],
  ['the middle', 23_000, 493, 520],
  ['past the end', 1_000_000, 999, 1000]
])('rows drawn at %s', (_name, scrollTop, first, end) => {
  expect(estimatedRowHeight).toBe(46);
  expect(overscanPixels).toBe(300);
  expect(visibleRange(rowOffsets(ids, new Map()), scrollTop, 600)).toEqual({ first, end });
});

test('an empty list draws nothing; a short one draws everything', () => {
  expect(visibleRange([0], 0, 600)).toEqual({ first: 0, end: 0 });
  expect(visibleRange(rowOffsets([0, 1, 2], new Map()), 0, 600)).toEqual({ first: 0, end: 3 });
});

test('centring a row clamps at the top', () => {
  const offsets = rowOffsets(ids, new Map());
  expect(centredOffset(offsets, 0, 600)).toBe(0);
  expect(centredOffset(offsets, 100, 600)).toBe(100 * estimatedRowHeight + estimatedRowHeight / 2 - 300);
});

test.each([
  // Rows of 50 pixels in a view of 200 pixels scrolled to 500: rows 10 to 13 are in view.
  ['a row in view keeps the scroll', 11, 500],
  ['a row above comes to the top', 4, 200],
  ['a row below comes to the bottom', 20, 850],
  ['a row cut at the bottom shows whole', 14, 550]
])('revealing a row: %s', (_name, index, scrollTop) => {
  const offsets = rowOffsets(ids, new Map(), 50);
  expect(revealedOffset(offsets, index, 500, 200)).toBe(scrollTop);
  expect(rowsPerPage(offsets, 200)).toBe(4);
});
