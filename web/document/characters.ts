// Texts are cut between whole characters as the user sees them (grapheme clusters), never leaving
// half a surrogate pair, part of a joined emoji or a letter without its accent. Lengths count
// UTF-16 code units, as the window's text fields count them against their limits, unless a rule
// counts code points.

import { creditMaxLength, nameMaxLength } from './limits';

const characters = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/** A text's length in code points. */
export function codePoints(text: string): number {
  let count = 0;
  for (const _ of text) count++;
  return count;
}

const codeUnits = (text: string) => text.length;

/** Each of these is one character, one code point and one code unit. */
const printableAscii = /^[\x20-\x7e]*$/;

/** The longest start of the text made of whole characters whose length, as `measure` counts it, is at most `max`. */
export function cutToLength(text: string, max: number, measure: (text: string) => number = codeUnits): string {
  // A text is never shorter in code units than in code points.
  if (text.length <= max) return text;
  if (printableAscii.test(text)) return text.slice(0, max);
  let length = 0;
  let end = 0;
  for (const { segment } of characters.segment(text)) {
    length += measure(segment);
    if (length > max) break;
    end += segment.length;
  }
  return text.slice(0, end);
}

/** Of what is typed or pasted beside `rest`, the start that keeps the whole text within `max`. */
export type TypingLimit = (typed: string, rest: string) => string;

/** The limit of a field whose text holds at most `max`, as `measure` counts, cut between whole characters. */
export function typingLimit(max: number, measure: (text: string) => number = codeUnits): TypingLimit {
  return (typed, rest) => cutToLength(typed, Math.max(0, max - measure(rest)), measure);
}

/** A monster's, egg's or background's name as typed. */
export const nameTyping = typingLimit(nameMaxLength);
/** A credit as typed, counted in code points as the stored credit is. */
export const creditTyping = typingLimit(creditMaxLength, codePoints);
