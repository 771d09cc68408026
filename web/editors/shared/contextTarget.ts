// Where a right click inside a roster editor landed.

const keepsOwnMenu = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';

/** False inside text fields and selects, whose own menu stays. */
export function editorMenuApplies(e: Event): boolean {
  return !(e.target instanceof Element && e.target.closest(keepsOwnMenu));
}

/** The number in the given data attribute of the closest element that carries it, or null. */
export function dataNumberAt(e: MouseEvent, attribute = 'data-record-id'): number | null {
  if (!(e.target instanceof Element)) return null;
  const value = e.target.closest(`[${attribute}]`)?.getAttribute(attribute);
  return value === null || value === undefined ? null : Number(value);
}

/** Whether the click landed inside an element matching the selector. */
export function landedIn(e: MouseEvent, selector: string): boolean {
  return e.target instanceof Element && e.target.closest(selector) !== null;
}
