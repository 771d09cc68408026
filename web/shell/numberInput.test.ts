import { describe, expect, it } from 'vitest';
import { readTypedNumber } from './numberInput';

const defaults = { min: 0, max: 65535, nullable: false };

describe('typed number', () => {
  it.each([
    ['70000', defaults, 65535, '65535'],
    ['', defaults, 0, ''],
    ['', { ...defaults, nullable: true }, null, ''],
    ['-3', defaults, 0, '-3'],
    ['007', defaults, 7, '7'],
    ['3.9', defaults, 3, '3'],
    ['12abc', defaults, 12, '12'],
    ['1e3', defaults, 1, '1'],
    ['abc', defaults, 0, ''],
    ['99999999999999999999', defaults, 65535, '65535'],
    // On the way to "10" in a field of 3 to 12: the "1" must stay typeable.
    ['1', { min: 3, max: 12, nullable: false }, 3, '1'],
    ['10', { min: 3, max: 12, nullable: false }, 10, '10'],
    ['13', { min: 3, max: 12, nullable: false }, 12, '12'],
    ['1', { min: 3, max: 12, nullable: true }, 3, '1'],
    ['', { min: 3, max: 12, nullable: false }, 3, '']
  ])('%j in %o gives value %j and text %j', (text, bounds, value, shown) => {
    expect(readTypedNumber(text, bounds)).toEqual({ value, text: shown });
  });
});
