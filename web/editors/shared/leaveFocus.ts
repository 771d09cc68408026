// Where the focus goes in a roster editor when the control pressed leaves the page with the step
// it started, instead of falling to the page body, where the keyboard reaches nothing.
import { firstTabStop, focusWhenLeft } from '../../shell/pageFocus';

/**
 * A detail left (back, delete) or a new record shown from a control that goes with it: the last
 * of the editor's sidebar lists, whose active row is the record just left or shown.
 */
export function focusSidebarListAfter(pressed: HTMLElement): void {
  const editor = pressed.closest('.app-editor');
  focusWhenLeft(pressed, () => [...(editor?.querySelectorAll<HTMLElement>('.app-editor-sidebar [role=listbox]') ?? [])].at(-1));
}

/** The first control of a record's detail below its header, when `root` shows a detail. */
export function detailField(root: Element): HTMLElement | null {
  for (const part of root.querySelectorAll('.app-detail > :not(.app-detail-head)')) {
    const field = firstTabStop(part);
    if (field) return field;
  }
  return null;
}

/** A record opened from its tile: the first control of its detail below the header. */
export function focusDetailAfter(pressed: HTMLElement): void {
  const main = pressed.closest('.app-editor-main');
  focusWhenLeft(pressed, () => main && (detailField(main) ?? firstTabStop(main)));
}
