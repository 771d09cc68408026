// The keys that open the context menu of the focused item, and that menu opened from them.

/** The menu key, or Shift+F10 with no other modifier. */
export function opensContextMenu(e: KeyboardEvent): boolean {
  return e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey);
}

/** Opens the element's context menu as a right click on its middle would; false when a handler took the click. */
export function contextMenuAt(element: Element): boolean {
  const box = element.getBoundingClientRect();
  const click = new MouseEvent('contextmenu', {
    bubbles: true,
    cancelable: true,
    clientX: box.left + box.width / 2,
    clientY: box.top + box.height / 2
  });
  return element.dispatchEvent(click);
}
