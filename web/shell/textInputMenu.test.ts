import { afterEach, describe, expect, it, vi } from 'vitest';
import { cutSelection, maskedFieldAttributes, pasteClipboard, textInputMenuItems, textInputTarget } from './textInputMenu';

// The shell's clipboard cannot run here: stand in for the injected bridge object.
function fakeShell(clipboard: { text: string; failWrites?: boolean }) {
  window.__NIMBREL__ = {
    convertFileSrc: (p) => p,
    invoke: async (name, args) => {
      if (name === 'plugin:clipboard-manager|read_text') return clipboard.text;
      if (name === 'plugin:clipboard-manager|write_text') {
        if (clipboard.failWrites) throw new Error('no clipboard');
        clipboard.text = String(args?.text);
        return null;
      }
      throw new Error(`unexpected ${name}`);
    }
  };
}

function field(value: string, start: number, end: number, attrs: Record<string, string> = {}) {
  const input = document.createElement('input');
  for (const [k, v] of Object.entries(attrs)) input.setAttribute(k, v);
  input.value = value;
  document.body.append(input);
  input.setSelectionRange(start, end);
  const onInput = vi.fn();
  input.addEventListener('input', onInput);
  return { input, onInput };
}

afterEach(() => {
  delete window.__NIMBREL__;
  document.body.replaceChildren();
});

describe('text-input menu', () => {
  it.each([
    ['input', {}, true],
    ['input', { type: 'search' }, true],
    ['input', { type: 'password' }, true],
    ['input', { type: 'email' }, true],
    ['input', { type: 'number' }, false],
    ['input', { type: 'checkbox' }, false],
    ['textarea', {}, true],
    ['label', {}, false]
  ])('a right click on <%s %o> opens the menu: %s', (tag, attrs, opens) => {
    const el = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v as string);
    expect(textInputTarget(el) !== null).toBe(opens);
  });

  it.each<[string, Record<string, string>, string[]]>([
    ['an editable field', {}, []],
    ['a read-only field', { readonly: '' }, ['Cut', 'Paste']],
    ['a disabled field', { disabled: '' }, ['Cut', 'Paste']],
    ['a read-only mask of a secret', { readonly: '', ...maskedFieldAttributes }, ['Cut', 'Copy', 'Paste']],
    ['a password field', { type: 'password' }, ['Cut', 'Copy']]
  ])('always shows the four rows; in %s these are disabled: %j', (_name, attrs, disabled) => {
    const rows = textInputMenuItems(field('x', 0, 1, attrs).input);
    expect(rows.map((r) => r.label)).toEqual(['Cut', 'Copy', 'Paste', 'Select All']);
    expect(rows.filter((r) => r.disabled).map((r) => r.label)).toEqual(disabled);
  });

  it('Paste replaces the selection, leaves the caret after it and commits once', async () => {
    fakeShell({ text: 'NEW' });
    const { input, onInput } = field('abcdef', 1, 4);
    await pasteClipboard(input);
    expect(input.value).toBe('aNEWef');
    expect(input.selectionStart).toBe(4);
    expect(onInput).toHaveBeenCalledOnce();
  });

  it('Paste of an empty clipboard, or with no clipboard at all, changes nothing', async () => {
    const { input, onInput } = field('abc', 0, 3);
    await pasteClipboard(input);
    fakeShell({ text: '' });
    await pasteClipboard(input);
    expect([input.value, onInput.mock.calls.length]).toEqual(['abc', 0]);
  });

  it('Cut removes the selection only once the clipboard holds it', async () => {
    const clipboard = { text: '', failWrites: true };
    fakeShell(clipboard);
    const { input, onInput } = field('keep this', 0, 4);
    await cutSelection(input);
    expect([input.value, onInput.mock.calls.length]).toEqual(['keep this', 0]);

    clipboard.failWrites = false;
    await cutSelection(input);
    expect([input.value, clipboard.text, onInput.mock.calls.length]).toEqual([' this', 'keep', 1]);
  });
});
