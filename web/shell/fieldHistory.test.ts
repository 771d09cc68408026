import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { fieldHistoryKey, noteBeforeInput, noteFocus, noteInput } from './fieldHistory';

beforeAll(() => {
  window.addEventListener('focusin', noteFocus, true);
  window.addEventListener('beforeinput', noteBeforeInput, true);
  window.addEventListener('input', noteInput);
  window.addEventListener('keydown', (e) => fieldHistoryKey(e));
});

afterEach(() => document.body.replaceChildren());

function field(value = '') {
  const input = document.createElement('input');
  input.value = value;
  document.body.append(input);
  input.focus();
  input.setSelectionRange(value.length, value.length);
  const seen: string[] = [];
  input.addEventListener('input', () => seen.push(input.value));
  return { input, seen };
}

/** What the web view does for one edit: beforeinput, the change, input. */
function edit(input: HTMLInputElement, inputType: string, change: (value: string) => string) {
  input.dispatchEvent(new InputEvent('beforeinput', { bubbles: true, inputType }));
  input.value = change(input.value);
  input.setSelectionRange(input.value.length, input.value.length);
  input.dispatchEvent(new InputEvent('input', { bubbles: true, inputType }));
}

function type(input: HTMLInputElement, text: string) {
  for (const ch of text) edit(input, 'insertText', (v) => v + ch);
}

function press(input: HTMLInputElement, key: string, mods: KeyboardEventInit = {}) {
  const e = new KeyboardEvent('keydown', { key, ctrlKey: true, bubbles: true, cancelable: true, ...mods });
  input.dispatchEvent(e);
  return e.defaultPrevented;
}

describe('undo and redo inside a text field', () => {
  it('a run of typing is one step; Ctrl+Z undoes it and tells the binding, Ctrl+Y and Ctrl+Shift+Z redo', () => {
    const { input, seen } = field('Spring');
    type(input, ' Roster');
    edit(input, 'deleteContentBackward', (v) => v.slice(0, -1));
    seen.length = 0;
    expect(press(input, 'z')).toBe(true);
    expect(input.value).toBe('Spring Roster');
    expect(press(input, 'z')).toBe(true);
    expect(input.value).toBe('Spring');
    expect(seen).toEqual(['Spring Roster', 'Spring']);
    press(input, 'z');
    expect(input.value).toBe('Spring');
    press(input, 'y');
    expect(input.value).toBe('Spring Roster');
    press(input, 'Z', { shiftKey: true });
    expect(input.value).toBe('Spring Roste');
  });

  it('a paste is a step of its own, and a new edit after undo drops the redo', () => {
    const { input } = field('');
    type(input, 'ab');
    edit(input, 'insertFromPaste', (v) => v + 'XYZ');
    type(input, 'c');
    press(input, 'z');
    expect(input.value).toBe('abXYZ');
    press(input, 'z');
    expect(input.value).toBe('ab');
    type(input, 'q');
    press(input, 'y');
    expect(input.value).toBe('abq');
  });

  it('keeps its steps in a field that rewrites what is typed', () => {
    const { input } = field('1.0');
    input.addEventListener('input', () => (input.value = input.value.replace(/[^0-9.]/g, '')));
    type(input, '2');
    type(input, 'x');
    type(input, '3');
    expect(input.value).toBe('1.023');
    press(input, 'z');
    expect(input.value).toBe('1.0');
  });

  it('works in number fields too, which have no selection', () => {
    const input = document.createElement('input');
    input.type = 'number';
    input.value = '7';
    document.body.append(input);
    input.focus();
    for (const digit of ['4', '2']) {
      input.dispatchEvent(new InputEvent('beforeinput', { bubbles: true, inputType: 'insertText' }));
      input.value += digit;
      input.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
    }
    expect(press(input, 'z')).toBe(true);
    expect(input.value).toBe('7');
  });

  it('forgets its steps when the text was set from outside (a document undo, a new project)', () => {
    const { input } = field('');
    type(input, 'abc');
    input.value = 'from the store';
    press(input, 'z');
    expect(input.value).toBe('from the store');
  });

  it('leaves other keys, read-only fields and elements that are no text field alone', () => {
    const { input } = field('');
    type(input, 'abc');
    expect(press(input, 'z', { ctrlKey: false })).toBe(false);
    expect(press(input, 's')).toBe(false);
    input.readOnly = true;
    expect(press(input, 'z')).toBe(false);
    const box = document.createElement('div');
    document.body.append(box);
    const handler = vi.fn();
    box.addEventListener('keydown', handler);
    expect(press(box as unknown as HTMLInputElement, 'z')).toBe(false);
  });
});
