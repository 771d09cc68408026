import { describe, expect, test } from 'vitest';
import { moveTarget, type GridMoveKey } from './gridKeys';
import { gridGeometry, rowsPerView, rowTop, scrollTopShowing } from './gridLayout';

describe('keyboard moves in a grid of 23 cells, 5 columns, 2 rows a page', () => {
  // Rows: 0–4, 5–9, 10–14, 15–19, 20–22 (the last row is partly filled).
  test.each<[string, GridMoveKey, number, number]>([
    ['Right moves one on', 'ArrowRight', 7, 8],
    ['Right runs on into the next row', 'ArrowRight', 4, 5],
    ['Right stops at the last cell', 'ArrowRight', 22, 22],
    ['Left runs back into the row above', 'ArrowLeft', 5, 4],
    ['Left stops at the first cell', 'ArrowLeft', 0, 0],
    ['Down keeps the column', 'ArrowDown', 7, 12],
    ['Down onto an empty column of the last row lands on the last cell', 'ArrowDown', 18, 22],
    ['Down in the last row stays', 'ArrowDown', 21, 21],
    ['Up keeps the column', 'ArrowUp', 12, 7],
    ['Up in the first row stays', 'ArrowUp', 3, 3],
    ['Home goes to the first cell', 'Home', 17, 0],
    ['End goes to the last cell', 'End', 3, 22],
    ['PageDown moves a page of rows', 'PageDown', 1, 11],
    ['PageDown stops in the last row, in the column when it can', 'PageDown', 11, 21],
    ['PageDown onto an empty column lands on the last cell', 'PageDown', 14, 22],
    ['PageUp moves a page of rows', 'PageUp', 21, 11],
    ['PageUp stops in the first row', 'PageUp', 8, 3]
  ])('%s', (_name, key, from, to) => {
    expect(moveTarget(key, from, 23, 5, 2)).toBe(to);
  });

  test('a single column moves by one for every key but the ends', () => {
    expect([moveTarget('ArrowDown', 3, 10, 1, 4), moveTarget('ArrowRight', 3, 10, 1, 4), moveTarget('PageDown', 3, 10, 1, 4)]).toEqual([4, 4, 7]);
  });

  test('a view shorter than one row still pages one row', () => {
    expect(moveTarget('PageDown', 2, 23, 5, 0)).toBe(7);
  });
});

describe('scrolling the focused cell into view', () => {
  const geometry = gridGeometry(65536, 1000, 48, true);
  const pitch = geometry.cellHeight + 4;
  const view = 600;
  const row = (index: number) => Math.floor(index / geometry.columns);

  test('a page is the whole rows that fit the view', () => {
    expect(rowsPerView(geometry, view)).toBe(Math.floor((view - 16 + 4) / pitch));
    expect(rowsPerView(geometry, 10)).toBe(1);
  });

  test('a cell already in view scrolls nothing', () => {
    const scrollTop = rowTop(geometry, 100);
    expect(scrollTopShowing(geometry, 101 * geometry.columns, scrollTop, view)).toBe(scrollTop);
  });

  test.each([
    ['below the view: its row comes up to the bottom edge', 1000, 900],
    ['above the view: its row comes down to the top edge', 300, 400]
  ])('%s', (_name, target, fromRow) => {
    const scrollTop = rowTop(geometry, fromRow);
    const index = target * geometry.columns;
    const next = scrollTopShowing(geometry, index, scrollTop, view);
    const top = rowTop(geometry, row(index));
    expect(top).toBeGreaterThanOrEqual(next);
    expect(top + geometry.cellHeight).toBeLessThanOrEqual(next + view);
    // The smallest scroll that shows it: one pixel less and the row is cut.
    const edge = target > fromRow ? top + geometry.cellHeight + 8 - view : top - 8;
    expect(next).toBe(edge);
  });

  test('the ends of the pool scroll to the ends of the grid', () => {
    expect(scrollTopShowing(geometry, 0, 5000, view)).toBe(0);
    expect(scrollTopShowing(geometry, 65535, 0, view)).toBe(geometry.totalHeight - view);
  });
});
