import { afterEach, expect, test } from 'vitest';
import { firstTabStop, focusPageStart } from './pageFocus';

afterEach(() => document.body.replaceChildren());

test('the first tab stop skips what Tab passes over', () => {
  document.body.innerHTML = `<div id="page">
    <button disabled>Off</button><span tabindex="-1">Not in order</span><div hidden><button>Hidden</button></div>
    <input type="hidden"><a>No address</a><button>First</button><input>
  </div>`;
  expect(firstTabStop(document.getElementById('page')!)?.textContent).toBe('First');
});

test.each([
  ['nothing focused: the page start takes the focus', false, 'Start'],
  ['something focused: it keeps the focus', true, 'Other']
])('%s', (_name, focusOther, expected) => {
  document.body.innerHTML = `<button>Other</button><main data-page-start><button>Start</button></main>`;
  if (focusOther) document.querySelector<HTMLButtonElement>('button')!.focus();
  focusPageStart();
  expect(document.activeElement?.textContent).toBe(expected);
});
