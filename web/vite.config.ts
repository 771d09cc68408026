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

export default defineConfig({
  plugins: [sveltekit()],
  define: { __NIMBREL_PUBLIC_SETTINGS__: JSON.stringify(publicSettings) },
  test: {
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'build/**', '.svelte-kit/**'],
    environment: 'jsdom'
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined
});
