// Names and author lists that an imported record brings with it.

import { cutToLength, nameMaxLength } from '../document';
import type { PublicAuthorId } from '../document';

/**
 * Hands out names that no record of a list has yet, each taken as it is handed out: the name
 * itself when it is free, as it came (loaded names are not held to the input limit); else the
 * first free "{name} (new)", "{name} (new 2)", …, the name cut between whole characters so that
 * the whole stays within the limit.
 */
export class NameBook {
  readonly #taken: Set<string>;
  /**
   * Where the search for a free number goes on, per cut name and width of the number: every number
   * before it was found taken, and names are only ever added, so the search never starts over and
   * n records of one name cost n tries, not n²/2.
   */
  readonly #next = new Map<string, number>();
  /** Per name, the lowest number of the first width whose numbers are not all taken yet. */
  readonly #firstFree = new Map<string, number>();

  /** `taken`: the names the list has; the book adds every name it hands out. */
  constructor(taken: Set<string>) {
    this.#taken = taken;
  }

  take(name: string): string {
    const free = this.#taken.has(name) ? this.#suffixed(name) : name;
    this.#taken.add(free);
    return free;
  }

  #suffixed(name: string): string {
    // Numbers of one width share one suffix width, so one cut of the name: 1 (" (new)"), 2-9, 10-99, …
    for (let low = this.#firstFree.get(name) ?? 1; ; low = widest(low) + 1) {
      const high = widest(low);
      const stem = cutToLength(name, nameMaxLength - suffix(low).length).trimEnd();
      const key = `${low} ${stem}`;
      for (let n = this.#next.get(key) ?? low; n <= high; n++) {
        const candidate = stem + suffix(n);
        if (this.#taken.has(candidate)) continue;
        this.#next.set(key, n + 1);
        this.#firstFree.set(name, low);
        return candidate;
      }
      this.#next.set(key, high + 1);
    }
  }
}

/** The highest number of the same suffix width as `low`: 1 (" (new)"), then 9, 99, 999, … */
function widest(low: number): number {
  return low === 1 ? 1 : 10 ** String(low).length - 1;
}

function suffix(n: number): string {
  return n === 1 ? ' (new)' : ` (new ${n})`;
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
    const kept = cutToLength(name.trim(), 64);
    if (kept !== '') entries.push([id, kept]);
    if (entries.length === 256) break;
  }
  return Object.fromEntries(entries);
}
