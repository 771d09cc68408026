import { invoke } from '../shell/bridge';

/** The public id (64 lowercase hex) of a private author id (32 lowercase hex). */
export function authorPublicId(secretHex: string): Promise<string> {
  return invoke<string>('author_public_id', { secretHex });
}

/**
 * The private author id kept in the system keyring: null when none is stored. Rejects (with a
 * sentence) when the keyring cannot be reached or is locked, which is not the same as "none".
 */
export function readAuthorSecret(): Promise<string | null> {
  return invoke<string | null>('read_author_secret');
}

/** Keeps the private author id in the system keyring; rejects with a sentence on failure. */
export function storeAuthorSecret(secretHex: string): Promise<void> {
  return invoke<null>('store_author_secret', { secretHex }).then(() => undefined);
}
