import { afterEach, describe, expect, it, vi } from 'vitest';
import { convertFileSrc, invoke, isDesktop, onCloseRequested, openFileDialog } from './bridge';

type Listener = (payload: unknown) => void;

// A stand-in for the shell's injected object that records calls and lets the test raise events.
function fakeShell() {
  const calls: [string, unknown][] = [];
  const listeners = new Map<string, Listener>();
  window.__NIMBREL__ = {
    invoke: vi.fn(async (name: string, args?: Record<string, unknown>) => {
      calls.push([name, args]);
      return null;
    }),
    convertFileSrc: (p: string) => `asset://localhost${p}`,
    listen: async (event: string, handler: Listener) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    }
  };
  const raise = async (event: string) => {
    await listeners.get(event)?.(null);
  };
  return { calls, listeners, raise };
}

afterEach(() => {
  delete window.__NIMBREL__;
});

describe('outside the desktop shell', () => {
  it('reports no shell, rejects commands and leaves paths as they are', async () => {
    expect(isDesktop()).toBe(false);
    await expect(invoke('load_project', { path: '/x' })).rejects.toThrow();
    expect(convertFileSrc('/tmp/a.png')).toBe('/tmp/a.png');
  });
});

describe('close requests', () => {
  it('destroy the window once the handler is done, unless it held the close back', async () => {
    const shell = fakeShell();
    let hold = true;
    await onCloseRequested(async (e) => {
      await Promise.resolve();
      if (hold) e.preventDefault();
    });
    await shell.raise('nimbrel://close-requested');
    expect(shell.calls).toEqual([]);

    hold = false;
    await shell.raise('nimbrel://close-requested');
    expect(shell.calls).toEqual([['plugin:window|destroy', {}]]);
  });

  it('stop when the returned function is called', async () => {
    const shell = fakeShell();
    const stop = await onCloseRequested(() => {});
    stop();
    expect(shell.listeners.size).toBe(0);
  });
});

it('asks the open dialog for one file with the given options', async () => {
  const shell = fakeShell();
  await openFileDialog({ title: 'Open', filters: [{ name: 'Project', extensions: ['nmbr'] }] });
  expect(shell.calls).toEqual([
    [
      'plugin:dialog|open',
      { options: { title: 'Open', filters: [{ name: 'Project', extensions: ['nmbr'] }], multiple: false } }
    ]
  ]);
});
