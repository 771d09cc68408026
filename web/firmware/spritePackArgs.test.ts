import { describe, expect, it } from 'vitest';
import type { SpritePack } from '../document';
import { spritePackArgs } from './spritePackArgs';

const pack = (over: Partial<Record<keyof SpritePack, unknown>>) =>
  ({ base: '0x80000', sizeTable: '0x7C000', count: 613, ...over }) as SpritePack;

const BASE = "The firmware profile's sprite offset table position is not a whole number from 0 to 4294967295.";
const SIZES = "The firmware profile's sprite size table position is not a whole number from 0 to 4294967295.";
const COUNT = "The firmware profile's sprite count is not a whole number from 1 to 65536.";

describe('firmware import arguments from the profile', () => {
  it.each([
    ['the built-in profile', pack({}), { base: 0x80000, sizeTable: 0x7c000, count: 613 }],
    ['decimal texts and the extremes', pack({ base: '0', sizeTable: '4294967295', count: 65536 }), { base: 0, sizeTable: 0xffffffff, count: 65536 }],
    ['numbers stored by an older version', pack({ base: 524288, sizeTable: 0 }), { base: 524288, sizeTable: 0, count: 613 }]
  ])('%s', (_, p, args) => {
    expect(spritePackArgs(p)).toEqual(args);
  });

  it.each([
    ['an unreadable base', pack({ base: 'zz' }), BASE],
    ['a negative base', pack({ base: '-16' }), BASE],
    ['a base beyond 32 bits', pack({ base: '0x100000000' }), BASE],
    ['a fractional base', pack({ base: 1.5 }), BASE],
    ['an empty size table', pack({ sizeTable: '' }), SIZES],
    ['a size table beyond 32 bits', pack({ sizeTable: '4294967296' }), SIZES],
    ['a count of 0', pack({ count: 0 }), COUNT],
    ['a count above the id range', pack({ count: 65537 }), COUNT],
    ['a fractional count', pack({ count: 612.5 }), COUNT],
    ['a count stored as text', pack({ count: '613' }), COUNT],
    ['a missing count', pack({ count: undefined }), COUNT]
  ])('%s is refused', (_, p, error) => {
    expect(spritePackArgs(p)).toEqual({ error });
  });
});
