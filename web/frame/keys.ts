export type EditorShortcut =
  | 'save'
  | 'saveAs'
  | 'open'
  | 'new'
  | 'undo'
  | 'redo'
  | 'nextTab'
  | 'previousTab';

type KeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'target'>;

/** Inputs, text areas and editable elements keep their own meaning of Ctrl+Z and Ctrl+Y. */
export function isTextEditingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target.isContentEditable
  );
}

/** The editor page's action for a key press, or null when the page leaves the key alone. */
export function editorShortcut(e: KeyPress): EditorShortcut | null {
  if (!e.ctrlKey && !e.metaKey) return null;
  // With Shift held the web view may name the Tab key "Unidentified" (GTK's left-tab key).
  const key = e.code === 'Tab' ? 'tab' : e.key.toLowerCase();
  const inText = isTextEditingTarget(e.target);
  switch (key) {
    case 's':
      return e.shiftKey ? 'saveAs' : 'save';
    case 'o':
      return 'open';
    case 'n':
      return 'new';
    case 'z':
      if (inText) return null;
      return e.shiftKey ? 'redo' : 'undo';
    case 'y':
      return inText ? null : 'redo';
    case 'tab':
      return e.shiftKey ? 'previousTab' : 'nextTab';
    default:
      return null;
  }
}

const RESERVED_PLAIN_KEYS = new Set(['f5', 'f3']);
const RESERVED_CTRL_KEYS = new Set(['r', 'f', 'g', 'p']);

/** Keys whose web-view meaning (reload, find, print) the program never wants. */
export function isReservedBrowserKey(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  const key = e.key.toLowerCase();
  if (RESERVED_PLAIN_KEYS.has(key)) return true;
  return (e.ctrlKey || e.metaKey) && RESERVED_CTRL_KEYS.has(key);
}
