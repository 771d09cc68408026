// Where the keyboard focus goes when nothing holds it: after a dialog closed whose opener is gone
// (a closed menu, a replaced page) and when a page appears. It goes to the first control of the
// page's own content, marked `data-page-start`, rather than staying on the page body, where the
// keyboard reaches nothing.

const controls =
  'button:not(:disabled), a[href], input:not(:disabled):not([type="hidden"]), select:not(:disabled), textarea:not(:disabled), [tabindex]';

/** Also true when the focused element sits in a part just hidden (a tab left): the keys reach nothing there. */
function nothingFocused(): boolean {
  const focused = document.activeElement;
  return focused === null || focused === document.body || !focused.isConnected || focused.closest('[hidden], [inert]') !== null;
}

/** The first element of `root` that Tab stops on: shown, enabled, not taken out of the order. */
export function firstTabStop(root: ParentNode): HTMLElement | null {
  // A page without layout (a test's) draws no boxes at all; there only `hidden` hides.
  const laidOut = document.documentElement.getClientRects().length > 0;
  for (const element of root.querySelectorAll<HTMLElement>(controls)) {
    if (element.tabIndex < 0 || element.closest('[hidden], [inert]')) continue;
    if (laidOut && element.getClientRects().length === 0) continue;
    return element;
  }
  return null;
}

/** When nothing holds the focus, gives it to the page's first control. */
export function focusPageStart(): void {
  if (!nothingFocused()) return;
  const start = document.querySelector('[data-page-start]');
  if (start) firstTabStop(start)?.focus();
}

/** The element that holds the focus, if any: read as a panel appears, it is what opened the panel. */
export function focusedElement(): HTMLElement | null {
  return nothingFocused() || !(document.activeElement instanceof HTMLElement) ? null : document.activeElement;
}

/**
 * When `holder` (a pressed control, a closing dialog) has left the page or let the focus go and
 * nothing holds the focus, gives it to what `next` finds then, else to the page's start. A dialog
 * fading out keeps the focus until it leaves the page, so this waits for that, a few frames at most.
 * When the holder's panel was hidden in the meantime (the user went on to another tab), the focus is
 * that tab's to place.
 */
export function focusWhenLeft(holder: Element | null, next: () => HTMLElement | null | undefined = () => null): void {
  let frames = 60;
  const check = () => {
    if (holder?.isConnected && holder.contains(document.activeElement) && --frames > 0) {
      requestAnimationFrame(check);
      return;
    }
    // A tab shown since then has taken the focus's care over (focusWhenShown).
    if (!nothingFocused() || holder?.closest('[hidden]')) return;
    const target = next();
    if (target?.isConnected) target.focus();
    else focusPageStart();
  };
  requestAnimationFrame(check);
}

/**
 * After a switch of tab: when the focus stayed behind in the panel just hidden, or fell to the page,
 * it goes to what `opened` finds in the panel now shown, else to the page's start, the new tab.
 */
export function focusWhenShown(opened: () => HTMLElement | null | undefined): void {
  requestAnimationFrame(() => {
    if (!nothingFocused()) return;
    const target = opened();
    if (target?.isConnected) target.focus();
    else focusPageStart();
  });
}

/** After a dialog closed: its opener has had the focus back unless it is gone; then the page's start takes it. */
export function focusAfterDialog(): void {
  focusWhenLeft(document.activeElement?.closest('[role=dialog]') ?? null);
}
