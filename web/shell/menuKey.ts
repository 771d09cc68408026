// The keys that open the context menu of the focused item.

/** The menu key, or Shift+F10 with no other modifier. */
export function opensContextMenu(e: KeyboardEvent): boolean {
  return e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey);
}
