import { readStored, removeStored, writeStored } from '../shell/storage';
import { isDesktop, openUrl, updateFeedAddress } from '../shell/bridge';
import { toasts } from '../shell/toasts.svelte';
import { fetchUpdateInfo, type UpdateCheckResult, type UpdateInfo } from './updateFeed';

/** The version text of the update the user dismissed; a check at start-up does not offer it again. */
export const DISMISSED_UPDATE_KEY = 'nimbrel-app:dismissedUpdate';

/** The update the banner offers, null while there is none. */
export class UpdateNotice {
  pendingUpdate = $state<UpdateInfo | null>(null);

  set(info: UpdateInfo): void {
    this.pendingUpdate = info;
  }

  clear(): void {
    this.pendingUpdate = null;
  }
}

/** What the update checks reach outside themselves, so that their rules can be tried alone. */
export interface UpdateCheckServices {
  fetchInfo(): Promise<UpdateCheckResult>;
  readLocal(key: string): string | null;
  writeLocal(key: string, value: string): void;
  removeLocal(key: string): void;
  info(message: string): void;
  error(message: string): void;
  isDesktop(): boolean;
  openUrl(url: string): Promise<void>;
}

export class UpdateChecks {
  #checkingNow = false;
  readonly notice: UpdateNotice;
  private readonly services: UpdateCheckServices;

  constructor(notice: UpdateNotice, services: UpdateCheckServices) {
    this.notice = notice;
    this.services = services;
  }

  /** Quiet: only an update the user has not dismissed shows, as the banner. */
  async atStartup(): Promise<void> {
    const result = await this.services.fetchInfo();
    if (result.status !== 'update') return;
    if (result.info.version === this.services.readLocal(DISMISSED_UPDATE_KEY)) return;
    this.notice.set(result.info);
  }

  /** By hand: brings a dismissed version back and always says what it found. */
  async now(): Promise<void> {
    if (this.#checkingNow) return;
    this.#checkingNow = true;
    // A banner that was already up would not change, so a toast then says the check happened. The
    // banner is taken as it stood when the check began: a start-up answer may put it up meanwhile.
    const shown = this.notice.pendingUpdate?.version;
    try {
      this.services.removeLocal(DISMISSED_UPDATE_KEY);
      const result = await this.services.fetchInfo();
      if (result.status === 'update') {
        const same = shown === result.info.version;
        this.notice.set(result.info);
        if (same) this.services.info(`Version ${result.info.version} is still the newest release.`);
      } else if (result.status === 'current') {
        this.services.info("You're on the latest version.");
      } else {
        this.services.error("Couldn't check for updates.");
      }
    } finally {
      this.#checkingNow = false;
    }
  }

  dismiss(info: UpdateInfo): void {
    this.services.writeLocal(DISMISSED_UPDATE_KEY, info.version);
    this.notice.clear();
  }

  openPage(info: UpdateInfo): void {
    if (!this.services.isDesktop()) return;
    void this.services.openUrl(info.url).catch(() => {});
  }
}

export const updateNotice = new UpdateNotice();

const updateChecks = new UpdateChecks(updateNotice, {
  fetchInfo: () => fetchUpdateInfo(updateFeedAddress()),
  readLocal: readStored,
  writeLocal: (key, value) => void writeStored(key, value),
  removeLocal: removeStored,
  info: (message) => void toasts.show(message),
  error: (message) => void toasts.error(message),
  isDesktop,
  openUrl
});

export const checkForUpdatesAtStartup = () => updateChecks.atStartup();
export const checkForUpdatesNow = () => updateChecks.now();
export const dismissUpdate = (info: UpdateInfo) => updateChecks.dismiss(info);
export const openUpdatePage = (info: UpdateInfo) => updateChecks.openPage(info);
