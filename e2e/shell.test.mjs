// The desktop shell as the page and the user meet it: the window, the command channel and its
// access control, the opener's scope, the window-state file and the exit statuses.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  APP_IDENTIFIER,
  appBinary,
  appEnv,
  makeXdg,
  processesWithEnv,
  removeXdg,
  runBinary,
  sleep,
  startApp,
  startXvfb,
  withTimeout,
} from './harness.mjs';
import { WAIT, until, waitFor } from './page.mjs';

const stateFile = (xdg) => join(xdg.config, APP_IDENTIFIER, '.window-state.json');

// The map state of the program's top-level window ("Nimbrel App", not the 10 × 10 leader window).
async function mainWindowMapState(display) {
  const tree = await new Promise((res) => {
    const p = spawn('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display } });
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('exit', () => res(out));
  });
  const line = tree.split('\n').find((l) => l.includes('"Nimbrel App"') && !/ 10x10\+/.test(l));
  if (!line) return null;
  const id = line.trim().split(/\s+/)[0];
  const info = await new Promise((res) => {
    const p = spawn('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: display } });
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('exit', () => res(out));
  });
  return /Map State:\s+(\w+)/.exec(info)?.[1] ?? null;
}

test('the window exists hidden until the page shows it, then shows at 1280 × 800', async (t) => {
  const xdg = await makeXdg();
  const xvfb = await startXvfb();
  t.after(() => xvfb.kill());
  const proc = spawn(appBinary, [], { env: appEnv(xvfb.display, xdg), stdio: 'ignore' });
  t.after(() => {
    proc.kill('SIGKILL');
    return removeXdg(xdg);
  });

  const seen = [];
  await withTimeout(
    (async () => {
      for (;;) {
        const state = await mainWindowMapState(xvfb.display);
        if (state && seen.at(-1) !== state) seen.push(state);
        if (state === 'IsViewable') return;
        await sleep(20);
      }
    })(),
    WAIT,
    'the window becoming visible'
  );
  assert.deepEqual(seen, ['IsUnMapped', 'IsViewable']);

  const app = await startApp();
  t.after(() => app.stop());
  assert.equal(await app.exec('return document.visibilityState'), 'visible');
  assert.deepEqual(await app.exec('return [window.innerWidth, window.innerHeight]'), [1280, 800]);
  assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  assert.deepEqual(await app.invoke('plugin:window|title'), { ok: true, value: 'Nimbrel App' });
  await app.screenshot(join(app.xdg.root, 'window.png'));
});

test('the command channel and its access control', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());

  await t.test('a name that matches no command rejects with the framework message', async () => {
    assert.deepEqual(await app.invoke('foo'), { ok: false, error: 'Command foo not found' });
    // Names are compared whole and with case.
    assert.deepEqual(await app.invoke('Foo '), { ok: false, error: 'Command Foo  not found' });
  });

  await t.test('framework commands outside the granted list are refused before any plugin runs', async () => {
    for (const name of [
      'plugin:window|set_fullscreen',
      'plugin:window|set_size',
      'plugin:fs|read_file',
      'plugin:shell|execute',
      'plugin:window-state|SAVE_WINDOW_STATE',
    ]) {
      const r = await app.invoke(name, {});
      assert.equal(r.ok, false, name);
      assert.match(r.error, /not allowed/, name);
    }
    // Refused means nothing happened: the window is still as it was.
    assert.deepEqual(await app.invoke('plugin:window|is_fullscreen'), { ok: true, value: false });
  });

  await t.test("the page's world reaches the command handler only through the bridge, which reads its own frames only", async () => {
    assert.equal(await app.exec('return typeof window.webkit?.messageHandlers?.nimbrel'), 'undefined');
    // The bridge puts its key first: a key or anything else the page writes there is not a name.
    for (const frame of ['J' + 'x'.repeat(20) + '"plugin:window|destroy"{}', 'J', '', 'X"plugin:window|destroy"{}']) {
      assert.deepEqual(await app.sendFrame([frame]), { ok: false, error: 'Invalid invoke key' }, frame);
    }
    // A request without its number is not taken.
    for (const detail of ['J"plugin:window|destroy"{}', ' J"plugin:window|destroy"{}', '0 J"plugin:window|destroy"{}', '1e3 J"plugin:window|destroy"{}']) {
      const taken = await app.exec(
        "return !window.dispatchEvent(new CustomEvent('nimbrel:request', { detail: arguments[0], cancelable: true }))",
        detail
      );
      assert.equal(taken, false, detail);
    }
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  });

  await t.test('a large request goes as the body of a POST to the page\'s scheme, with the same answers', async () => {
    // Over the size at which the bridge leaves the script channel; escapes and text beyond ASCII
    // must arrive exactly as sent.
    const projectJson = JSON.stringify({ note: 'Spring "Roster" \\ — ✓ 🐉 \n'.repeat(4000) });
    const path = join(app.xdg.root, 'large.nmbr');
    assert.deepEqual(await app.invoke('save_project', { path, projectJson }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('load_project', { path }), { ok: true, value: projectJson });
    // Odd requests answer as they do when small.
    for (const args of [{ path: 5 }, { path }]) {
      const small = await app.invoke('save_project', { ...args, projectJson: 5 });
      const large = await app.invoke('save_project', { ...args, projectJson: 5, padding: 'x'.repeat(100_000) });
      assert.deepEqual(large, small);
      assert.match(large.error, /^invalid args `(path|projectJson)` for command `save_project`/);
    }
    // A POST without the key runs nothing.
    for (const body of [
      'J' + 'x'.repeat(20) + '"plugin:window|destroy"{}' + ' '.repeat(100_000),
      'L' + 'x'.repeat(20) + '"plugin:window|destroy"{}\n"text"' + ' '.repeat(100_000),
      '',
      'J"plugin:window|destroy"{}',
    ]) {
      const r = await app.driver.executeAsyncScript(
        `const [body, done] = arguments;
         fetch('app://localhost/invoke', { method: 'POST', body }).then((r) => r.text()).then((v) => done(JSON.parse(v)), (e) => done({ thrown: String(e) }));`,
        body
      );
      assert.deepEqual(r, { ok: false, error: 'Invalid invoke key' });
    }
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  });

  await t.test('the opener opens only mailto, tel, http and https addresses', async () => {
    for (const url of ['file:///etc/passwd', 'FILE:///etc/passwd', 'javascript:alert(1)', 'smb://host/share', 'no scheme']) {
      const r = await app.invoke('plugin:opener|open_url', { url });
      assert.deepEqual(r, { ok: false, error: `Not allowed to open url ${url}` });
    }
  });

  await t.test('arguments that are not an object are refused, and the program carries on', async () => {
    for (const [name, key] of [
      ['plugin:opener|open_url', 'url'],
      ['plugin:clipboard-manager|write_text', 'text'],
      ['plugin:window|set_title', 'value'],
      ['plugin:event|listen', 'event'],
    ]) {
      for (const args of [null, 5, 'text', [1, 2]]) {
        const r = await app.invoke(name, args);
        assert.equal(r.ok, false, `${name} ${JSON.stringify(args)}`);
        assert.match(r.error, new RegExp(`^invalid args \`${key}\` for command \``), `${name} ${JSON.stringify(args)}`);
      }
    }
    // A dialog's options are read leniently; odd arguments leave them at their defaults.
    await app.answerDialogs([null, null]);
    assert.deepEqual(await app.invoke('plugin:dialog|open', null), { ok: true, value: null });
    assert.deepEqual(await app.invoke('plugin:dialog|save', { options: 7 }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  });

  await t.test('plain text goes through the system clipboard', async () => {
    const text = 'Spring Roster — ✓ 2';
    assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text }), { ok: true, value: null });
    assert.deepEqual(await app.invoke('plugin:clipboard-manager|read_text'), { ok: true, value: text });
  });

  await t.test('the page holds a close request back, and destroying the window ends the program with 0', async () => {
    await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__closeRequests = 0;
      window.__NIMBREL__.listen('nimbrel://close-requested', () => { window.__closeRequests += 1; }).then(() => done());`);
    assert.deepEqual(await app.invoke('plugin:window|close'), { ok: true, value: null });
    await until(app, 'return window.__closeRequests === 1', 'the close request');
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });

    // The session breaks as the window goes.
    await app.driver.executeScript("window.__NIMBREL__.invoke('plugin:window|destroy'); return null;").catch(() => {});
    assert.equal(await app.exitStatus(), 0);
  });
});

test('closing writes .window-state.json, the next start restores its size and position, and local storage survives', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await app.exec("localStorage.setItem('nimbrel-app:probe', 'kept'); return null;");
  assert.equal(await app.closeWindow(), 0);
  const first = JSON.parse(await readFile(stateFile(app.xdg), 'utf8'));
  assert.equal(first.main.width, 1280);
  assert.equal(first.main.height, 800);
  assert.equal('visible' in first.main, false);

  // A size saved by an earlier run comes back; a size below the minimum is raised to it.
  for (const [saved, expected] of [
    [[1000, 700], [1000, 700]],
    [[500, 300], [960, 600]],
  ]) {
    const position = { x: 120, y: 60 };
    await writeFile(
      stateFile(app.xdg),
      JSON.stringify({ main: { ...first.main, ...position, width: saved[0], height: saved[1] } })
    );
    await app.restart();
    assert.deepEqual(await app.exec('return [window.innerWidth, window.innerHeight]'), expected);
    assert.deepEqual(await app.invoke('plugin:window|outer_position'), { ok: true, value: position });
    assert.equal(await app.exec("return localStorage.getItem('nimbrel-app:probe')"), 'kept');
    assert.equal(await app.closeWindow(), 0);
    const written = JSON.parse(await readFile(stateFile(app.xdg), 'utf8'));
    assert.deepEqual([written.main.width, written.main.height, written.main.x, written.main.y], [...expected, 120, 60]);
  }

  // Restoring into the running window resizes it, and the page hears of it.
  await app.restart();
  await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__resizes = [];
    window.__NIMBREL__.listen('nimbrel://resize', (size) => window.__resizes.push(size)).then(() => done());`);
  await writeFile(stateFile(app.xdg), JSON.stringify({ main: { width: 1100, height: 720 } }));
  assert.deepEqual(await app.invoke('plugin:window-state|restore_state', { label: 'main', flags: 1 }), {
    ok: true,
    value: null,
  });
  await until(app, 'return window.innerWidth === 1100', 'the restored width');
  assert.deepEqual(await app.exec('return window.__resizes.at(-1)'), { width: 1100, height: 720 });
});

test('native file dialogs can be answered by the tests', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await app.answerDialogs(['/tmp/chosen.nmbr', null]);
  const options = { title: 'Open Project', filters: [{ name: 'Nimbrel project', extensions: ['nmbr'] }] };
  assert.deepEqual(await app.invoke('plugin:dialog|open', { options }), { ok: true, value: '/tmp/chosen.nmbr' });
  assert.deepEqual(await app.invoke('plugin:dialog|save', { options: { defaultPath: '/tmp/x.nmbr' } }), {
    ok: true,
    value: null,
  });
  const asked = await app.askedDialogs();
  assert.deepEqual(
    asked.map((d) => [d.kind, d.title, d.defaultPath]),
    [
      ['open', 'Open Project', ''],
      ['save', '', '/tmp/x.nmbr'],
    ]
  );
  assert.deepEqual(asked[0].filters, options.filters);
});

test('started with standard error closed, the program works and ends with 0 when its window closes', async (t) => {
  const app = await startApp({ closedStreams: true });
  t.after(() => app.stop());
  // Requests that log diagnostics: with descriptor 2 reused by the display connection, these
  // lines went into the display's stream.
  for (let i = 0; i < 3; i += 1) {
    const r = await app.invoke('load_project', { path: join(app.xdg.root, 'missing.nmbr') });
    assert.equal(r.ok, false);
  }
  assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  assert.equal(await app.closeWindow(), 0);
});

test('without a display the program ends with status 101 and says why', async (t) => {
  const xdg = await makeXdg();
  t.after(() => rm(xdg.root, { recursive: true, force: true }));
  const env = appEnv('', xdg);
  delete env.DISPLAY;
  const r = await runBinary({ env, args: ['--ignored', 'extra'] });
  assert.equal(r.status, 101);
  assert.match(r.stderr, /display/);
  assert.ok(r.stderr.endsWith('\n'));
});

test('without a session bus the program starts none, nor any helper on one', async (t) => {
  const xdg = await makeXdg();
  const xvfb = await startXvfb();
  t.after(() => xvfb.kill());
  const env = appEnv(xvfb.display, xdg);
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.NO_AT_BRIDGE;
  const proc = spawn(appBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  t.after(() => {
    proc.kill('SIGKILL');
    return removeXdg(xdg);
  });
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr += d));

  // The page asks the keyring for the author id once it is up: by then every helper that a bus
  // of the program's own would bring has been asked for.
  await withTimeout(
    (async () => {
      while (!stderr.includes('Author ID')) await sleep(20);
    })(),
    WAIT,
    'the keyring to be asked'
  );
  // Every process started with the program's environment: the program and WebKit's own, no bus.
  const running = (await processesWithEnv(`XDG_CACHE_HOME=${xdg.cache}`)).map((p) => p.command);
  assert.deepEqual(
    running.filter((command) => !command.endsWith('/nimbrel-app') && !/\/WebKit\w+Process$/.test(command)),
    [],
    running.join('\n')
  );
});

/** The program's web process: the painting variable it was started with, and its threads' names. */
async function webProcessPainting(app) {
  const [web] = (await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`)).filter((p) => p.command.endsWith('WebKitWebProcess'));
  assert.ok(web, 'the web process');
  const entry = (await readFile(`/proc/${web.pid}/environ`, 'latin1')).split('\0').find((e) => e.startsWith('WEBKIT_SKIA_ENABLE_CPU_RENDERING='));
  const threads = [];
  for (const task of await readdir(`/proc/${web.pid}/task`)) threads.push((await readFile(`/proc/${web.pid}/task/${task}/comm`, 'utf8').catch(() => '')).trim());
  return { variable: entry?.split('=')[1], threads };
}

// Under Xvfb the display's GL is Mesa's software rasteriser, on which WebKit's GPU painting has
// ended the web process on large graphs. WebKit names its painting threads after where they paint.
test("on a display without a GPU the page paints on the CPU, unless the user chose through WebKit's variable", async () => {
  for (const [chosen, reaching] of [
    [undefined, '1'],
    ['0', '0'],
    ['', ''],
  ]) {
    const app = await startApp({ env: { WEBKIT_SKIA_ENABLE_CPU_RENDERING: chosen } });
    try {
      const painting = await webProcessPainting(app);
      assert.equal(painting.variable, reaching, `chosen ${JSON.stringify(chosen)}`);
      if (chosen === undefined) assert.ok(!painting.threads.includes('SkiaGPUWorker'), painting.threads.join(', '));
    } finally {
      await app.stop();
    }
  }
});

/** Runs xdotool on the display; answers what it printed. */
function xdotool(display, ...args) {
  return new Promise((res) => {
    const p = spawn('xdotool', args, { env: { ...process.env, DISPLAY: display } });
    let out = '';
    p.stdout.on('data', (d) => (out += d));
    p.on('exit', () => res(out.trim()));
  });
}

/** The program's visible windows, all named "Nimbrel App": [{ id, width }]. */
async function programWindows(display) {
  const ids = (await xdotool(display, 'search', '--onlyvisible', '--name', '^Nimbrel App$')).split('\n').filter(Boolean);
  const windows = [];
  for (const id of ids) windows.push({ id, width: Number(/WIDTH=(\d+)/.exec(await xdotool(display, 'getwindowgeometry', '--shell', id))?.[1]) });
  return windows;
}

const webProcesses = async (app) =>
  (await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`)).filter((p) => p.command.endsWith('WebKitWebProcess')).map((p) => p.pid);

// A page whose process dies leaves its last frame in the window, title bar and window controls
// included, answering nothing. WebDriver's session goes with the page, so the test watches the
// display and the processes.
test('when the page dies a message says so: Reload brings the start page back, Escape closes the program', async () => {
  for (const [key, reloads] of [
    ['Return', true],
    ['Escape', false],
  ]) {
    const app = await startApp();
    try {
      const [lost] = await webProcesses(app);
      process.kill(lost, 'SIGKILL');
      const message = await waitFor(async () => (await programWindows(app.display)).find((w) => w.width < 1280), 'the message');
      await xdotool(app.display, 'windowfocus', '--sync', message.id);
      await xdotool(app.display, 'key', key);
      if (reloads) {
        await waitFor(async () => {
          const [web] = await webProcesses(app);
          return web && web !== lost && (await programWindows(app.display)).length === 1;
        }, 'a new page in the window alone');
        assert.equal(await app.exitStatus(0), null);
      } else {
        assert.equal(await app.exitStatus(), 0);
      }
    } finally {
      await app.stop();
    }
  }
});
