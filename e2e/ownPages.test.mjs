// The window shows the program's own pages and nothing else reaches it: every route of the page is
// served on a reload, a navigation elsewhere is refused, nothing outside the program is fetched
// whatever a project file or a page script asks for, and a document comes back from its file as
// the very text that was saved.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { join } from 'node:path';
import { test } from 'node:test';
import { startApp } from './harness.mjs';
import { find, graphReady, hasText, menu, tab, until, waitFor, withEvidence } from './page.mjs';
import { createBlankProject, eggRecord, monsterRecord, writeSeededProject } from './seededProject.mjs';

/** A loopback server that answers every request with an empty page and keeps the paths asked. */
async function loopbackServer() {
  const seen = [];
  let heard = () => {};
  const server = createServer((req, res) => {
    seen.push(req.url);
    heard();
    res.end();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    seen,
    origin: `http://127.0.0.1:${server.address().port}`,
    /** Resolves once the server has been asked for anything. */
    asked: () => (seen.length > 0 ? Promise.resolve() : new Promise((done) => (heard = done))),
    close: () => new Promise((done) => server.close(done)),
  };
}

/** A loopback server for one test, closed after it. */
async function serverFor(t) {
  const server = await loopbackServer();
  t.after(() => server.close());
  return server;
}

/** A loopback TCP listener for one test that counts the connections made to it, whatever they send. */
async function connectionCounter(t) {
  const sockets = new Set();
  let connections = 0;
  const server = createTcpServer((socket) => {
    connections += 1;
    sockets.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  t.after(() => {
    for (const socket of sockets) socket.destroy();
    return new Promise((done) => server.close(done));
  });
  return { origin: `http://127.0.0.1:${server.address().port}`, connections: () => connections };
}

test('the window holds the program\'s own pages only', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());

  await t.test('a reload on the editor page serves the page; a missing file is still missing', async () => {
    await createBlankProject(app);
    await until(app, `return location.pathname === '/project'`, 'the editor page');
    await app.driver.navigate().refresh();
    await until(app, `return document.readyState === 'complete' && (document.contentType !== 'text/html' || document.querySelector('.status-bar') !== null)`, 'the reloaded document');
    assert.deepEqual(await app.exec(`return [document.contentType, location.pathname]`), ['text/html', '/project']);

    const status = (path) =>
      app.driver.executeAsyncScript(
        `const [path, done] = arguments;
         fetch(path).then(async (r) => done([r.status, (await r.text()).includes('__sveltekit')]), (e) => done([0, String(e)]));`,
        path
      );
    for (const [path, expected] of [
      ['/project', [200, true]],
      ['/project/', [200, true]],
      ['/', [200, true]],
      ['/_app/no-such-file.js', [404, false]],
      ['/no-such-image.png', [404, false]],
    ])
      assert.deepEqual(await status(path), expected, path);
  });

  await t.test('a navigation of the window to about:blank is refused, and the page keeps its bridge', async () => {
    await app.exec('window.__stillHere = true; return null');
    // A link starts its navigation at once, so the command sent after it is answered only once
    // the program has decided on that navigation.
    const fenced = app.driver
      .executeAsyncScript(
        `const done = arguments[0];
         const link = Object.assign(document.createElement('a'), { href: 'about:blank' });
         document.body.append(link);
         link.click();
         link.remove();
         window.__NIMBREL__.invoke('plugin:app|version').then(() => done('decided'), () => done('decided'));`
      )
      .catch((e) => String(e));
    assert.equal(await fenced, 'decided');
    await until(app, `return document.readyState === 'complete'`, 'a settled document');
    const [url, stillHere, bridge] = await app.exec(`return [location.href, window.__stillHere === true, typeof window.__NIMBREL__]`);
    assert.deepEqual([url.startsWith('app://localhost/'), stillHere, bridge], [true, true, 'object'], url);
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  });

  await t.test('nothing outside the program is fetched, whatever a page script asks for', async (t) => {
    const server = await serverFor(t);
    // Each probe either is refused by the page's policy or reaches the server: whichever comes first.
    const probes = {
      style: `document.body.setAttribute('style', 'color: red; background-image: url(' + url + ')');`,
      image: `const img = new Image(); img.src = url; document.body.append(img);`,
      fetch: `fetch(url).catch(() => {});`,
      font: `new FontFace('Probe', 'url(' + url + ')').load().catch(() => {});`,
    };
    for (const [kind, script] of Object.entries(probes)) {
      const url = `${server.origin}/${kind}`;
      const refused = app.driver.executeAsyncScript(
        `const [url, done] = arguments;
         document.addEventListener('securitypolicyviolation', function refused(e) {
           if (!e.blockedURI.startsWith(url)) return;
           document.removeEventListener('securitypolicyviolation', refused);
           done(e.effectiveDirective);
         });
         ${script}`,
        url
      );
      const outcome = await Promise.race([refused, server.asked().then(() => 'fetched')]);
      assert.notEqual(outcome, 'fetched', `${kind}: ${server.seen.join(', ')}`);
    }
    await app.exec(`document.body.removeAttribute('style'); return null;`);
    assert.deepEqual(server.seen, []);
  });

  await t.test('a project file whose colour carries a style opens without a request leaving the program', async (t) => {
    const server = await serverFor(t);
    await withEvidence(app, 'own-pages-colour', async () => {
      await menu(app, 'File', 'Close Project');
      await until(app, `return location.pathname !== '/project'`, 'the launch page');
      const blank = await createBlankProject(app);
      const crafted = await writeSeededProject(app, blank, 'Beacon Roster', (doc) => {
        doc.monster = [monsterRecord(doc, { id: 0, name: 'Pip', color: `red; background-image:url(${server.origin}/beacon)` })];
        doc.eggs = [eggRecord({ id: 0, name: 'Nest', hatchMonsterId: 0 })];
      });
      await app.answerDialogs([crafted]);
      await menu(app, 'File', 'Open Project…');
      // Whether the file opens, its colour mended, or is refused, no request may leave.
      await until(
        app,
        `return document.body.innerText.includes('Beacon Roster') && !document.querySelector('.editor-page[aria-busy=true]') || document.body.innerText.includes('Action failed')`,
        'the file opened or refused'
      );
      if (await app.exec(`return !document.body.innerText.includes('Action failed')`)) {
        await tab(app, 'Evolutions');
        await graphReady(app);
        await find(app, `//*[contains(@class,'svelte-flow__node')][.//*[${hasText('Pip')}]]`, 'monster Pip drawn');
      }
      // A probe after the drawing: the requests the page made before it have reached the server.
      const probe = `${server.origin}/after`;
      const refused = app.driver.executeAsyncScript(
        `const [url, done] = arguments;
         document.addEventListener('securitypolicyviolation', (e) => e.blockedURI.startsWith(url) && done(true));
         const img = new Image(); img.src = url; document.body.append(img);`,
        probe
      );
      await Promise.race([refused, server.asked()]);
      assert.deepEqual(server.seen, []);
    });
  });

  await t.test('load_project gives back the very text that save_project received', async () => {
    let projectJson = '{\r\n\t"monster": [';
    for (let n = 0; projectJson.length < 300_000; n++) projectJson += `\r\n\t\t{"id": ${n}, "name":\t"Café 漢 😀 \\u00e9"},`;
    projectJson += '{}]\r\n}';
    const path = join(app.xdg.root, 'very-text.nmbr');
    assert.deepEqual(await app.invoke('save_project', { path, projectJson }), { ok: true, value: null });
    const loaded = await app.invoke('load_project', { path });
    assert.equal(loaded.ok, true, loaded.error);
    assert.ok(loaded.value === projectJson, 'the text read back differs from the text saved');
  });
});

test('no connection leaves the program but the update feed\'s, whatever link a page script adds', async (t) => {
  const feed = await serverFor(t);
  const listener = await connectionCounter(t);
  const feedUrl = `${feed.origin}/version.json`;
  const app = await startApp({ env: { NIMBREL_TEST_UPDATE_FEED_URL: feedUrl } });
  t.after(() => app.stop());
  // [rel, as, crossorigin]: a hint opens its connection, if any, as it is added to the document.
  const hints = [
    ['preconnect', '', null],
    ['preconnect', '', 'anonymous'],
    ['dns-prefetch', '', null],
    ['preload', 'fetch', 'anonymous'],
    ['preload', 'image', null],
    ['prefetch', '', null],
  ];
  await app.exec(
    `const [origin, hints, probe] = arguments;
     hints.forEach(([rel, as, crossOrigin], n) => {
       const link = Object.assign(document.createElement('link'), { rel, href: origin + '/' + rel + n });
       if (as) link.as = as;
       if (crossOrigin) link.crossOrigin = crossOrigin;
       document.head.append(link);
     });
     fetch(probe).catch(() => {});
     return null;`,
    listener.origin,
    hints,
    `${feedUrl}?after-links`
  );
  // The feed's fetch leaves after the links' connections would: once it reaches the feed, they
  // have reached the listener.
  await waitFor(() => feed.seen.includes('/version.json?after-links'), 'the fetch of the update feed');
  assert.equal(listener.connections(), 0);
});
