// Sealed clips on the system clipboard. Whatever is on the clipboard may come from anywhere, so
// every failure to open or recognise it reads as "no clip", silently.

import { invoke } from '../shell/bridge';
import { readClipboardText, writeClipboardText } from '../shell/clipboard';
import { toasts } from '../shell/toasts.svelte';

export type ClipKind = 'monsterStats' | 'questBattle' | 'questStage' | 'conditionSet';

export interface ClipEnvelope {
  app: 'nimbrel-app';
  kind: ClipKind;
  payload: unknown;
}

const clipPrefix = 'NMBR1:';
const clipKinds: readonly string[] = ['monsterStats', 'questBattle', 'questStage', 'conditionSet'];

export async function copyClip(kind: ClipKind, payload: unknown): Promise<void> {
  const envelope: ClipEnvelope = { app: 'nimbrel-app', kind, payload };
  let text: string;
  try {
    text = await invoke<string>('seal_clip', { plaintext: JSON.stringify(envelope) });
  } catch (cause) {
    console.warn('[clipboard] copy unavailable', cause);
    return;
  }
  await writeClipboardText(text);
}

export async function peekClip(): Promise<ClipEnvelope | null> {
  const text = await readClipboardText();
  if (!text.startsWith(clipPrefix)) return null;
  try {
    const envelope: unknown = JSON.parse(await invoke<string>('open_clip', { blob: text }));
    if (typeof envelope !== 'object' || envelope === null || Array.isArray(envelope)) return null;
    const { app, kind } = envelope as Record<string, unknown>;
    if (app !== 'nimbrel-app' || typeof kind !== 'string' || !clipKinds.includes(kind)) return null;
    return envelope as ClipEnvelope;
  } catch {
    return null;
  }
}

export async function readClip(kind: ClipKind): Promise<unknown> {
  const envelope = await peekClip();
  return envelope?.kind === kind ? envelope.payload : null;
}

export function reportPasteError(message: string): void {
  console.warn(`[paste] ${message}`);
  toasts.error(message, 6000);
}
