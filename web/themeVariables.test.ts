// A style variable that nothing defines makes its property fall back silently (a colour simply
// does not show), so every variable the front end reads must be defined by its style sheets.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';

const root = dirname(fileURLToPath(import.meta.url));
const skipped = new Set(['node_modules', 'build', '.svelte-kit', 'static']);

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (skipped.has(entry.name)) return [];
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|svelte|css)$/.test(entry.name) ? [path] : [];
  });
}

test('every style variable that is read is defined', () => {
  const defined = new Set<string>();
  const read = new Map<string, string>();
  for (const file of sources(root)) {
    const text = readFileSync(file, 'utf8');
    // Declarations in sheets and style blocks, `style:--name` directives and setProperty calls.
    for (const [, name] of text.matchAll(/(?:^|[;{\s])(--[\w-]+)\s*:/gm)) defined.add(name);
    for (const [, name] of text.matchAll(/style:(--[\w-]+)/g)) defined.add(name);
    for (const [, name] of text.matchAll(/setProperty\(\s*['"](--[\w-]+)/g)) defined.add(name);
    for (const [, name] of text.matchAll(/var\(\s*(--[\w-]+)/g)) if (!read.has(name)) read.set(name, relative(root, file));
  }
  const undefinedVariables = [...read].filter(([name]) => !defined.has(name)).map(([name, file]) => `${name} (${file})`);
  expect(undefinedVariables).toEqual([]);
});
