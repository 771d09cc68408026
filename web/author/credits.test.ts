import { describe, expect, it } from 'vitest';
import type { Credit } from '../document/schema';
import { addCredit, eggCreditTooltip, isOwnCredit, sanitizeVersion } from './credits';

const ME = 'a'.repeat(64);
const OTHER = 'b'.repeat(64);

describe('credits', () => {
  it('adds a trimmed credit once', () => {
    const credits: Credit[] = [];
    expect(addCredit(credits, '  Sprites by Jo ', ME)).toBe(true);
    expect(addCredit(credits, 'Sprites by Jo', null)).toBe(false);
    expect(credits).toEqual([{ text: 'Sprites by Jo', authorId: ME }]);
  });

  it.each([['', ''], ['blanks only', ' \t  ']])('adds nothing for %s', (_, text) => {
    const credits: Credit[] = [];
    expect(addCredit(credits, text, ME)).toBe(false);
    expect(credits).toEqual([]);
  });

  it('cuts a pasted 80-character text to 64', () => {
    const credits: Credit[] = [];
    addCredit(credits, 'x'.repeat(80), null);
    expect(credits[0]).toEqual({ text: 'x'.repeat(64), authorId: null });
  });

  it.each([
    [ME, ME, true],
    [null, ME, true],
    [null, null, true],
    [OTHER, ME, false],
    [OTHER, null, false]
  ])('a credit by %s is removable by %s: %s', (authorId, publicId, own) => {
    expect(isOwnCredit({ text: 't', authorId }, publicId)).toBe(own);
  });

  it.each([
    ['1.0', '1.0'],
    ['v2.1-beta', '2.1'],
    ['１2 3', '23']
  ])('version %j keeps %j', (text, kept) => {
    expect(sanitizeVersion(text)).toBe(kept);
  });

  it('lists the eggs of an author in the chip tooltip', () => {
    expect(eggCreditTooltip(['Sun', 'Untitled'])).toBe('Credited for these eggs:\n• Sun\n• Untitled');
    expect(eggCreditTooltip([])).toBeUndefined();
  });
});
