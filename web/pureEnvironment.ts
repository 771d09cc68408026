// Node's globals and nothing of a page, with the modules compiled as the page gets them: the
// browser build of Svelte, whose runes react (Node's own transform gives the server build,
// where they are inert). A test of a pure module that reaches for the DOM fails here.
import type { Environment } from 'vitest/environments';

export default <Environment>{
  name: 'pure',
  transformMode: 'web',
  setup() {
    return { teardown() {} };
  }
};
