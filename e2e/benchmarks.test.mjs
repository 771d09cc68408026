// The benchmarks of the real window still measure what they name: each one runs through every
// step it measures once, on tiny inputs (NIMBREL_BENCH_SMOKE=1), against the program under test,
// and must end with its figures printed. A benchmark that no longer fits the page fails here
// instead of waiting unseen for its next run.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { appBinary } from './harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** Runs the benchmark as a user would, in smoke mode; resolves with its exit and output. */
function runBenchmark(file) {
  return new Promise((done) => {
    const child = spawn(process.execPath, [join(repo, file)], {
      env: { ...process.env, NIMBREL_APP: appBinary, NIMBREL_BENCH_SMOKE: '1' },
      stdio: ['ignore', 'pipe', 'pipe']
    });
    let output = '';
    child.stdout.on('data', (d) => (output += d));
    child.stderr.on('data', (d) => (output += d));
    child.on('close', (status, signal) => done({ status, signal, output }));
  });
}

const benchmarks = [
  { file: 'bench/evolution/run-evolution-bench.mjs', last: /"All eggs" \d+ nodes drawn after [\d.]+ s/ },
  { file: 'bench/evolution/run-big-tree-bench.mjs', last: /longest without a frame +[\d.]+ s +synthetic +[\d.]+ s/ },
  { file: 'bench/import/run-egg-import-bench.mjs', last: /as the user waits, "Import" clicked to summary drawn [\d.]+/ },
  { file: 'bench/files/user-wait-bench.mjs', last: /then ready for the next action +[\d.]+ ms after the click/ }
];

for (const { file, last } of benchmarks) {
  test(`the benchmark ${file} runs to its figures`, async () => {
    const { status, signal, output } = await runBenchmark(file);
    assert.equal(status, 0, `${file} ended with ${status ?? signal}:\n${output}`);
    assert.match(output, last, output);
    assert.doesNotMatch(output, /NaN|undefined/, output);
  });
}
