import type { Credit } from '../document/schema';
import { creditMaxLength } from '../document/limits';

/** The roster's own version keeps only digits and dots. */
export function sanitizeVersion(text: string): string {
  return text.replace(/[^0-9.]/g, '');
}

/**
 * Appends a credit typed by the user (trimmed, cut to 64 characters) unless it is empty or the
 * same text is already credited; true when one was added.
 */
export function addCredit(credits: Credit[], text: string, authorId: string | null): boolean {
  const cleaned = Array.from(text.trim()).slice(0, creditMaxLength).join('');
  if (cleaned === '' || credits.some((credit) => credit.text === cleaned)) return false;
  credits.push({ text: cleaned, authorId });
  return true;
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
