// Where a text field's caret stands on screen, for a menu opened from the keys to appear there as a
// right click's appears at the pointer. Fields have no API for it: a hidden copy of the field's
// box and text up to the caret is laid out, and the caret is where that text ends.

import type { TextInputTarget } from './textInputMenu';

/** The properties that decide where the field's text lies in its box. */
const layout = [
  'box-sizing', 'width', 'border-top-width', 'border-right-width', 'border-bottom-width', 'border-left-width',
  'padding-top', 'padding-right', 'padding-bottom', 'padding-left', 'font-family', 'font-size', 'font-style',
  'font-weight', 'font-stretch', 'font-variant', 'line-height', 'letter-spacing', 'word-spacing', 'text-transform',
  'text-indent', 'tab-size', 'border-style'
];

/** The point just below the caret (the selection's end), kept inside the field's box. */
export function caretPoint(field: TextInputTarget): { x: number; y: number } {
  const box = field.getBoundingClientRect();
  const style = getComputedStyle(field);
  const copy = document.createElement('div');
  for (const property of layout) copy.style.setProperty(property, style.getPropertyValue(property));
  Object.assign(copy.style, {
    position: 'fixed',
    left: '0',
    top: '0',
    visibility: 'hidden',
    overflow: 'hidden',
    whiteSpace: field instanceof HTMLTextAreaElement ? 'pre-wrap' : 'pre',
    overflowWrap: 'break-word'
  });
  copy.textContent = field.value.slice(0, field.selectionEnd ?? field.value.length);
  const caret = document.createElement('span');
  caret.textContent = '\u200b';
  copy.append(caret);
  document.body.append(copy);
  const x = box.left + caret.offsetLeft - field.scrollLeft;
  const y = box.top + caret.offsetTop + caret.offsetHeight - field.scrollTop;
  copy.remove();
  const within = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);
  return { x: within(x, box.left, box.right), y: within(y, box.top, box.bottom) };
}
