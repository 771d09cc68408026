// Where a text field's caret stands on screen, for a menu opened from the keys to appear there as a
// right click's appears at the pointer. Fields have no API for it: the text up to the caret is
// laid out apart in the field's font, and the caret stands where that text ends.

import type { TextInputTarget } from './textInputMenu';

/** The properties that decide how wide the field draws its text. */
const textLayout = [
  'font-family', 'font-size', 'font-style', 'font-weight', 'font-stretch', 'font-variant', 'font-kerning',
  'letter-spacing', 'word-spacing', 'text-transform'
];

/** The point under the field at its caret (the selection's end), so that the menu hides none of its text. */
export function caretPoint(field: TextInputTarget): { x: number; y: number } {
  const box = field.getBoundingClientRect();
  const style = getComputedStyle(field);
  const text = document.createElement('span');
  for (const property of textLayout) text.style.setProperty(property, style.getPropertyValue(property));
  Object.assign(text.style, { position: 'fixed', left: '0', top: '0', visibility: 'hidden', whiteSpace: 'pre' });
  text.textContent = field.value.slice(0, field.selectionEnd ?? field.value.length);
  document.body.append(text);
  const width = text.getBoundingClientRect().width;
  text.remove();
  const x = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft) + width - field.scrollLeft;
  return { x: Math.min(Math.max(x, box.left), box.right), y: box.bottom };
}
