import { describe, expect, it, vi } from 'vitest';
import { AUTHOR_NAME_KEY, AuthorIdentity, LEGACY_SECRET_KEY, type IdentityServices } from './authorIdentity.svelte';
import { cleanAuthorName, normalizeSecret } from './identityRules';

const OLD = '0123456789abcdef0123456789abcdef';
const NEW = 'fedcba9876543210fedcba9876543210';

/** A keyring and a local storage in memory; `keyring: 'locked'` makes every keyring call fail. */
function fakeServices(options: { keyring?: string | null | 'locked'; local?: Record<string, string>; storeFails?: boolean } = {}) {
  let keyring = options.keyring ?? null;
  const local = new Map(Object.entries(options.local ?? {}));
  const errors: string[] = [];
  const services: IdentityServices = {
    isDesktop: () => true,
    readSecret: async () => {
      if (keyring === 'locked') throw new Error('The system keyring is locked.');
      return keyring;
    },
    storeSecret: vi.fn(async (hex: string) => {
      if (keyring === 'locked' || options.storeFails) throw new Error('The system keyring is locked.');
      keyring = hex;
    }),
    derivePublicId: async (hex: string) => `public-${hex}`,
    readLocal: (key) => local.get(key) ?? null,
    writeLocal: (key, value) => (local.set(key, value), true),
    removeLocal: (key) => void local.delete(key),
    reportError: (message) => void errors.push(message)
  };
  return { services, local, errors, keyring: () => keyring };
}

describe('author identity rules', () => {
  it.each([
    ['  0123 4567\n89AB cdef\t0123456789ABCDEF ', '0123456789abcdef0123456789abcdef'],
    ['ABC', 'abc']
  ])('normalises a pasted id %j', (text, id) => {
    expect(normalizeSecret(text)).toBe(id);
  });

  it.each([
    ['  Ana  ', 'Ana'],
    ['x'.repeat(70), 'x'.repeat(64)],
    [' ' + 'y'.repeat(64) + 'z ', 'y'.repeat(64)],
    ['😀'.repeat(65), '😀'.repeat(64)],
    // Never cut inside a joined emoji (five code points) or between a letter and its accent.
    ['x'.repeat(61) + '👨‍👩‍👧', 'x'.repeat(61)],
    ['x'.repeat(63) + 'e\u0301', 'x'.repeat(63)]
  ])('cleans the name %j', (text, name) => {
    expect(cleanAuthorName(text)).toBe(name);
  });
});

describe('AuthorIdentity', () => {
  it('reads the stored name untouched and stores a changed one trimmed and cut', () => {
    const { services, local } = fakeServices({ local: { [AUTHOR_NAME_KEY]: '  Ana  ' } });
    const identity = new AuthorIdentity(services);
    expect(identity.name).toBe('  Ana  ');
    identity.setName('  ' + 'b'.repeat(70));
    expect(identity.name).toBe('b'.repeat(64));
    expect(local.get(AUTHOR_NAME_KEY)).toBe('b'.repeat(64));
  });

  it('uses the id the keyring holds and derives its public id once', async () => {
    const { services } = fakeServices({ keyring: OLD });
    const identity = new AuthorIdentity(services);
    expect(identity.init()).toBe(identity.ready());
    await identity.ready();
    expect(identity.secret).toBe(OLD);
    expect(identity.publicId).toBe(`public-${OLD}`);
    expect(services.storeSecret).not.toHaveBeenCalled();
  });

  it('makes and keeps a new id on a first start', async () => {
    const { services, keyring } = fakeServices();
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect(identity.secret).toMatch(/^[0-9a-f]{32}$/);
    expect(keyring()).toBe(identity.secret);
  });

  it('uses the id another window stored at the same first start', async () => {
    const { services } = fakeServices();
    const store = services.storeSecret;
    services.storeSecret = async (hex) => {
      await store(hex);
      await store(NEW); // the other window's write lands just after ours
    };
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect(identity.secret).toBe(NEW);
    expect(identity.publicId).toBe(`public-${NEW}`);
  });

  it('takes over an id an older installation left in local storage, then removes it', async () => {
    const { services, local, keyring } = fakeServices({ local: { [LEGACY_SECRET_KEY]: OLD } });
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect(identity.secret).toBe(OLD);
    expect(keyring()).toBe(OLD);
    expect(local.has(LEGACY_SECRET_KEY)).toBe(false);
  });

  it('replaces an invalid leftover with a new id', async () => {
    const { services, local } = fakeServices({ local: { [LEGACY_SECRET_KEY]: 'not an id' } });
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect(identity.secret).not.toBe('not an id');
    expect(identity.secret).toMatch(/^[0-9a-f]{32}$/);
    expect(local.has(LEGACY_SECRET_KEY)).toBe(false);
  });

  it('keeps the leftover when the keyring refuses to store it', async () => {
    const { services, local } = fakeServices({ local: { [LEGACY_SECRET_KEY]: OLD }, storeFails: true });
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect(identity.secret).toBe(OLD);
    expect(local.get(LEGACY_SECRET_KEY)).toBe(OLD);
  });

  it('treats a keyring it cannot read as unavailable, not empty: nothing is written over it, nothing is reported', async () => {
    const { services, local, errors } = fakeServices({ keyring: 'locked', local: { [LEGACY_SECRET_KEY]: OLD } });
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect([identity.secret, identity.publicId, identity.sessionOnly]).toEqual([OLD, `public-${OLD}`, true]);
    expect(services.storeSecret).not.toHaveBeenCalled();
    expect(local.get(LEGACY_SECRET_KEY)).toBe(OLD);
    expect(errors).toEqual([]);
  });

  it.each<[string, { keyring?: 'locked'; storeFails?: boolean }]>([
    ['cannot be read', { keyring: 'locked' }],
    ['refuses the first id', { storeFails: true }]
  ])('when the keyring %s, a generated or pasted id holds for the session', async (_name, keyring) => {
    const { services, errors } = fakeServices(keyring);
    const identity = new AuthorIdentity(services);
    await identity.init();
    expect(identity.sessionOnly).toBe(true);
    await identity.generate();
    const generated = identity.secret;
    expect(generated).toMatch(/^[0-9a-f]{32}$/);
    expect(await identity.setSecret(NEW)).toBe(true);
    expect([identity.secret, identity.publicId]).toEqual([NEW, `public-${NEW}`]);
    expect(errors).toEqual([]);
    expect(vi.mocked(services.storeSecret).mock.calls.length).toBeLessThanOrEqual(1);
  });

  it('setSecret stores a pasted id normalised and derives the new public id', async () => {
    const { services, keyring } = fakeServices({ keyring: OLD });
    const identity = new AuthorIdentity(services);
    expect(await identity.setSecret(' FEDC BA98 7654 3210\nfedcba9876543210 ')).toBe(true);
    expect(identity.secret).toBe(NEW);
    expect(keyring()).toBe(NEW);
    expect(identity.publicId).toBe(`public-${NEW}`);
  });

  it('setSecret refuses what is not an id and changes nothing', async () => {
    const { services } = fakeServices({ keyring: OLD });
    const identity = new AuthorIdentity(services);
    await identity.init();
    for (const text of [OLD.slice(1), OLD + '0', OLD.slice(1) + 'g']) expect(await identity.setSecret(text)).toBe(false);
    expect(identity.secret).toBe(OLD);
  });

  it('keeps the old id and says so when a new one cannot be stored', async () => {
    const { services, errors } = fakeServices({ keyring: OLD, storeFails: true });
    const identity = new AuthorIdentity(services);
    await identity.init();
    await identity.generate();
    expect(await identity.setSecret(NEW)).toBe(true);
    expect(identity.secret).toBe(OLD);
    expect(identity.publicId).toBe(`public-${OLD}`);
    expect(errors).toHaveLength(2);
    expect(errors[0]).toContain('The system keyring is locked.');
  });

  it('has no public id outside the desktop shell, and does not reach for the keyring', async () => {
    const { services, errors } = fakeServices({ keyring: OLD });
    const readSecret = vi.fn(services.readSecret);
    const identity = new AuthorIdentity({ ...services, readSecret, isDesktop: () => false });
    await identity.init();
    expect(identity.secret).toMatch(/^[0-9a-f]{32}$/);
    expect(identity.publicId).toBeNull();
    expect(readSecret).not.toHaveBeenCalled();
    expect(errors).toEqual([]);
  });
});
