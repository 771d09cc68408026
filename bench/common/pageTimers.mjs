// In the page, for the benchmarks' scripts: `task()` waits for a task queued now (so for the
// updates the current task queued as microtasks), `frame()` for the next animation frame.
export const pageTimers = `
  const task = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(); c.port2.postMessage(0); });
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));`;
