import { readStored, removeStored, writeStored } from '../shell/storage';
import { appVersion } from '../shell/appInfo';
import { isDesktop, openFileDialog } from '../shell/bridge';
import { toasts } from '../shell/toasts.svelte';
import { binStatus, type BinCheckStatus, type BinInfo, type BinStatusReply } from './commands';

export const BIN_PATH_KEY = 'nimbrel-app:nmbBinPath';

/** "unset": nothing linked, or not checked yet; the others as bin_status last reported them. */
export type LinkedBinStatus = 'unset' | BinCheckStatus;

export interface LinkedBinServices {
  isDesktop(): boolean;
  binStatus(path: string): Promise<BinStatusReply>;
  readLocal(key: string): string | null;
  writeLocal(key: string, value: string): void;
  removeLocal(key: string): void;
}

/** The linked firmware image: its path, remembered across starts, and its last checked status. */
export class LinkedBinStore {
  path = $state<string | null>(null);
  status = $state<LinkedBinStatus>('unset');
  info = $state<BinInfo | null>(null);
  readonly ready = $derived(this.status === 'ok');
  private readonly services: LinkedBinServices;

  constructor(services: LinkedBinServices) {
    this.services = services;
    this.path = services.readLocal(BIN_PATH_KEY);
  }

  apply(reply: BinStatusReply): void {
    this.status = reply.status;
    this.info = 'info' in reply && reply.info ? reply.info : null;
  }

  set(path: string, reply: BinStatusReply): void {
    this.path = path;
    this.services.writeLocal(BIN_PATH_KEY, path);
    this.apply(reply);
  }

  clear(): void {
    this.path = null;
    this.status = 'unset';
    this.info = null;
    this.services.removeLocal(BIN_PATH_KEY);
  }

  /**
   * Checks the stored path once. The path is never dropped here: a file that has gone keeps its
   * place as "missing", so that the user sees what was linked.
   */
  async validate(): Promise<void> {
    const path = this.path;
    if (path === null || !this.services.isDesktop()) {
      this.status = 'unset';
      this.info = null;
      return;
    }
    let reply: BinStatusReply;
    try {
      reply = await this.services.binStatus(path);
    } catch {
      reply = { status: 'unsigned' };
    }
    // A file linked while the check ran has its own, newer answer.
    if (this.path === path) this.apply(reply);
  }
}

export const linkedBin = new LinkedBinStore({
  isDesktop,
  binStatus: (path) => binStatus(path, appVersion),
  readLocal: readStored,
  writeLocal: (key, value) => void writeStored(key, value),
  removeLocal: removeStored
});

export interface LinkActionServices {
  isDesktop(): boolean;
  chooseFile(): Promise<string | null>;
  binStatus(path: string): Promise<BinStatusReply>;
  error(message: string): void;
}

/** Lets the user choose a firmware image and links it when it is genuine and usable; failures stay quiet. */
export async function linkChosenBin(store: LinkedBinStore, services: LinkActionServices): Promise<void> {
  if (!services.isDesktop()) return;
  let path: string | null;
  let reply: BinStatusReply;
  try {
    path = await services.chooseFile();
    if (path === null) return;
    reply = await services.binStatus(path);
  } catch {
    return;
  }
  switch (reply.status) {
    case 'ok':
      store.set(path, reply);
      break;
    case 'appTooOld':
      services.error(`This .bin needs Nimbrel App ${reply.info?.minAppVersion ?? ''} or newer.`);
      break;
    case 'binTooOld':
      services.error('This .bin is too old for this version of Nimbrel App.');
      break;
    case 'unsigned':
      services.error("That's not a recognized Nimbrel .bin.");
      break;
    case 'missing':
      break;
  }
}

export function linkBinFile(): Promise<void> {
  return linkChosenBin(linkedBin, {
    isDesktop,
    chooseFile: () =>
      openFileDialog({ title: 'Link Nimbrel .bin', filters: [{ name: 'Nimbrel Firmware', extensions: ['bin'] }] }),
    binStatus: (path) => binStatus(path, appVersion),
    error: (message) => void toasts.error(message)
  });
}
