// The only module that touches the desktop shell's injected object. Everything else imports from here.

export interface NimbrelShell {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  convertFileSrc(path: string): string;
}

declare global {
  interface Window {
    __NIMBREL__?: NimbrelShell;
  }
}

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

/** Turns an absolute file path into a URL of the shell's asset scheme. */
export function convertFileSrc(path: string): string {
  const s = shell();
  return s ? s.convertFileSrc(path) : path;
}

/** Shows window "main"; the window is created hidden until the page is ready to draw. */
export async function showMainWindow(): Promise<void> {
  if (!isDesktop()) return;
  await invoke('plugin:window|show');
}
