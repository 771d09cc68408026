import { describe, expect, it } from 'vitest';
import { eggCreditTooltip, isOwnCredit, sanitizeVersion } from './credits';

const ME = 'a'.repeat(64);
const OTHER = 'b'.repeat(64);

describe('credits', () => {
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
