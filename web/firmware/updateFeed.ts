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
/** The feed is a few short texts; a longer answer is no feed, and reading it would block the page. */
export const FEED_MAX_BYTES = 16 * 1024;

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

/**
 * The body's text, or null when it passes FEED_MAX_BYTES or is no UTF-8. Rejects as soon as
 * `signal` aborts, whether or not the body's stream heeds it.
 */
async function readCappedText(response: Response, signal: AbortSignal): Promise<string | null> {
  const reader = response.body?.getReader();
  if (!reader) return '';
  const aborted = new Promise<never>((_, reject) => {
    if (signal.aborted) reject(signal.reason);
    signal.addEventListener('abort', () => reject(signal.reason), { once: true });
  });
  aborted.catch(() => {});
  const chunks: Uint8Array[] = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await Promise.race([reader.read(), aborted]);
      if (done) break;
      size += value.byteLength;
      if (size > FEED_MAX_BYTES) return null;
      chunks.push(value);
    }
  } finally {
    reader.cancel().catch(() => {});
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

/** Reads the feed, bypassing every cache; never fails, and gives up after FEED_TIMEOUT_MS. */
export async function fetchUpdateInfo(address: string, fetchFeed: typeof fetch = fetch): Promise<UpdateCheckResult> {
  const abort = new AbortController();
  // The time-out covers the body too: a server may send its headers and then stall, or send
  // far more than a feed, so the body is read in pieces up to a small cap.
  const timer = setTimeout(() => abort.abort(), FEED_TIMEOUT_MS);
  try {
    const response = await fetchFeed(address, { cache: 'no-store', signal: abort.signal });
    if (response.status < 200 || response.status > 299) return ERROR;
    const text = await readCappedText(response, abort.signal);
    if (text === null || abort.signal.aborted) return ERROR;
    return readFeedBody(JSON.parse(text));
  } catch {
    return ERROR;
  } finally {
    clearTimeout(timer);
  }
}
