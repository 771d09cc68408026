// Local storage may be missing or refuse access (private mode, a full quota, a broken profile);
// nothing that keeps the program's preferences may fail because of it.

export function readStored(key: string): string | null {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Writes the value; false when the storage refused it. */
export function writeStored(key: string, value: string): boolean {
  try {
    globalThis.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function removeStored(key: string): void {
  try {
    globalThis.localStorage.removeItem(key);
  } catch {
    // Nothing to keep consistent: the key stays, and is read (and removed) again next time.
  }
}
