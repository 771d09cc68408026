// The only module that touches the desktop shell's injected object. Everything else imports from here.
import { updateFeedUrl } from './appInfo';

export interface NimbrelShell {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  convertFileSrc(path: string): string;
  /** Subscribes to a window event; resolves with the function that removes the subscription. */
  listen?(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  /** The one cross-origin address the web view lets the page read: the update feed. */
  updateFeedUrl?: string;
}

declare global {
  interface Window {
    __NIMBREL__?: NimbrelShell;
  }
}

/** Elements carrying this attribute move the window when pressed (the element itself, not its children). */
export const DRAG_REGION_ATTRIBUTE = 'data-nimbrel-drag-region';

/** The window's events as the shell names them. */
const CLOSE_REQUESTED_EVENT = 'nimbrel://close-requested';
const RESIZED_EVENT = 'nimbrel://resize';

function shell(): NimbrelShell | undefined {
  return typeof window === 'undefined' ? undefined : window.__NIMBREL__;
}

/** True when the page runs inside the desktop shell (the command bridge is present). */
export function isDesktop(): boolean {
  return shell() !== undefined;
}

/** Invokes a program command or a framework command ("plugin:group|command"). */
export function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const s = shell();
  if (!s) return Promise.reject(new Error('The desktop shell is not available.'));
  return s.invoke(name, args) as Promise<T>;
}

/**
 * The data a command sent beside its error sentence, or null. Such a rejection is an Error whose
 * message is the sentence; every other rejection is the sentence itself.
 */
export function commandErrorDetail(error: unknown): Record<string, unknown> | null {
  const detail = error instanceof Error ? (error as Error & { detail?: unknown }).detail : undefined;
  return typeof detail === 'object' && detail !== null ? (detail as Record<string, unknown>) : null;
}

/** Turns an absolute file path into a URL of the shell's asset scheme. */
export function convertFileSrc(path: string): string {
  const s = shell();
  return s ? s.convertFileSrc(path) : path;
}

/** Where the update feed is read from: the shell's address, or the build's outside the shell. */
export function updateFeedAddress(): string {
  return shell()?.updateFeedUrl ?? updateFeedUrl;
}

function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  const s = shell();
  if (!s?.listen) return Promise.resolve(() => {});
  return s.listen(event, handler);
}

// ---- window "main" ----

/** Shows window "main"; the window is created hidden until the page is ready to draw. */
export async function showMainWindow(): Promise<void> {
  if (!isDesktop()) return;
  await invoke('plugin:window|show');
}

export function setWindowTitle(title: string): Promise<void> {
  return invoke('plugin:window|set_title', { value: title });
}

export function minimizeWindow(): Promise<void> {
  return invoke('plugin:window|minimize');
}

export function toggleMaximizeWindow(): Promise<void> {
  return invoke('plugin:window|toggle_maximize');
}

/** Asks the window to close: raises the close-requested event, which a listener may hold back. */
export function closeWindow(): Promise<void> {
  return invoke('plugin:window|close');
}

/** Destroys the window at once, without the close-requested event; the program then exits. */
export function destroyWindow(): Promise<void> {
  return invoke('plugin:window|destroy');
}

export function isWindowMaximized(): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_maximized');
}

/** Starts moving the window with the mouse button that is held down now. */
export function startDragging(): Promise<void> {
  return invoke('plugin:window|start_dragging');
}

export interface CloseRequestedEvent {
  preventDefault(): void;
}

/**
 * Listens to the window's close requests. Unless a handler calls preventDefault, the window is
 * destroyed once the handler has finished. Resolves with the function that stops listening.
 */
export function onCloseRequested(
  handler: (e: CloseRequestedEvent) => void | Promise<void>
): Promise<() => void> {
  return listen(CLOSE_REQUESTED_EVENT, async () => {
    let prevented = false;
    await handler({ preventDefault: () => (prevented = true) });
    if (!prevented) await destroyWindow();
  });
}

/** Listens to size changes of the window (also maximising and restoring). */
export function onResized(handler: () => void): Promise<() => void> {
  return listen(RESIZED_EVENT, () => handler());
}

// ---- native dialogs ----

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  /** Choose a folder instead of a file. */
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

/** Asks the user for one file (or folder); null when the dialog was cancelled. */
export function openFileDialog(opts: OpenDialogOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|open', { options: { ...opts, multiple: false } });
}

/** Asks the user where to save; null when the dialog was cancelled. */
export function saveFileDialog(opts: SaveDialogOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options: { ...opts } });
}

// ---- clipboard (plain text) ----

export function clipboardReadText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text');
}

export function clipboardWriteText(text: string): Promise<void> {
  return invoke('plugin:clipboard-manager|write_text', { text });
}

// ---- opener ----

/** Opens a mailto, tel, http or https address with the system's default handler. */
export function openUrl(url: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url });
}

/** Shows the file or folder in the system's file manager. */
export function revealItemInDir(path: string): Promise<void> {
  return invoke('plugin:opener|reveal_item_in_dir', { path });
}
