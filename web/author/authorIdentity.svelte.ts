import { projectStore } from '../document';
import { isDesktop } from '../shell/bridge';
import { toasts } from '../shell/toasts.svelte';
import { readStored, removeStored, writeStored } from '../shell/storage';
import { authorPublicId, readAuthorSecret, storeAuthorSecret } from './commands';
import { cleanAuthorName, isAuthorSecret, newAuthorSecret, normalizeSecret } from './identityRules';

export const AUTHOR_NAME_KEY = 'nimbrel-app:authorName';
/** Where older installations kept the private id in plain local storage; taken over once. */
export const LEGACY_SECRET_KEY = 'nimbrel-app:authorSecret';

/** Everything the identity reaches outside itself, so that its rules can be tried without a shell. */
export interface IdentityServices {
  isDesktop(): boolean;
  readSecret(): Promise<string | null>;
  storeSecret(secretHex: string): Promise<void>;
  derivePublicId(secretHex: string): Promise<string>;
  readLocal(key: string): string | null;
  writeLocal(key: string, value: string): boolean;
  removeLocal(key: string): void;
  reportError(message: string): void;
}

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The user's author identity: private id, public id derived from it, display name. */
export class AuthorIdentity {
  secret = $state<string | null>(null);
  name = $state('');
  publicId = $state<string | null>(null);
  /** No keyring could keep the id: it, and any id the user sets, lasts for this session only. */
  sessionOnly = $state(false);

  private started: Promise<void> | null = null;
  private readonly services: IdentityServices;

  constructor(services: IdentityServices) {
    this.services = services;
    this.name = services.readLocal(AUTHOR_NAME_KEY) ?? '';
  }

  /** Starts the identity once; every later call answers the same pending result. */
  init(): Promise<void> {
    this.started ??= this.start();
    return this.started;
  }

  /** Resolves once the private id is set and its public id derived (or failed to derive). */
  ready(): Promise<void> {
    return this.init();
  }

  setName(text: string): void {
    this.name = cleanAuthorName(text);
    this.services.writeLocal(AUTHOR_NAME_KEY, this.name);
  }

  /** False when the text is not an author id; a valid id that cannot be stored keeps the old one. */
  async setSecret(text: string): Promise<boolean> {
    const secret = normalizeSecret(text);
    if (!isAuthorSecret(secret)) return false;
    await this.replaceSecret(secret);
    return true;
  }

  async generate(): Promise<void> {
    await this.replaceSecret(newAuthorSecret());
  }

  private async start(): Promise<void> {
    if (!this.services.isDesktop()) {
      this.useSessionSecret();
      return;
    }
    let stored: string | null;
    try {
      stored = await this.services.readSecret();
    } catch (error) {
      // The keyring is there but cannot be read (locked, no service): the id it holds still
      // exists, so nothing may be written over it. This run gets an id of its own.
      // Author Settings says so; a message at every start would only repeat it.
      console.warn('[author] the keyring could not be read; using an author id for this session only', reason(error));
      this.sessionOnly = true;
      this.useSessionSecret();
      await this.derive();
      return;
    }
    if (isAuthorSecret(stored)) {
      this.secret = stored;
    } else {
      const legacy = this.services.readLocal(LEGACY_SECRET_KEY);
      const kept = await this.keep(isAuthorSecret(legacy) ? legacy : newAuthorSecret());
      this.secret = kept.secret;
      // The plain copy goes only once the keyring is known to hold an id: otherwise a failed
      // write would lose the user's identity for good.
      if (kept.stored) this.services.removeLocal(LEGACY_SECRET_KEY);
      else this.sessionOnly = true;
    }
    await this.derive();
  }

  /** An id for this run only: the one an older installation left, or a new one; nothing is written. */
  private useSessionSecret(): void {
    const legacy = this.services.readLocal(LEGACY_SECRET_KEY);
    this.secret = isAuthorSecret(legacy) ? legacy : newAuthorSecret();
  }

  /**
   * Writes the id into the keyring and reads it back. Two windows starting together may both
   * find the keyring empty; the id that the keyring holds afterwards is the one both use.
   */
  private async keep(secret: string): Promise<{ secret: string; stored: boolean }> {
    try {
      await this.services.storeSecret(secret);
      const held = await this.services.readSecret();
      return isAuthorSecret(held) ? { secret: held, stored: true } : { secret, stored: false };
    } catch (error) {
      console.warn('[author] the author id could not be kept in the keyring', reason(error));
      return { secret, stored: false };
    }
  }

  private async replaceSecret(secret: string): Promise<void> {
    await this.init();
    try {
      // Without a keyring the new id holds for the session; nothing is written, so an id that a
      // keyring we could not read still keeps is never overwritten.
      if (!this.sessionOnly) await this.services.storeSecret(secret);
    } catch (error) {
      this.services.reportError(`Your Author ID could not be changed. ${reason(error)}`);
      return;
    }
    this.secret = secret;
    await this.derive();
  }

  private async derive(): Promise<void> {
    const secret = this.secret;
    if (!this.services.isDesktop() || secret === null) {
      this.publicId = null;
      return;
    }
    let publicId: string | null;
    try {
      publicId = await this.services.derivePublicId(secret);
    } catch {
      publicId = null;
    }
    // A reply for an id that has been replaced meanwhile must not win over the newer one.
    if (this.secret === secret) this.publicId = publicId;
  }
}

export const authorIdentity = new AuthorIdentity({
  isDesktop,
  readSecret: readAuthorSecret,
  storeSecret: storeAuthorSecret,
  derivePublicId: authorPublicId,
  readLocal: readStored,
  writeLocal: writeStored,
  removeLocal: removeStored,
  reportError: (message) => toasts.error(message)
});

// Every stamp of the open document reads the identity as it stands at that moment.
projectStore.connectAuthor(authorIdentity);
