// Names and author lists that an imported record brings with it.

import { nameMaxLength } from '../document';
import type { PublicAuthorId } from '../document';

/** The name, or the first free "{name} (new)", "{name} (new 2)", …, cut so that it stays within the name limit. */
export function uniqueName(name: string, taken: ReadonlySet<string>): string {
  const fit = (base: string, suffix: string) => base.slice(0, Math.max(0, nameMaxLength - suffix.length)).trimEnd() + suffix;
  const own = fit(name, '');
  if (!taken.has(own)) return own;
  for (let n = 1; ; n++) {
    const candidate = fit(name, n === 1 ? ' (new)' : ` (new ${n})`);
    if (!taken.has(candidate)) return candidate;
  }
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
