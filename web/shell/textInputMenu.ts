import { readClipboardText, writeClipboardText } from './clipboard';
import type { MenuItem } from './menuItem';

export type TextInputTarget = HTMLInputElement | HTMLTextAreaElement;

/**
 * Marks a field whose text stands in for a secret (one bullet per character): what it shows is
 * not the value, so it is never copied or cut.
 */
export const maskedFieldAttributes = { 'data-masked': '' } as const;

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'url', 'email', 'tel', 'password', '']);

/** The element a right click should offer Cut, Copy, Paste and Select All for, if any. */
export function textInputTarget(target: EventTarget | null): TextInputTarget | null {
  if (target instanceof HTMLTextAreaElement) return target;
  if (target instanceof HTMLInputElement) {
    const type = (target.getAttribute('type') ?? '').toLowerCase();
    return TEXT_INPUT_TYPES.has(type) ? target : null;
  }
  return null;
}

function selectionOf(el: TextInputTarget): { start: number; end: number } {
  // Some input types (email) have no selection API and report null.
  return { start: el.selectionStart ?? 0, end: el.selectionEnd ?? 0 };
}

/**
 * Replaces the selection, leaves the caret after the new text and tells bindings about it. The
 * field hears of the edit first, as of a key's, and may take it over (a field with a limit does).
 */
function replaceSelection(el: TextInputTarget, text: string, inputType: 'insertFromPaste' | 'deleteByCut'): void {
  const { start, end } = selectionOf(el);
  el.focus();
  const edit = new InputEvent('beforeinput', { bubbles: true, cancelable: true, inputType, data: text === '' ? null : text });
  if (!el.dispatchEvent(edit)) return;
  try {
    el.setRangeText(text, start, end, 'end');
  } catch {
    el.value = el.value.slice(0, start) + text + el.value.slice(end);
  }
  el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType, data: text === '' ? null : text }));
}

function selectedText(el: TextInputTarget): string {
  const { start, end } = selectionOf(el);
  return el.value.slice(start, end);
}

export async function cutSelection(el: TextInputTarget): Promise<void> {
  const text = selectedText(el);
  if (text === '') return;
  // Cutting without a successful copy would lose the text.
  if (await writeClipboardText(text)) replaceSelection(el, '', 'deleteByCut');
}

export async function copySelection(el: TextInputTarget): Promise<void> {
  const text = selectedText(el);
  if (text !== '') await writeClipboardText(text);
}

export async function pasteClipboard(el: TextInputTarget): Promise<void> {
  const text = await readClipboardText();
  if (text !== '') replaceSelection(el, text, 'insertFromPaste');
}

export function selectAllText(el: TextInputTarget): void {
  el.focus();
  el.select();
}

/**
 * The four rows for one input; those that cannot act there are disabled: Cut and Paste where the
 * text cannot change, Cut and Copy where it is a mask or a password.
 */
export function textInputMenuItems(el: TextInputTarget): MenuItem[] {
  const fixed = el.readOnly || el.disabled;
  const hidden = el.hasAttribute('data-masked') || (el instanceof HTMLInputElement && el.type === 'password');
  return [
    { label: 'Cut', action: () => void cutSelection(el), disabled: fixed || hidden },
    { label: 'Copy', action: () => void copySelection(el), disabled: hidden },
    { label: 'Paste', action: () => void pasteClipboard(el), disabled: fixed },
    { label: 'Select All', action: () => selectAllText(el) }
  ];
}
