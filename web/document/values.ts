// Checks for values read from outside (project files, clips): anyone can write one, so a value
// is taken only once its type and range are known.

import type { ConditionOp } from './schema';

export type Payload = Record<string, unknown>;

export function isPlainObject(value: unknown): value is Payload {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** An own property only: inherited names never answer. */
export function ownValue(record: Payload, key: string): unknown {
  return Object.hasOwn(record, key) ? record[key] : undefined;
}

/** A whole number inside the bounds that are given; 2.5, NaN and the infinities never are. */
export function isWholeIn(value: unknown, min?: number, max?: number): value is number {
  return (
    typeof value === 'number' &&
    Number.isSafeInteger(value) &&
    (typeof min !== 'number' || value >= min) &&
    (typeof max !== 'number' || value <= max)
  );
}

/** A monster's colour as the colour editor writes it: "#" and six lowercase hexadecimal characters. */
export function isColorText(value: unknown): value is string {
  return typeof value === 'string' && /^#[0-9a-f]{6}$/.test(value);
}

export const conditionOps: readonly ConditionOp[] = ['=', '≠', '≥', '≤'];

/**
 * A value from outside as it may appear inside a sentence for the user. `String` would run an
 * object's own `toString`, which a crafted file can make anything but a function.
 */
export function shownValue(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || value === null) return String(value);
  return Array.isArray(value) ? 'a list' : typeof value === 'object' ? 'an object' : 'nothing';
}
