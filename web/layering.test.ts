// The front end's folders form levels, and a folder imports only from its own level or below:
// services, then the document, then the features, then the frame, then the routes. And only the
// store's own operations change the document.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';

const root = dirname(fileURLToPath(import.meta.url));

const levels: Record<string, number> = {
  shell: 0,
  document: 1,
  files: 2,
  author: 2,
  sprites: 2,
  editors: 2,
  evolution: 2,
  firmware: 2,
  clips: 2,
  import: 2,
  frame: 3,
  routes: 4
};
/**
 * Pure TypeScript: they may import each other and nothing else of the front end. The evolution
 * folder also holds the components of its tab; those draw with services and sprites like any
 * feature's components, while its TypeScript stays pure.
 */
const pure = new Set(['document', 'evolution']);
const componentsMayDraw = new Set(['evolution']);

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(ts|svelte)$/.test(entry.name) ? [path] : [];
  });
}

function topFolder(path: string): string {
  return relative(root, path).split(/[\\/]/)[0];
}

test('no folder imports from a folder above it, and the pure folders import only pure folders', () => {
  const wrong: string[] = [];
  for (const folder of Object.keys(levels)) {
    let files: string[];
    try {
      files = sources(join(root, folder));
    } catch {
      continue;
    }
    for (const file of files) {
      const text = readFileSync(file, 'utf8');
      for (const [, spec] of text.matchAll(/(?:from|import)\s*\(?\s*['"](\.{1,2}\/[^'"]+)['"]/g)) {
        const target = topFolder(resolve(dirname(file), spec));
        if (target === folder || !(target in levels)) continue;
        const upward = levels[target] > levels[folder];
        const component = file.endsWith('.svelte') && componentsMayDraw.has(folder);
        const impure = pure.has(folder) && !pure.has(target) && !component;
        if (upward || impure) wrong.push(`${relative(root, file)} -> ${spec}`);
      }
    }
  }
  expect(wrong).toEqual([]);
});

test('outside the document folder nothing writes into the store\'s document', () => {
  // An assignment, or a list change, through a path that starts at a store's `data`.
  const write = /\b(?:projectStore|store)\.data(?:\.\w+|\[[^\]]+\])*(?:\s*(?:[-+*/]?=(?!=)|\+\+|--)|\.(?:push|pop|shift|unshift|splice|sort|reverse|fill)\()/;
  const wrong: string[] = [];
  for (const folder of Object.keys(levels).filter((name) => name !== 'document')) {
    let files: string[];
    try {
      files = sources(join(root, folder));
    } catch {
      continue;
    }
    for (const file of files) {
      readFileSync(file, 'utf8')
        .split('\n')
        .forEach((line, i) => {
          if (write.test(line)) wrong.push(`${relative(root, file)}:${i + 1}: ${line.trim()}`);
        });
    }
  }
  expect(wrong).toEqual([]);
});
