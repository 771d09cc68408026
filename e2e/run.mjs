// Runs every end-to-end test file (e2e/*.test.mjs) with Node's test runner: one file per two
// processor cores, at most four at a time. Each file runs its own program, display and driver,
// and a program starting on a core it shares with three others is slow enough to miss waits.
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const files = readdirSync(here)
  .filter((f) => f.endsWith('.test.mjs'))
  .sort()
  .map((f) => join(here, f));
if (files.length === 0) process.exit(0);
const filter = process.argv.slice(2);
const concurrency = Math.max(1, Math.min(4, Math.floor(availableParallelism() / 2)));
const result = spawnSync(
  process.execPath,
  ['--test', `--test-concurrency=${concurrency}`, '--test-timeout=300000', '--test-reporter=spec', ...filter.flatMap((f) => ['--test-name-pattern', f]), ...files],
  { stdio: 'inherit' }
);
process.exit(result.status ?? 1);
