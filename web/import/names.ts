// Names and author lists that an imported record brings with it.

import { nameMaxLength } from '../document';
import type { PublicAuthorId } from '../document';

/**
 * The name itself when it is free, as it came (loaded names are not held to the input limit);
 * else the first free "{name} (new)", "{name} (new 2)", …, the name cut so that the whole stays
 * within the limit. The cut falls between characters, never inside a surrogate pair.
 */
export function uniqueName(name: string, taken: ReadonlySet<string>): string {
  if (!taken.has(name)) return name;
  for (let n = 1; ; n++) {
    const suffix = n === 1 ? ' (new)' : ` (new ${n})`;
    const candidate = cutToLength(name, nameMaxLength - suffix.length).trimEnd() + suffix;
    if (!taken.has(candidate)) return candidate;
  }
}

/** The longest start of the text, in whole characters, whose length in code units is at most `max`. */
function cutToLength(text: string, max: number): string {
  if (text.length <= max) return text;
  let end = Math.max(0, max);
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return text.slice(0, end);
}

const publicId = /^[0-9a-f]{64}$/;

export function isPublicAuthorId(value: unknown): value is PublicAuthorId {
  return typeof value === 'string' && publicId.test(value);
}

export function sanitizeAuthorIds(value: unknown): PublicAuthorId[] {
  if (!Array.isArray(value)) return [];
  const ids: PublicAuthorId[] = [];
  for (const entry of value) {
    if (isPublicAuthorId(entry) && !ids.includes(entry)) ids.push(entry);
    if (ids.length === 32) break;
  }
  return ids;
}

export function sanitizeAuthorNames(value: unknown, referenced: ReadonlySet<string>): Record<PublicAuthorId, string> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const entries: [string, string][] = [];
  for (const [id, name] of Object.entries(value as Record<string, unknown>)) {
    if (!referenced.has(id) || !isPublicAuthorId(id) || typeof name !== 'string') continue;
    const kept = name.trim().slice(0, 64);
    if (kept !== '') entries.push([id, kept]);
    if (entries.length === 256) break;
  }
  return Object.fromEntries(entries);
}
