import { sveltekit } from '@sveltejs/kit/vite';
import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';

// Only the public build settings reach the page; key material in the same file must never be bundled.
const settings = JSON.parse(readFileSync(new URL('../config/settings.json', import.meta.url), 'utf8'));
const publicSettings = {
  productName: settings.productName,
  version: settings.version,
  updateFeedUrl: settings.updateFeedUrl,
  aboutWebsiteUrl: settings.aboutWebsiteUrl,
  aboutSupportUrl: settings.aboutSupportUrl
};

const defaultExclude = ['node_modules/**', 'build/**', '.svelte-kit/**'];
const pureTests = ['document/**/*.test.ts', 'evolution/**/*.test.ts', 'layering.test.ts', 'themeVariables.test.ts'];

export default defineConfig({
  plugins: [sveltekit()],
  define: { __NIMBREL_PUBLIC_SETTINGS__: JSON.stringify(publicSettings) },
  test: {
    exclude: defaultExclude,
    // Component tests open dialogs and wait for them; a machine shared by many builds is slow.
    // Their hooks unmount those dialogs and get the same time.
    testTimeout: 15_000,
    hookTimeout: 15_000,
    projects: [
      // The document model and the evolution rules are pure TypeScript: their tests run without a
      // DOM, so that a dependency on one fails there instead of slipping in.
      { extends: true, test: { name: 'pure', include: pureTests, environment: './pureEnvironment.ts' } },
      { extends: true, test: { name: 'page', include: ['**/*.test.ts'], exclude: [...defaultExclude, ...pureTests], environment: 'jsdom' } }
    ]
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined
});
