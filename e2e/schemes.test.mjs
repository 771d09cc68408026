// The program's two schemes as a page script meets them: asset: serves the sprite files of this
// copy's own working folder and nothing else under the cache folder or beyond it, and app: runs
// commands only from the bridge's POST, refusing every other method on the command path instead of
// answering with the entry page.
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, stat, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeXdg, startApp } from './harness.mjs';
import { menu, tab, until } from './page.mjs';
import { createBlankProject } from './seededProject.mjs';

/** What the page gets for a URL: { status, body } (a Buffer), or status 0 when refused outright. */
async function fetchFromPage(app, url, method = 'GET') {
  const { status, bytes } = await app.driver.executeAsyncScript(
    `const [url, method, done] = arguments;
     fetch(url, { method }).then(
       async (r) => done({ status: r.status, bytes: [...new Uint8Array(await r.arrayBuffer())] }),
       () => done({ status: 0, bytes: [] }));`,
    url,
    method
  );
  return { status, body: Buffer.from(bytes) };
}

/** This copy's working folder: the one folder of the working root that the test did not make. */
async function ownWorkingFolder(app, made) {
  const root = join(app.appCache, 'sprite-workspace');
  for (const name of await readdir(root))
    if (!made.includes(name) && (await stat(join(root, name))).isDirectory()) return join(root, name);
  throw new Error('no working folder');
}

/**
 * Waits until the sprite images in view on the visible tab have loaded with pixels and none is
 * marked damaged, as one whose file is refused would be. Images out of view load lazily.
 */
const spriteImagesLoaded = (app) =>
  until(
    app,
    `const panel = document.querySelector('[role=tabpanel]:not([hidden])');
     const inView = (i) => { const r = i.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth; };
     const imgs = [...panel.querySelectorAll('img')].filter((i) => i.src.startsWith('asset:') && inView(i));
     return !panel.querySelector('[aria-label="Damaged sprite"]') && imgs.length > 0 && imgs.every((i) => i.complete && i.naturalWidth > 0);`,
    'the sprite images in view drawn'
  );

test('the asset scheme serves this copy\'s own sprites and nothing else', async (t) => {
  // A cache folder whose name holds a space, a hash and a backslash, all ordinary in a Linux name.
  const xdg = await makeXdg();
  xdg.cache = join(xdg.root, 'cache a b#1 back\\slash');
  await mkdir(xdg.cache);
  const outside = join(xdg.root, 'secret.txt');
  await writeFile(outside, 'outside');
  const app = await startApp({ xdg });
  t.after(() => app.stop());
  const src = (path) => app.exec('return window.__NIMBREL__.convertFileSrc(arguments[0])', path);

  await createBlankProject(app);
  const root = join(app.appCache, 'sprite-workspace');
  // Another running copy's folder, made after this copy's start so that its clean-up leaves it be.
  const otherPid = '4194303';
  await mkdir(join(root, otherPid));
  await writeFile(join(root, otherPid, '0.png'), 'another copy\'s sprite');
  await writeFile(join(root, `${otherPid}.lock`), '');
  const own = await ownWorkingFolder(app, [otherPid]);
  const ownLock = `${own}.lock`;
  const probe = join(app.appCache, 'probe');
  await mkdir(probe);
  await writeFile(join(probe, 'a b#1.txt'), 'inside the cache folder');
  await writeFile(join(xdg.cache, 'beside.txt'), 'beside');
  await symlink(outside, join(own, '9999.png'));
  await symlink(join(root, otherPid, '0.png'), join(own, '9998.png'));
  // WebKit keeps files of its own under the cache folder; one of them, whichever this version has.
  const webkitFile = await (async function firstFile(dir) {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isFile()) return path;
      if (entry.isDirectory()) {
        const found = await firstFile(path);
        if (found) return found;
      }
    }
    return null;
  })(join(app.appCache, 'webkit'));
  assert.ok(webkitFile, 'WebKit left no file under the cache folder');

  const ownSprite = await readFile(join(own, '0.png'));
  const rows = [
    ['this copy\'s sprite', await src(join(own, '0.png')), 200],
    ['another copy\'s sprite', await src(join(root, otherPid, '0.png')), 403],
    ['this copy\'s lock file', await src(ownLock), 403],
    ['another copy\'s lock file', await src(join(root, `${otherPid}.lock`)), 403],
    ['a file of WebKit\'s', await src(webkitFile), 403],
    ['a file of the cache folder', await src(join(probe, 'a b#1.txt')), 403],
    ['a file beside the cache folder', await src(join(xdg.cache, 'beside.txt')), 403],
    ['a file outside every cache folder', await src(outside), 403],
    ['/etc/passwd', await src('/etc/passwd'), 403],
    ['a sprite name linked to a file outside', await src(join(own, '9999.png')), 403],
    ['a sprite name linked to another copy\'s sprite', await src(join(own, '9998.png')), 403],
    ['dot segments to another copy', `asset://localhost${own}/../${otherPid}/0.png`, 403],
    ['encoded dot segments to another copy', `asset://localhost${own}/%2E%2E/${otherPid}/0.png`, 403],
    ['encoded separators to another copy', `asset://localhost${own}%2F..%2F${otherPid}%2F0.png`, 403],
    ['dot segments out of the working folder', `asset://localhost${own}/../../../beside.txt`, 403],
  ];
  const seen = [];
  for (const [what, url] of rows) seen.push([what, (await fetchFromPage(app, url)).status]);
  assert.deepEqual(seen, rows.map(([what, , status]) => [what, status]));
  assert.deepEqual((await fetchFromPage(app, rows[0][1])).body, ownSprite);

  // The page's own sprite images still load, and again once another project took the folder over.
  await tab(app, 'Sprites');
  await spriteImagesLoaded(app);
  await menu(app, 'File', 'Close Project');
  await until(app, `return location.pathname !== '/project'`, 'the launch page');
  await createBlankProject(app);
  await tab(app, 'Sprites');
  await spriteImagesLoaded(app);
});

test('the command path refuses every method but the bridge\'s POST', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const seen = [];
  for (const method of ['PUT', 'DELETE', 'PATCH', 'OPTIONS', 'HEAD', 'GET']) {
    const { status, body } = await fetchFromPage(app, 'app://localhost/invoke', method);
    seen.push([method, status, /<html/i.test(body.toString())]);
  }
  assert.deepEqual(seen, ['PUT', 'DELETE', 'PATCH', 'OPTIONS', 'HEAD', 'GET'].map((method) => [method, 405, false]));

  // The entry page is still the answer to "/", and a missing file is still missing.
  const entry = await fetchFromPage(app, 'app://localhost/index.html');
  assert.equal(entry.status, 200);
  assert.deepEqual((await fetchFromPage(app, 'app://localhost/')).body, entry.body);
  assert.match(entry.body.toString(), /<html/i);
  assert.equal((await fetchFromPage(app, 'app://localhost/_app/no-such-file.js')).status, 404);
  // The bridge's own large requests still reach the command path.
  const path = join(app.xdg.root, 'large.nmbr');
  assert.deepEqual(await app.invoke('save_project', { path, projectJson: JSON.stringify({ note: 'x'.repeat(100_000) }) }), { ok: true, value: null });
  await stat(path);
});
