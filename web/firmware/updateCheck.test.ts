import { describe, expect, it, vi } from 'vitest';
import { DISMISSED_UPDATE_KEY, UpdateChecks, UpdateNotice, type UpdateCheckServices } from './updateCheck.svelte';
import type { UpdateCheckResult, UpdateInfo } from './updateFeed';

const v = (version: string): UpdateInfo => ({ version, url: `https://nimbrel.example.org/${version}` });
const update = (version: string): UpdateCheckResult => ({ status: 'update', info: v(version) });

function setUp(options: { answer?: UpdateCheckResult; stored?: Record<string, string>; pending?: UpdateInfo; desktop?: boolean }) {
  const local = new Map(Object.entries(options.stored ?? {}));
  const toasts: string[] = [];
  const opened: string[] = [];
  let release: () => void = () => {};
  const gate = new Promise<void>((r) => (release = r));
  const services: UpdateCheckServices = {
    fetchInfo: vi.fn(async (): Promise<UpdateCheckResult> => {
      await gate;
      return options.answer ?? { status: 'error' };
    }),
    readLocal: (key) => local.get(key) ?? null,
    writeLocal: (key, value) => void local.set(key, value),
    removeLocal: (key) => void local.delete(key),
    info: (message) => void toasts.push(`info: ${message}`),
    error: (message) => void toasts.push(`error: ${message}`),
    isDesktop: () => options.desktop ?? true,
    openUrl: async (url) => void opened.push(url)
  };
  const notice = new UpdateNotice();
  if (options.pending) notice.set(options.pending);
  return { checks: new UpdateChecks(notice, services), notice, local, toasts, opened, services, release };
}

describe('update check at start-up', () => {
  it.each([
    ['an update', update('0.2.0'), {}, '0.2.0'],
    ['the dismissed version', update('0.2.0'), { [DISMISSED_UPDATE_KEY]: '0.2.0' }, null],
    ['a newer version than the dismissed one', update('0.3.0'), { [DISMISSED_UPDATE_KEY]: '0.2.0' }, '0.3.0'],
    ['"current"', { status: 'current' } as const, {}, null],
    ['"error"', { status: 'error' } as const, {}, null]
  ])('%s: banner %j, never a toast', async (_, answer, stored: Record<string, string>, banner) => {
    const s = setUp({ answer, stored });
    s.release();
    await s.checks.atStartup();
    expect(s.notice.pendingUpdate?.version ?? null).toBe(banner);
    expect(s.toasts).toEqual([]);
    expect(s.local.get(DISMISSED_UPDATE_KEY)).toBe(stored[DISMISSED_UPDATE_KEY]);
  });
});

describe('update check by hand', () => {
  it.each([
    ['an update, no banner yet', update('0.2.0'), undefined, '0.2.0', []],
    ['the update the banner shows', update('0.2.0'), v('0.2.0'), '0.2.0', ['info: Version 0.2.0 is still the newest release.']],
    ['a newer update than the banner shows', update('0.3.0'), v('0.2.0'), '0.3.0', []],
    ['"current"', { status: 'current' } as const, undefined, null, ["info: You're on the latest version."]],
    ['"error"', { status: 'error' } as const, v('0.2.0'), '0.2.0', ["error: Couldn't check for updates."]]
  ])('%s', async (_, answer, pending, banner, toasts) => {
    const s = setUp({ answer, pending, stored: { [DISMISSED_UPDATE_KEY]: '0.2.0' } });
    s.release();
    await s.checks.now();
    expect(s.notice.pendingUpdate?.version ?? null).toBe(banner);
    expect(s.toasts).toEqual(toasts);
    // A check by hand brings a dismissed version back, whatever it finds.
    expect(s.local.has(DISMISSED_UPDATE_KEY)).toBe(false);
  });

  it('runs once while a check is under way, and again after it', async () => {
    const s = setUp({ answer: update('0.2.0'), pending: v('0.2.0') });
    const first = s.checks.now();
    const second = s.checks.now();
    s.release();
    await Promise.all([first, second]);
    expect(s.services.fetchInfo).toHaveBeenCalledTimes(1);
    expect(s.toasts).toHaveLength(1);
    await s.checks.now();
    expect(s.services.fetchInfo).toHaveBeenCalledTimes(2);
  });

  it('a start-up answer that comes in after a check by hand began adds nothing to it', async () => {
    const s = setUp({ answer: update('0.2.0'), stored: { [DISMISSED_UPDATE_KEY]: '0.2.0' } });
    const atStartup = s.checks.atStartup();
    const byHand = s.checks.now();
    s.release();
    await Promise.all([atStartup, byHand]);
    expect(s.notice.pendingUpdate?.version).toBe('0.2.0');
    expect(s.toasts).toEqual([]);
  });
});

describe('the two checks one after the other', () => {
  it.each([
    ['failed', { status: 'error' } as const, ["error: Couldn't check for updates."]],
    ['found nothing', { status: 'current' } as const, ["info: You're on the latest version."]]
  ])('after a check by hand that %s, a start-up check that finds an update shows it', async (_, first, toasts) => {
    const s = setUp({});
    s.release();
    s.services.fetchInfo = vi.fn().mockResolvedValueOnce(first).mockResolvedValueOnce(update('0.3.0'));
    await s.checks.now();
    await s.checks.atStartup();
    expect(s.notice.pendingUpdate?.version).toBe('0.3.0');
    expect(s.toasts).toEqual(toasts);
  });
});

describe('banner actions', () => {
  it('dismissing remembers the version and takes the banner down', () => {
    const s = setUp({ pending: v('0.2.0') });
    s.checks.dismiss(v('0.2.0'));
    expect(s.notice.pendingUpdate).toBeNull();
    expect(s.local.get(DISMISSED_UPDATE_KEY)).toBe('0.2.0');
  });

  it.each([
    [true, ['https://nimbrel.example.org/0.2.0']],
    [false, []]
  ])('the download page opens only in the desktop shell (%s)', (desktop, opened) => {
    const s = setUp({ desktop });
    s.checks.openPage(v('0.2.0'));
    expect(s.opened).toEqual(opened);
  });
});
