// Enter confirms a dialog, except where Enter already means something: a focused button or link is
// pressed, a text area gets a new line, an editable element edits. List options do confirm.
const ENTER_KEEPS_NATIVE_MEANING = 'button, a[href], textarea, [contenteditable]:not([contenteditable="false"])';

export function confirmOnEnter(action: () => void): (e: KeyboardEvent) => void {
  return (e) => {
    if (e.key !== 'Enter' || e.defaultPrevented || e.isComposing || e.repeat) return;
    if (e.ctrlKey || e.metaKey || e.altKey || e.shiftKey) return;
    const target = e.target instanceof Element ? e.target : null;
    if (target?.closest(ENTER_KEEPS_NATIVE_MEANING) && !target.closest('[role="option"]')) return;
    e.preventDefault();
    action();
  };
}
