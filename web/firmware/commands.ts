import { invoke } from '../shell/bridge';

/** The version data of a genuine firmware image. */
export interface BinInfo {
  /** The firmware's own version, dotted ("1.2.0"). */
  binVersion: string;
  /** The lowest program version that may use the image. */
  minAppVersion: string;
  keyId: number;
}

export type BinCheckStatus = 'ok' | 'missing' | 'unsigned' | 'appTooOld' | 'binTooOld';

/** The reply of bin_status; `info` comes with "ok", "appTooOld" and "binTooOld". */
export interface BinStatusReply {
  status: BinCheckStatus;
  info?: BinInfo;
}

/** Whether the file is a genuine firmware image this program may use; never rejects for a bad file. */
export function binStatus(path: string, appVersion: string): Promise<BinStatusReply> {
  return invoke<BinStatusReply>('bin_status', { path, appVersion });
}
