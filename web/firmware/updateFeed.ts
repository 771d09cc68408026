import { appVersion } from '../shell/appInfo';
import { compareSemver } from './semver';

/** The feed document, and the pending update it offers. */
export interface UpdateInfo {
  version: string;
  /** Always starts "https://". */
  url: string;
  /** Kept but not shown. */
  notes?: string;
}

export type UpdateCheckResult = { status: 'update'; info: UpdateInfo } | { status: 'current' } | { status: 'error' };

export const FEED_TIMEOUT_MS = 5000;

const ERROR: UpdateCheckResult = { status: 'error' };

/**
 * Judges a feed body against the running version. The download address must be HTTPS: the
 * banner hands it to the system browser, and a plain-HTTP page could be swapped on the way.
 */
export function readFeedBody(body: unknown, runningVersion = appVersion): UpdateCheckResult {
  if (typeof body !== 'object' || body === null) return ERROR;
  const { version, url, notes } = body as Record<string, unknown>;
  if (typeof version !== 'string' || typeof url !== 'string' || !url.startsWith('https://')) return ERROR;
  if (compareSemver(version, runningVersion) <= 0) return { status: 'current' };
  const info: UpdateInfo = { version, url };
  if (typeof notes === 'string') info.notes = notes;
  return { status: 'update', info };
}

/** Reads the feed, bypassing every cache; never fails, and gives up after FEED_TIMEOUT_MS. */
export async function fetchUpdateInfo(address: string, fetchFeed: typeof fetch = fetch): Promise<UpdateCheckResult> {
  const abort = new AbortController();
  // The time-out covers the body too: a server may send its headers and then stall.
  const timer = setTimeout(() => abort.abort(), FEED_TIMEOUT_MS);
  try {
    const response = await fetchFeed(address, { cache: 'no-store', signal: abort.signal });
    if (response.status < 200 || response.status > 299) return ERROR;
    return readFeedBody(await response.json());
  } catch {
    return ERROR;
  } finally {
    clearTimeout(timer);
  }
}
