// The realistic project the real-window benchmarks open: the realistic roster (written by the
// front end's own factories) over a working folder of sprite-like PNGs, sealed into a project file
// by the program's own save command.
import { spawnSync } from 'node:child_process';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { blob, pngBytes } from '../../e2e/images.mjs';
import { find, hasText, until } from '../../e2e/page.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** The realistic roster's JSON text, written to `out`: `sprites` in its list, `monsters` monsters. */
export function realisticJson(out, sprites, monsters = 1000) {
  const r = spawnSync('npx', ['vite-node', '../bench/web/write-realistic-document.ts', out, String(sprites), String(monsters)], {
    cwd: join(repo, 'web'),
    encoding: 'utf8'
  });
  if (r.status !== 0) throw new Error(`the realistic document could not be written: ${r.stderr}`);
  return readFile(out, 'utf8');
}

/** 64 different sprite-like PNGs, reused round the ids. */
export function spritePngs() {
  return Array.from({ length: 64 }, (_, n) =>
    pngBytes(64, 64, (x, y) => {
      const inside = (x - 32) ** 2 + (y - 32) ** 2 < 24 ** 2;
      return [(n * 37 + x * 2) & 255, (n * 11 + y * 3) & 255, (x * y) & 31, inside ? 255 : 0];
    })
  );
}

export async function must(app, name, args) {
  const r = await app.invoke(name, args);
  if (!r.ok) throw new Error(`${name}: ${r.error}`);
  return r.value;
}

/** Writes the project file through the program itself, then leaves the working folder empty. */
export async function makeProject(app, path, json, sprites) {
  const listing = JSON.parse(JSON.stringify(await must(app, 'init_sprite_workspace', { nmbrPath: null, baseCount: 0 })));
  const pngs = spritePngs();
  for (let id = 0; id < sprites; id++) await writeFile(join(listing.dir, `${id}.png`), pngs[id % pngs.length]);
  await must(app, 'save_project', { path, projectJson: json });
  await must(app, 'init_sprite_workspace', { nmbrPath: null, baseCount: 0 });
}

/**
 * One realistic project file per roster size, titled "Bench {count}", with `sprites` sprites;
 * answers their paths by size.
 */
export async function rosterProjects(app, scratch, sizes, sprites) {
  const paths = {};
  for (const count of sizes) {
    const json = (await realisticJson(join(scratch, `${count}.json`), sprites, count)).replace(
      '"rosterTitle":"Benchmark Roster"',
      `"rosterTitle":"Bench ${count}"`
    );
    paths[count] = join(scratch, `Bench ${count}.nmbr`);
    await makeProject(app, paths[count], json, sprites);
  }
  return paths;
}

/** Closes the open project, dropping the edits the measurements made, back to the launch page. */
export async function closeProject(app) {
  if (!(await app.exec(`return location.pathname === '/project'`))) return;
  await (await find(app, `//button[contains(@class,'menu-trigger')][${hasText('File')}]`, 'menu File')).click();
  await (await find(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText('Close Project')}]]`)).click();
  await until(app, `return location.pathname !== '/project' || [...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === "Don't Save")`, 'the close');
  if (await app.exec(`return location.pathname === '/project'`)) {
    await (await find(app, `//*[@role='dialog']//button[${hasText("Don't Save")}]`)).click();
  }
  await until(app, `return location.pathname !== '/project'`, 'the launch page');
}

/**
 * Puts real 48 × 48 sprite images (64 different blobs round the ids) for the ids from..to - 1 into
 * the open project's working folder through the program's own folder import, a few thousand at a
 * time so that each call answers well within the harness's wait.
 */
export async function importRealSprites(app, scratch, from, to) {
  const images = Array.from({ length: 64 }, (_, n) => blob(48, 48, (n * 47) % 360));
  for (let start = from; start < to; start += 4096) {
    const folder = join(scratch, `sprites-${start}`);
    await mkdir(folder, { recursive: true });
    for (let id = start; id < Math.min(to, start + 4096); id++) await writeFile(join(folder, `${id}.png`), images[id % images.length]);
    await must(app, 'import_sprite_folder', { srcDir: folder });
    await rm(folder, { recursive: true, force: true });
  }
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
