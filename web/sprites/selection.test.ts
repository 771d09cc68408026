import { expect, test } from 'vitest';
import { clickSelection, type SpriteSelection } from './selection';

const sel = (ids: number[], anchor: number | null): SpriteSelection => ({ ids: new Set(ids), anchor });
const plain = { shift: false, ctrl: false };
const shift = { shift: true, ctrl: false };
const ctrl = { shift: false, ctrl: true };

test.each([
  ['a plain click selects one', sel([], null), 5, plain, [5], 5],
  ['clicking the only selected cell deselects it', sel([5], 5), 5, plain, [], null],
  ['a plain click inside a larger selection narrows it', sel([4, 5, 6], 4), 5, plain, [5], 5],
  ['shift without an anchor acts as a plain click', sel([], null), 7, shift, [7], 7],
  ['shift spans from the anchor, which stays', sel([9], 9), 6, shift, [6, 7, 8, 9], 9],
  ['ctrl adds and moves the anchor', sel([2], 2), 8, ctrl, [2, 8], 8],
  ['ctrl on the anchor moves it to the highest remaining id', sel([2, 8, 5], 5), 5, ctrl, [2, 8], 8],
  ['ctrl on another id keeps the anchor', sel([2, 8, 5], 5), 8, ctrl, [2, 5], 5],
  ['ctrl on the last one empties the selection', sel([3], 3), 3, ctrl, [], null]
])('%s', (_name, before, id, keys, ids, anchor) => {
  const after = clickSelection(before, id, keys);
  expect([...after.ids].sort((a, b) => a - b)).toEqual(ids);
  expect(after.anchor).toBe(anchor);
});
