import { describe, expect, it, vi } from 'vitest';
import { confirmOnEnter } from './confirmOnEnter';

document.body.innerHTML = `
  <div id="panel" tabindex="-1">
    <input id="text" />
    <input id="number" type="number" />
    <textarea id="area"></textarea>
    <button id="cancel">Cancel</button>
    <a id="link" href="https://example.org"><span id="in-link">x</span></a>
    <a id="plain-link">x</a>
    <div id="editable" contenteditable="true"></div>
    <div role="option"><button id="option-button">pick</button></div>
  </div>`;

function press(targetId: string, init: KeyboardEventInit = {}, handled = false) {
  const action = vi.fn();
  const handler = confirmOnEnter(action);
  const target = document.getElementById(targetId)!;
  const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...init });
  if (handled) event.preventDefault();
  target.addEventListener('keydown', handler, { once: true });
  target.dispatchEvent(event);
  return { ran: action.mock.calls.length === 1, prevented: event.defaultPrevented };
}

describe('Enter rule', () => {
  it.each([
    ['panel', {}, true],
    ['text', {}, true],
    ['number', {}, true],
    ['plain-link', {}, true],
    ['option-button', {}, true],
    ['cancel', {}, false],
    ['in-link', {}, false],
    ['area', {}, false],
    ['editable', {}, false],
    ['panel', { key: 'a' }, false],
    ['panel', { shiftKey: true }, false],
    ['panel', { ctrlKey: true }, false],
    ['panel', { metaKey: true }, false],
    ['panel', { altKey: true }, false],
    ['panel', { repeat: true }, false],
    ['panel', { isComposing: true }, false]
  ] as const)('Enter on #%s with %o confirms: %s', (id, init, expected) => {
    const { ran, prevented } = press(id, init);
    expect(ran).toBe(expected);
    expect(prevented).toBe(expected);
  });

  it('leaves an event that is already handled alone', () => {
    expect(press('panel', {}, true).ran).toBe(false);
  });
});
