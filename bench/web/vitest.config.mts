// Runs the front end's benchmarks with the front end's own build settings, so that Svelte
// compiles the stores as the browser gets them (a plain Node run would get the server build,
// where runes are inert). Run from web/:
//   npx vitest run --config ../bench/web/vitest.config.mts
import { fileURLToPath } from 'node:url';
import frontEnd from '../../web/vite.config';

const { projects: _projects, ...shared } = frontEnd.test ?? {};

export default {
  ...frontEnd,
  // The benchmarks live outside the front end's folder.
  server: { fs: { allow: [fileURLToPath(new URL('../..', import.meta.url))] } },
  test: {
    ...shared,
    environment: 'jsdom',
    dir: fileURLToPath(new URL('.', import.meta.url)),
    include: ['**/*.bench.ts'],
    // One file at a time: benchmarks in parallel workers disturb each other's figures.
    fileParallelism: false,
    testTimeout: 600_000
  }
};
