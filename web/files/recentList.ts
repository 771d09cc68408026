import { fileStem } from '../shell/fileStem';

/** One project of the launch page's recent list. */
export interface RecentProject {
  path: string;
  name: string;
  /** ISO 8601 in UTC with milliseconds, e.g. "2026-03-01T09:30:00.000Z". */
  lastOpened: string;
}

export const RECENT_STORAGE_KEY = 'nimbrel-app:recent';
export const RECENT_LIMIT = 6;

/**
 * Reads the stored list tolerantly. Local storage may hold anything (an older build's value, a hand
 * edit), and one bad entry must not break the launch page, so entries that are not objects with a
 * non-empty text path are dropped, a missing name falls back to the file's stem, and a repeated path
 * keeps its first (newest) entry.
 */
export function parseRecentList(stored: string | null): RecentProject[] {
  if (stored === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  const items: RecentProject[] = [];
  for (const entry of value) {
    if (items.length === RECENT_LIMIT) break;
    if (typeof entry !== 'object' || entry === null) continue;
    const { path, name, lastOpened } = entry as Record<string, unknown>;
    if (typeof path !== 'string' || path === '') continue;
    if (items.some((item) => item.path === path)) continue;
    items.push({
      path,
      name: typeof name === 'string' && name !== '' ? name : fileStem(path),
      lastOpened: typeof lastOpened === 'string' ? lastOpened : ''
    });
  }
  return items;
}

/** The list with the project at the front (stamped now), any older entry of its path dropped. */
export function withRecent(
  items: readonly RecentProject[],
  path: string,
  name: string,
  now: Date = new Date()
): RecentProject[] {
  const entry: RecentProject = { path, name, lastOpened: now.toISOString() };
  return [entry, ...items.filter((item) => item.path !== path)].slice(0, RECENT_LIMIT);
}

export function withoutRecent(items: readonly RecentProject[], path: string): RecentProject[] {
  return items.filter((item) => item.path !== path);
}

/** The stored form: the records with their keys in the order path, name, lastOpened. */
export function serializeRecentList(items: readonly RecentProject[]): string {
  return JSON.stringify(items.map(({ path, name, lastOpened }) => ({ path, name, lastOpened })));
}
