import { describe, expect, it } from 'vitest';
import { editorShortcut, isReservedBrowserKey } from './keys';

const input = document.createElement('input');
const area = document.createElement('textarea');
const editable = document.createElement('div');
editable.contentEditable = 'true';
const plain = document.createElement('div');
// jsdom has no isContentEditable; the browser derives it from the attribute.
Object.defineProperty(editable, 'isContentEditable', { value: true });

const press = (key: string, mods: Partial<KeyboardEvent> = {}, target: EventTarget = plain) => ({
  key,
  code: key === 'Tab' ? 'Tab' : `Key${key.toUpperCase()}`,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  target,
  ...mods
});

describe('editor shortcuts', () => {
  it.each([
    [press('s', { ctrlKey: true }), 'save'],
    [press('S', { ctrlKey: true, shiftKey: true }), 'saveAs'],
    [press('s', { metaKey: true }, input), 'save'],
    [press('O', { ctrlKey: true, shiftKey: true }), 'open'],
    [press('n', { ctrlKey: true }, area), 'new'],
    [press('z', { ctrlKey: true }), 'undo'],
    [press('Z', { ctrlKey: true, shiftKey: true }), 'redo'],
    [press('y', { ctrlKey: true }), 'redo'],
    [press('z', { ctrlKey: true }, input), null],
    [press('Z', { ctrlKey: true, shiftKey: true }, area), null],
    [press('y', { ctrlKey: true }, editable), null],
    [press('Tab', { ctrlKey: true }, input), 'nextTab'],
    [press('Tab', { ctrlKey: true, shiftKey: true }), 'previousTab'],
    [press('Unidentified', { ctrlKey: true, shiftKey: true, code: 'Tab' }), 'previousTab'],
    [press('s'), null],
    [press('Tab'), null],
    [press('a', { ctrlKey: true }), null]
  ])('%o → %s', (event, expected) => {
    expect(editorShortcut(event)).toBe(expected);
  });
});

describe('reserved browser keys', () => {
  it.each([
    [{ key: 'F5', ctrlKey: false, metaKey: false }, true],
    [{ key: 'F3', ctrlKey: false, metaKey: false }, true],
    [{ key: 'r', ctrlKey: true, metaKey: false }, true],
    [{ key: 'R', ctrlKey: true, metaKey: false }, true],
    [{ key: 'f', ctrlKey: false, metaKey: true }, true],
    [{ key: 'g', ctrlKey: true, metaKey: false }, true],
    [{ key: 'p', ctrlKey: true, metaKey: false }, true],
    [{ key: 'r', ctrlKey: false, metaKey: false }, false],
    [{ key: 's', ctrlKey: true, metaKey: false }, false]
  ])('%o is reserved: %s', (event, expected) => {
    expect(isReservedBrowserKey(event)).toBe(expected);
  });
});
