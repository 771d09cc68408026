/** For tests in jsdom, which lays nothing out: size bindings need an observer that never reports. */
export function observeNoSizes(): void {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
