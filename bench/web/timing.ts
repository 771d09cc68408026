// Timing helpers shared by the front end's benchmarks.

import { performance } from 'node:perf_hooks';

/** Milliseconds that `work` takes. */
export function time(work: () => void): number {
  const start = performance.now();
  work();
  return performance.now() - start;
}

/** The median of a set of runs, so one disturbed round does not decide a figure. */
export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
