import type { BinInfo } from './commands';
import type { LinkedBinStatus } from './linkedBin.svelte';

/** What the menu bar says about the linked firmware image. */
export interface BinIndicatorView {
  /** "linked": the version, with the Unlink / Change menu; "problem": a warning and the link button. */
  kind: 'linked' | 'problem';
  text: string;
  /** null: no tooltip. */
  tooltip: string | null;
}

export function binIndicatorView(link: { path: string | null; status: LinkedBinStatus; info: BinInfo | null }): BinIndicatorView {
  const { path, status, info } = link;
  if (status === 'ok') return { kind: 'linked', text: `Nimbrel .bin: v${info?.binVersion ?? ''}`, tooltip: path };
  const problems: Partial<Record<LinkedBinStatus, string>> = {
    unsigned: 'Linked .bin is not recognized. ',
    appTooOld: 'Linked .bin needs a newer app version. ',
    binTooOld: 'Linked .bin is too old. '
  };
  const problem = problems[status];
  if (problem) return { kind: 'problem', text: problem, tooltip: path };
  return {
    kind: 'problem',
    text: 'No Nimbrel .bin file linked. ',
    tooltip: path === null ? null : `Previously linked file not found:\n${path}`
  };
}
