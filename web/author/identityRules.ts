import { codePoints, cutToLength, typingLimit } from '../document';

export const authorNameMaxLength = 64;

const SECRET_PATTERN = /^[0-9a-f]{32}$/;

/** A private author id: 32 characters "0"-"9", "a"-"f". */
export function isAuthorSecret(value: unknown): value is string {
  return typeof value === 'string' && SECRET_PATTERN.test(value);
}

/** An id as typed or pasted: white space anywhere is dropped and letters lowercased. */
export function normalizeSecret(text: string): string {
  return text.replace(/\s+/g, '').toLowerCase();
}

/** The name as stored: trimmed, at most 64 code points, cut between whole characters. */
export function cleanAuthorName(text: string): string {
  return cutToLength(text.trim(), authorNameMaxLength, codePoints);
}

/** The name as typed, within the limit it is stored with. */
export const authorNameTyping = typingLimit(authorNameMaxLength, codePoints);

/** 16 random bytes as 32 lowercase hex characters. */
export function newAuthorSecret(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}
