import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
export default {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false }),
    files: { routes: 'routes', appTemplate: 'app.html', assets: 'static', lib: '.' },
    outDir: '.svelte-kit',
    // One entry page: the shell answers every route with index.html, so the router runs in the page.
    router: { type: 'pathname' },
    output: { bundleStrategy: 'split' }
  }
};
