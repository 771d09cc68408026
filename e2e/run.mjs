// Runs every end-to-end test file (e2e/*.test.mjs) with Node's test runner, four files at a time.
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const files = readdirSync(here)
  .filter((f) => f.endsWith('.test.mjs'))
  .sort()
  .map((f) => join(here, f));
if (files.length === 0) process.exit(0);
const filter = process.argv.slice(2);
const result = spawnSync(
  process.execPath,
  ['--test', '--test-concurrency=4', '--test-timeout=300000', '--test-reporter=spec', ...filter.flatMap((f) => ['--test-name-pattern', f]), ...files],
  { stdio: 'inherit' }
);
process.exit(result.status ?? 1);
