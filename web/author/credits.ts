import type { Credit } from '../document/schema';

/** The roster's own version keeps only digits and dots. */
export function sanitizeVersion(text: string): string {
  return text.replace(/[^0-9.]/g, '');
}

/** A credit belongs to the user when they added it, or when nobody is named as its author. */
export function isOwnCredit(credit: Credit, publicId: string | null): boolean {
  return credit.authorId === null || credit.authorId === publicId;
}

/** The tooltip of an author chip: the eggs that credit the author, or nothing. */
export function eggCreditTooltip(eggNames: readonly string[]): string | undefined {
  if (eggNames.length === 0) return undefined;
  return ['Credited for these eggs:', ...eggNames.map((name) => `• ${name}`)].join('\n');
}
