// What a control that takes the user to another tab opened there, for the focus to land on.
import { detailField } from '../editors/shared/leaveFocus';

/** Whether the roving tab stop stands for what is chosen: itself selected or pressed, or its active row selected. */
function standsForChoice(stop: HTMLElement): boolean {
  const active = stop.getAttribute('aria-activedescendant');
  const chosen = active ? document.getElementById(active) : stop;
  return chosen?.getAttribute('aria-selected') === 'true' || chosen?.getAttribute('aria-pressed') === 'true';
}

/**
 * The panel's tab stop on what is chosen there: a list on its selected row (the innermost list,
 * the last one), the selected sprite cell, the drilled graph node; else the first field of the
 * record's detail, when its row is not drawn; else nothing.
 */
export function openedStop(panel: Element): HTMLElement | null {
  const chosen = [...panel.querySelectorAll<HTMLElement>('[tabindex="0"]')].filter(
    (stop) => !stop.closest('[hidden], [inert], [aria-hidden="true"]') && standsForChoice(stop)
  );
  return chosen.at(-1) ?? detailField(panel);
}
