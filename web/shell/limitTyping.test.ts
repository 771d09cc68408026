import { describe, expect, test } from 'vitest';
import { fitEdit } from './limitTyping';

/** At most five characters in the field: the typed text keeps what the rest leaves room for. */
const fiveAtMost = (typed: string, rest: string) => typed.slice(0, Math.max(0, 5 - rest.length));

describe('an edit past the limit keeps the text around it and cuts what came in', () => {
  test.each([
    ['typed at the end', { value: 'abc', start: 3, end: 3 }, 'abcXYZ', { value: 'abcXY', caret: 5 }],
    ['pasted in the middle', { value: 'abcd', start: 2, end: 2 }, 'abXYZcd', { value: 'abXcd', caret: 3 }],
    ['in place of a selection', { value: 'abcd', start: 1, end: 3 }, 'aXYZWd', { value: 'aXYZd', caret: 4 }],
    ['beside a text already past the limit', { value: 'abcdef', start: 6, end: 6 }, 'abcdefX', { value: 'abcdef', caret: 6 }],
    ['of another shape: the start of the whole text', { value: 'abc', start: 0, end: 0 }, 'XYZWVU', { value: 'XYZWV', caret: 5 }],
    ['within the limit', { value: 'ab', start: 1, end: 1 }, 'aXYb', null]
  ])('%s', (_, before, now, fitted) => {
    expect(fitEdit(before, now, fiveAtMost)).toEqual(fitted);
  });
});
