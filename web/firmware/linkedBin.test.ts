import { describe, expect, it, vi } from 'vitest';
import { binIndicatorView } from './binIndicator';
import type { BinStatusReply } from './commands';
import { BIN_PATH_KEY, LinkedBinStore, linkChosenBin, type LinkedBinServices } from './linkedBin.svelte';

const INFO = { binVersion: '1.2.0', minAppVersion: '0.2.0', keyId: 1 };
const PATH = '/firmware/nimbrel.bin';

function makeStore(options: { stored?: string; desktop?: boolean; reply?: () => Promise<BinStatusReply> } = {}) {
  const local = new Map<string, string>(options.stored ? [[BIN_PATH_KEY, options.stored]] : []);
  const services: LinkedBinServices = {
    isDesktop: () => options.desktop ?? true,
    binStatus: vi.fn(options.reply ?? (async (): Promise<BinStatusReply> => ({ status: 'ok', info: INFO }))),
    readLocal: (key) => local.get(key) ?? null,
    writeLocal: (key, value) => void local.set(key, value),
    removeLocal: (key) => void local.delete(key)
  };
  return { store: new LinkedBinStore(services), local, services };
}

describe('linked firmware image', () => {
  it('starts from the stored path, unchecked', () => {
    const { store } = makeStore({ stored: PATH });
    expect([store.path, store.status, store.info, store.ready]).toEqual([PATH, 'unset', null, false]);
  });

  it.each([
    ['ok', { status: 'ok', info: INFO }, INFO, true],
    ['appTooOld', { status: 'appTooOld', info: INFO }, INFO, false],
    ['binTooOld', { status: 'binTooOld', info: INFO }, INFO, false],
    ['unsigned', { status: 'unsigned' }, null, false],
    ['missing', { status: 'missing' }, null, false],
    ['a rejected command', 'reject', null, false]
  ] as const)('validates %s and keeps the path', async (_, reply, info, ready) => {
    const { store, local } = makeStore({
      stored: PATH,
      reply: async () => (reply === 'reject' ? Promise.reject('invalid args') : reply)
    });
    await store.validate();
    expect(store.status).toBe(reply === 'reject' ? 'unsigned' : reply.status);
    expect(store.info).toEqual(info);
    expect(store.ready).toBe(ready);
    expect([store.path, local.get(BIN_PATH_KEY)]).toEqual([PATH, PATH]);
  });

  it.each([
    ['no path', undefined, true],
    ['outside the desktop shell', PATH, false]
  ])('with %s, validate leaves "unset" and asks nothing', async (_, stored, desktop) => {
    const { store, services } = makeStore({ stored, desktop });
    store.apply({ status: 'ok', info: INFO });
    await store.validate();
    expect([store.status, store.info]).toEqual(['unset', null]);
    expect(services.binStatus).not.toHaveBeenCalled();
  });

  it('a file linked while the stored one is checked keeps its own status', async () => {
    let answer: (r: BinStatusReply) => void = () => {};
    const { store } = makeStore({ stored: PATH, reply: () => new Promise((r) => (answer = r)) });
    const checking = store.validate();
    store.set('/other.bin', { status: 'ok', info: INFO });
    answer({ status: 'missing' });
    await checking;
    expect([store.path, store.status]).toEqual(['/other.bin', 'ok']);
  });

  it('set remembers the path; clear forgets everything', () => {
    const { store, local } = makeStore();
    store.set(PATH, { status: 'ok', info: INFO });
    expect([store.ready, local.get(BIN_PATH_KEY)]).toEqual([true, PATH]);
    store.clear();
    expect([store.path, store.status, store.info, local.has(BIN_PATH_KEY)]).toEqual([null, 'unset', null, false]);
  });
});

describe('linking a file', () => {
  const NEW = '/downloads/new.bin';

  it.each([
    ['ok', { status: 'ok', info: INFO }, NEW, []],
    ['appTooOld', { status: 'appTooOld', info: INFO }, PATH, ['This .bin needs Nimbrel App 0.2.0 or newer.']],
    ['binTooOld', { status: 'binTooOld', info: INFO }, PATH, ['This .bin is too old for this version of Nimbrel App.']],
    ['unsigned', { status: 'unsigned' }, PATH, ["That's not a recognized Nimbrel .bin."]],
    ['missing', { status: 'missing' }, PATH, []]
  ] as const)('%s', async (_, reply, linked, errors) => {
    const { store } = makeStore();
    store.set(PATH, { status: 'ok', info: INFO });
    const shown: string[] = [];
    await linkChosenBin(store, {
      isDesktop: () => true,
      chooseFile: async () => NEW,
      binStatus: async () => reply,
      error: (m) => void shown.push(m)
    });
    expect(store.path).toBe(linked);
    expect(store.ready).toBe(true);
    expect(shown).toEqual(errors);
  });

  it.each([
    ['cancelled', async () => null, async () => ({ status: 'ok', info: INFO }) as BinStatusReply],
    ['the dialog fails', async () => Promise.reject('no display'), async () => ({ status: 'ok', info: INFO }) as BinStatusReply],
    ['the command fails', async () => NEW, async () => Promise.reject('invalid args')]
  ])('%s: nothing changes, nothing is shown', async (_, chooseFile, binStatus) => {
    const { store } = makeStore({ stored: PATH });
    const error = vi.fn();
    await linkChosenBin(store, { isDesktop: () => true, chooseFile, binStatus, error });
    expect([store.path, store.status]).toEqual([PATH, 'unset']);
    expect(error).not.toHaveBeenCalled();
  });

  it('does nothing outside the desktop shell', async () => {
    const { store } = makeStore();
    const chooseFile = vi.fn(async () => NEW);
    await linkChosenBin(store, { isDesktop: () => false, chooseFile, binStatus: vi.fn(), error: vi.fn() });
    expect(chooseFile).not.toHaveBeenCalled();
  });
});

describe('menu-bar indicator', () => {
  it.each([
    ['ok', PATH, 'linked', 'Nimbrel .bin: v1.2.0', PATH],
    ['unsigned', PATH, 'problem', 'Linked .bin is not recognized. ', PATH],
    ['appTooOld', PATH, 'problem', 'Linked .bin needs a newer app version. ', PATH],
    ['binTooOld', PATH, 'problem', 'Linked .bin is too old. ', PATH],
    ['missing', PATH, 'problem', 'No Nimbrel .bin file linked. ', `Previously linked file not found:\n${PATH}`],
    ['unset', PATH, 'problem', 'No Nimbrel .bin file linked. ', `Previously linked file not found:\n${PATH}`],
    ['unset', null, 'problem', 'No Nimbrel .bin file linked. ', null]
  ] as const)('%s with path %j', (status, path, kind, text, tooltip) => {
    expect(binIndicatorView({ path, status, info: status === 'ok' ? INFO : null })).toEqual({ kind, text, tooltip });
  });
});
