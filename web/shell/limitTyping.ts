// Keeps what is typed or pasted into a text field within the field's limit, cut between whole
// characters by the rule the caller gives. The field's own `maxlength` would cut by UTF-16 units
// before any rule saw the text, splitting an emoji or leaving a letter without its accent.

import type { TextInputTarget } from './textInputMenu';

/** Of what is typed beside `rest` (the text before and after it), the start that may stay. */
export type KeepTyped = (typed: string, rest: string) => string;

interface Selection {
  value: string;
  start: number;
  end: number;
}

const selectionOf = (field: TextInputTarget): Selection => ({
  value: field.value,
  start: field.selectionStart ?? field.value.length,
  end: field.selectionEnd ?? field.value.length
});

/**
 * The text after an edit that went past the limit: what came in place of the selection keeps the
 * start that fits, the text around it stays, the caret stands after the kept part. Null when the
 * edit fits. An edit of another shape keeps the start of the whole text that fits.
 */
export function fitEdit(before: Selection, now: string, keep: KeepTyped): { value: string; caret: number } | null {
  const head = before.value.slice(0, before.start);
  const tail = before.value.slice(before.end);
  const shaped = now.length >= head.length + tail.length && now.startsWith(head) && now.endsWith(tail);
  const [prefix, suffix] = shaped ? [head, tail] : ['', ''];
  const typed = now.slice(prefix.length, now.length - suffix.length);
  const kept = keep(typed, prefix + suffix);
  return kept === typed ? null : { value: prefix + kept + suffix, caret: prefix.length + kept.length };
}

/** Puts the fitted text in the field and tells its bindings, as the edit itself would have. */
function apply(field: TextInputTarget, cut: { value: string; caret: number }, inputType: string): void {
  field.value = cut.value;
  field.setSelectionRange(cut.caret, cut.caret);
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType }));
}

/** A Svelte action: `use:limitTyping={keep}` on a text input or text area. */
export function limitTyping(field: TextInputTarget, keep: KeepTyped) {
  let rule = keep;
  let composing: Selection | null = null;

  // An insertion that would go past the limit is cut before the field takes it, so the bindings
  // hear of the kept text alone.
  const onbeforeinput = (e: Event) => {
    if (!(e instanceof InputEvent) || !e.inputType.startsWith('insert') || e.isComposing || !e.cancelable) return;
    const given = e.data ?? e.dataTransfer?.getData('text/plain') ?? '';
    // A one-line field drops line breaks from what comes in.
    const typed = field instanceof HTMLInputElement ? given.replace(/[\r\n]/g, '') : given;
    const cut = fitEdit(selectionOf(field), insertInto(selectionOf(field), typed), rule);
    if (!cut) return;
    e.preventDefault();
    apply(field, cut, e.inputType);
  };
  // A composition cannot be held back while it runs: cutting it would end it. It is fitted once ended.
  const oncompositionstart = () => {
    composing = selectionOf(field);
  };
  const oncompositionend = () => {
    const cut = composing && fitEdit(composing, field.value, rule);
    composing = null;
    if (cut) apply(field, cut, 'insertCompositionText');
  };

  field.addEventListener('beforeinput', onbeforeinput);
  field.addEventListener('compositionstart', oncompositionstart);
  field.addEventListener('compositionend', oncompositionend);
  return {
    update(next: KeepTyped) {
      rule = next;
    },
    destroy() {
      field.removeEventListener('beforeinput', onbeforeinput);
      field.removeEventListener('compositionstart', oncompositionstart);
      field.removeEventListener('compositionend', oncompositionend);
    }
  };
}

/** The field's text once `typed` stands in place of its selection. */
function insertInto({ value, start, end }: Selection, typed: string): string {
  return value.slice(0, start) + typed + value.slice(end);
}
