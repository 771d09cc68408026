// Undo and redo of the typing inside one text field. The web view keeps no such history of its
// own here, so Ctrl+Z in a field would do nothing at all. Each field remembers its earlier texts;
// an undo puts one back and sends an input event, so that the field's binding (and through it
// the document's history) follows as if the user had typed it.

import { textInputTarget, type TextInputTarget } from './textInputMenu';

interface FieldState {
  value: string;
  start: number;
  end: number;
}

type EditKind = 'insert' | 'delete' | 'other';

interface FieldRecord {
  undo: FieldState[];
  redo: FieldState[];
  /** The text as the last edit left it; a different text means the field was set from outside. */
  last: string;
  /** What the last edit did and where its caret ended, so that a run of typing is one step. */
  lastKind: EditKind | null;
  lastCaret: number;
  /** The state just before the edit under way, taken at its beforeinput. */
  before: FieldState | null;
}

const stepLimit = 100;
const records = new WeakMap<TextInputTarget, FieldRecord>();
let replaying = false;

/** The fields typed into: the text fields of the text menu, and number fields. */
function fieldOf(target: EventTarget | null): TextInputTarget | null {
  if (target instanceof HTMLInputElement && target.type === 'number') return target;
  return textInputTarget(target);
}

function stateOf(el: TextInputTarget): FieldState {
  return { value: el.value, start: el.selectionStart ?? el.value.length, end: el.selectionEnd ?? el.value.length };
}

function kindOf(inputType: string | undefined): EditKind {
  if (inputType?.startsWith('insert') && inputType !== 'insertFromPaste') return 'insert';
  if (inputType?.startsWith('delete') && inputType !== 'deleteByCut') return 'delete';
  return 'other';
}

function recordOf(el: TextInputTarget): FieldRecord {
  let record = records.get(el);
  if (!record || record.last !== el.value) {
    // New to us, or its text was set from outside (an undo of the document, a new project): the
    // earlier texts no longer lead here.
    record = { undo: [], redo: [], last: el.value, lastKind: null, lastCaret: -1, before: null };
    records.set(el, record);
  }
  return record;
}

/** A field that takes the focus starts from the text it shows. */
export function noteFocus(e: Event): void {
  const el = fieldOf(e.target);
  if (el && !replaying) recordOf(el);
}

/** Before an edit: the state it starts from. */
export function noteBeforeInput(e: Event): void {
  const el = fieldOf(e.target);
  if (!el || replaying) return;
  recordOf(el).before = stateOf(el);
}

/**
 * After an edit, once the field's own handlers have run (listen in the bubbling phase: a field
 * may rewrite what was typed): one more step, or the same step when it continues a run of typing
 * or deleting.
 */
export function noteInput(e: Event): void {
  const el = fieldOf(e.target);
  if (!el || replaying) return;
  const record = records.get(el);
  if (!record) {
    recordOf(el);
    return;
  }
  const before = record.before ?? { value: record.last, start: record.last.length, end: record.last.length };
  record.before = null;
  if (before.value === el.value) return;
  const kind = kindOf((e as InputEvent).inputType);
  const continues = kind !== 'other' && kind === record.lastKind && before.start === before.end && before.start === record.lastCaret;
  if (!continues) {
    record.undo.push(before);
    if (record.undo.length > stepLimit) record.undo.shift();
  }
  record.redo.length = 0;
  record.last = el.value;
  record.lastKind = kind;
  record.lastCaret = el.selectionEnd ?? el.value.length;
}

/** Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z in a text field; true when the key was the field's. */
export function fieldHistoryKey(e: KeyboardEvent): boolean {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return false;
  const key = e.key.toLowerCase();
  const step = key === 'z' ? (e.shiftKey ? 'redo' : 'undo') : key === 'y' ? 'redo' : null;
  const el = fieldOf(e.target);
  if (step === null || !el || el.readOnly || el.disabled) return false;
  e.preventDefault();
  const record = recordOf(el);
  const [from, to] = step === 'undo' ? [record.undo, record.redo] : [record.redo, record.undo];
  const state = from.pop();
  if (!state) return true;
  to.push(stateOf(el));
  show(el, record, state);
  return true;
}

function show(el: TextInputTarget, record: FieldRecord, state: FieldState): void {
  el.value = state.value;
  try {
    el.setSelectionRange(state.start, state.end);
  } catch {
    // Number fields have no selection to put back.
  }
  record.last = state.value;
  record.lastKind = null;
  replaying = true;
  try {
    el.dispatchEvent(new Event('input', { bubbles: true }));
  } finally {
    replaying = false;
  }
  // A field that changes the text it is given (a sanitised version) keeps what it shows.
  record.last = el.value;
}
