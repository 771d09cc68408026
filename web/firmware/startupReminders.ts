import type { LinkedBinStatus } from './linkedBin.svelte';

export const DISMISSED_BIN_REMINDER_KEY = 'nimbrel-app:dismissedBinReminder';
export const DISMISSED_NAME_REMINDER_KEY = 'nimbrel-app:dismissedNameReminder';

export type FirmwareReminderVariant = 'none' | 'unrecognized';

/** How a reminder was closed: its primary button (or Enter), or anything else. */
export type ReminderAnswer = 'accept' | 'later';

export interface ReminderClose {
  answer: ReminderAnswer;
  dontRemindAgain: boolean;
}

/** Which firmware question the start asks, if any; only the exact stored text "1" silences it. */
export function firmwareReminderVariant(status: LinkedBinStatus, dismissed: string | null): FirmwareReminderVariant | null {
  if (status === 'ok' || dismissed === '1') return null;
  return status === 'unset' || status === 'missing' ? 'none' : 'unrecognized';
}

export function nameReminderDue(authorName: string, dismissed: string | null): boolean {
  return authorName === '' && dismissed !== '1';
}

export interface ReminderServices {
  isDesktop(): boolean;
  validateLink(): Promise<void>;
  linkStatus(): LinkedBinStatus;
  authorName(): string;
  readLocal(key: string): string | null;
  writeLocal(key: string, value: string): void;
  /** Shows the firmware question; resolves once it has closed. */
  askFirmware(variant: FirmwareReminderVariant): Promise<ReminderClose>;
  askName(): Promise<ReminderClose>;
  linkBinFile(): Promise<void>;
  showAuthorSettings(): void;
}

/**
 * The questions of one start, one after the other: the firmware image first (after its link has
 * been checked), then the author name, which waits until the firmware question and any file
 * dialog it opened have closed.
 */
export async function runStartupReminders(s: ReminderServices): Promise<void> {
  if (!s.isDesktop()) return;
  await s.validateLink();
  const variant = firmwareReminderVariant(s.linkStatus(), s.readLocal(DISMISSED_BIN_REMINDER_KEY));
  if (variant !== null) {
    const closed = await s.askFirmware(variant);
    if (closed.dontRemindAgain) s.writeLocal(DISMISSED_BIN_REMINDER_KEY, '1');
    if (closed.answer === 'accept') await s.linkBinFile();
  }
  if (!nameReminderDue(s.authorName(), s.readLocal(DISMISSED_NAME_REMINDER_KEY))) return;
  const closed = await s.askName();
  if (closed.dontRemindAgain) s.writeLocal(DISMISSED_NAME_REMINDER_KEY, '1');
  if (closed.answer === 'accept') s.showAuthorSettings();
}
