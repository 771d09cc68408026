import { describe, expect, test } from 'vitest';
import { codePoints, cutToLength, creditText } from '.';

const family = '👨‍👩‍👧'; // five code points, eight code units, one character

describe('cutting texts between whole characters', () => {
  test.each([
    ['a short text', 'Tovi', 4, 'Tovi'],
    ['a surrogate pair', 'ab😀', 3, 'ab'],
    ['a joined emoji', `ab${family}`, 9, 'ab'],
    ['a whole joined emoji', `ab${family}c`, 10, `ab${family}`],
    ['a letter and its accent', 'abe\u0301', 3, 'ab'],
    ['a flag (two regional indicators)', 'a🇫🇷', 4, 'a'],
    ['a text that starts with a long character', `${family}ab`, 7, '']
  ])('in code units: %s', (_, text, max, cut) => {
    expect(cutToLength(text, max)).toBe(cut);
  });

  test.each([
    ['surrogate pairs count once', '😀'.repeat(65), 64, '😀'.repeat(64)],
    ['a joined emoji stays whole', `${'x'.repeat(60)}${family}`, 64, 'x'.repeat(60)],
    ['an accent stays on its letter', `${'x'.repeat(63)}e\u0301`, 64, 'x'.repeat(63)]
  ])('in code points: %s', (_, text, max, cut) => {
    expect(cutToLength(text, max, codePoints)).toBe(cut);
  });

  test('a credit keeps 64 code points of whole characters', () => {
    expect(creditText(`  ${'y'.repeat(62)}${family} `)).toBe('y'.repeat(62));
  });
});
