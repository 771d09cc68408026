// A benchmark run with NIMBREL_BENCH_SMOKE=1 goes through every step it measures once, on tiny
// inputs, so that a test can show the benchmark still works without waiting for its figures.
export const smoke = process.env.NIMBREL_BENCH_SMOKE === '1';

/** The full run's value, or the smoke run's. */
export const sized = (full, tiny) => (smoke ? tiny : full);
