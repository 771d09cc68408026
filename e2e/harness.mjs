// End-to-end harness: the real nimbrel-app (test build) under its own Xvfb, driven by
// WebKitWebDriver through selenium-webdriver.
//
// Use from a test file (e2e/<name>.test.mjs; run all with `node e2e/run.mjs`):
//
//   import { test } from 'node:test';
//   import { startApp } from './harness.mjs';
//   test('something', async (t) => {
//     const app = await startApp();           // fresh XDG folders, window visible
//     t.after(() => app.stop());
//     const r = await app.invoke('plugin:window|is_maximized');   // { ok, value } or { ok, error }
//     await app.answerDialogs(['/tmp/some.nmbr', null]);          // next dialogs: a path, then cancel
//     await app.screenshot('/tmp/shot.png');
//     const again = await app.restart();      // same XDG folders, same display
//   });
//
// - The program runs with the binary of $NIMBREL_APP or build/test/nimbrel-app.
// - Each app gets its own display, driver port and temporary XDG_DATA_HOME, XDG_CACHE_HOME,
//   XDG_CONFIG_HOME and XDG_RUNTIME_DIR (see app.xdg); the D-Bus session of the environment is kept
//   so the Secret Service works. app.appCache is $APPCACHE ($XDG_CACHE_HOME/org.nimbrel.app).
// - app.driver is the selenium WebDriver for everything else (clicks, DOM reads).
// - stop() ends the session (the program closes normally), kills the driver and Xvfb by pid and
//   returns { exitStatus } (null when the program's end was not observed). app.closeWindow() closes
//   the window from the page and waits for the program's exit status.
// - Every step has a timeout, so a stuck program fails the test instead of hanging the suite.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { chmod, mkdtemp, readdir, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(repo, 'web', 'package.json'));
const { Builder } = require('selenium-webdriver');

export const appBinary = resolve(repo, process.env.NIMBREL_APP ?? 'build/test/nimbrel-app');
export const APP_IDENTIFIER = 'org.nimbrel.app';
const APP_NAME = 'nimbrel-app';
const STEP_TIMEOUT = 60_000;

export function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms: ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every Xvfb and driver still running when the test process ends is killed then, so a test that
// fails before stop() neither keeps the process alive nor leaves servers behind.
const children = new Set();
function track(proc) {
  children.add(proc);
  proc.once('exit', () => children.delete(proc));
  proc.unref();
  return proc;
}
process.on('exit', () => {
  for (const proc of children) {
    try {
      process.kill(proc.pid, 'SIGKILL');
    } catch {}
  }
});

function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.unref();
    server.on('error', rej);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => res(port));
    });
  });
}

/** Fresh per-run XDG folders under one temporary root. */
export async function makeXdg() {
  const root = await mkdtemp(join(tmpdir(), 'nimbrel-e2e-'));
  const xdg = {
    root,
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    config: join(root, 'config'),
    runtime: join(root, 'runtime'),
  };
  for (const dir of [xdg.data, xdg.cache, xdg.config]) await mkdir(dir, { recursive: true });
  await mkdir(xdg.runtime, { recursive: true, mode: 0o700 });
  return xdg;
}

/** The processes that have `entry` ("NAME=value") in their environment: [{ pid, command }]. */
export async function processesWithEnv(entry) {
  const found = [];
  for (const pid of await readdir('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (!(await readFile(`/proc/${pid}/environ`, 'latin1')).split('\0').includes(entry)) continue;
      found.push({ pid: Number(pid), command: (await readFile(`/proc/${pid}/cmdline`, 'latin1')).split('\0')[0] });
    } catch {}
  }
  return found;
}

/**
 * Removes the XDG folders once no process uses them any more: WebKit's helper processes outlive
 * the program by a moment and write their shader cache into XDG_CACHE_HOME on their way out.
 */
export async function removeXdg(xdg, ms = 10_000) {
  if (process.env.NIMBREL_E2E_KEEP) return;
  const deadline = Date.now() + ms;
  while ((await processesWithEnv(`XDG_CACHE_HOME=${xdg.cache}`)).length > 0 && Date.now() < deadline) await sleep(50);
  await rm(xdg.root, { recursive: true, force: true }).catch(() => {});
}

/** The environment the program sees: the display, the XDG folders, no settings daemon. */
export function appEnv(display, xdg, base = process.env) {
  const env = { ...base };
  delete env.WAYLAND_DISPLAY;
  return {
    ...env,
    DISPLAY: display,
    XDG_DATA_HOME: xdg.data,
    XDG_CACHE_HOME: xdg.cache,
    XDG_CONFIG_HOME: xdg.config,
    XDG_RUNTIME_DIR: xdg.runtime,
    HOME: xdg.root,
    GSETTINGS_BACKEND: 'memory',
    // The software renderer compiles its shaders again for every fresh XDG_CACHE_HOME, seconds
    // per program start; its cache is the renderer's, not the program's state, so all runs share it.
    MESA_SHADER_CACHE_DIR: base.MESA_SHADER_CACHE_DIR ?? join(repo, 'build', 'mesa-shader-cache'),
    // No accessibility bus: nothing here reads it, and starting it costs every run time and log lines.
    NO_AT_BRIDGE: '1',
    // No run reaches the real update feed: nothing listens on port 1 here, so the start-up check
    // ends at once and quietly. Tests of the check serve a feed of their own (options.env).
    NIMBREL_TEST_UPDATE_FEED_URL: 'http://127.0.0.1:1/version.json',
  };
}

/** Starts Xvfb on a free display; resolves with { display, pid, kill }. */
export async function startXvfb() {
  const proc = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    })
  );
  const number = await withTimeout(
    new Promise((res, rej) => {
      let text = '';
      proc.stdio[3].on('data', (d) => {
        text += d;
        if (text.includes('\n')) {
          proc.stdio[3].unref?.();
          res(text.trim());
        }
      });
      proc.on('exit', (code) => rej(new Error(`Xvfb exited with ${code}`)));
    }),
    STEP_TIMEOUT,
    'Xvfb start'
  );
  return { display: `:${number}`, pid: proc.pid, kill: () => killPid(proc) };
}

function killPid(proc) {
  if (proc.exitCode !== null || proc.signalCode !== null) return Promise.resolve();
  return new Promise((res) => {
    const timer = setTimeout(() => {
      try {
        process.kill(proc.pid, 'SIGKILL');
      } catch {}
    }, 3000);
    proc.once('exit', () => {
      clearTimeout(timer);
      res();
    });
    try {
      process.kill(proc.pid, 'SIGTERM');
    } catch {
      clearTimeout(timer);
      res();
    }
  });
}

async function startDriver(env) {
  const port = await freePort();
  const proc = track(spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: 'ignore' }));
  // The driver is ready once its port answers.
  const deadline = Date.now() + STEP_TIMEOUT;
  for (;;) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/status`);
      if (r.ok) break;
    } catch {}
    if (proc.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${proc.exitCode}`);
    if (Date.now() > deadline) throw new Error('WebKitWebDriver did not start');
    await sleep(50);
  }
  return { port, proc };
}

/**
 * A launcher around the binary that keeps the program's output and exit status in files, since the
 * driver starts the program and nobody else sees it end.
 */
async function writeLauncher(dir, run, closedStreams) {
  const launcher = join(dir, `launch-${run}.sh`);
  const status = join(dir, `exit-status-${run}`);
  const log = join(dir, `app-${run}.log`);
  await writeFile(
    launcher,
    `#!/bin/sh
${closedStreams ? `'${appBinary}' "$@" >'${log}' 2>&- &` : `'${appBinary}' "$@" >'${log}' 2>&1 &`}
child=$!
trap 'kill -TERM $child 2>/dev/null' TERM INT
wait $child; status=$?
while [ $status -gt 128 ] && kill -0 $child 2>/dev/null; do wait $child; status=$?; done
echo $status >'${status}'
`
  );
  await chmod(launcher, 0o755);
  return { launcher, status, log };
}

async function readStatus(file, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    try {
      const text = (await readFile(file, 'utf8')).trim();
      if (text !== '') return Number(text);
    } catch {}
    if (Date.now() > deadline) return null;
    await sleep(50);
  }
}

/**
 * Starts the program with a WebDriver session and waits until its window is visible.
 * Options: xdg (reuse folders), beforeStart(xdg) (prepare files before the program starts),
 * waitVisible (default true), closedStreams (start the program with standard error closed),
 * env (more variables for the program, e.g. NIMBREL_TEST_UPDATE_FEED_URL),
 * startupQuestions (default false: the start-up reminders are silenced, see silenceStartupQuestions).
 */
export async function startApp(options = {}) {
  const xdg = options.xdg ?? (await makeXdg());
  if (options.beforeStart) await options.beforeStart(xdg);
  const xvfb = await startXvfb();
  const env = { ...appEnv(xvfb.display, xdg), ...options.env };
  let driverProc;
  try {
    const driver = await startDriver(env);
    driverProc = driver.proc;
    const app = new App(xdg, xvfb, driver, {
      closedStreams: options.closedStreams ?? false,
      startupQuestions: options.startupQuestions ?? false,
    });
    await app.open(options.waitVisible ?? true);
    return app;
  } catch (e) {
    if (driverProc) await killPid(driverProc);
    await xvfb.kill();
    throw e;
  }
}

class App {
  constructor(xdg, xvfb, driver, { closedStreams, startupQuestions }) {
    this.startupQuestions = startupQuestions;
    this.xdg = xdg;
    this.closedStreams = closedStreams;
    this.appCache = join(xdg.cache, APP_IDENTIFIER);
    this.display = xvfb.display;
    this.xvfb = xvfb;
    this.driverInfo = driver;
    this.run = 0;
    this.driver = null;
    this.files = null;
  }

  async open(waitVisible) {
    this.run += 1;
    this.files = await writeLauncher(this.xdg.root, this.run, this.closedStreams);
    const caps = {
      browserName: APP_NAME,
      'webkitgtk:browserOptions': { binary: this.files.launcher, args: [] },
    };
    this.driver = await withTimeout(
      new Builder().usingServer(`http://127.0.0.1:${this.driverInfo.port}`).withCapabilities(caps).build(),
      STEP_TIMEOUT,
      'WebDriver session'
    );
    await withTimeout(
      this.driver.manage().setTimeouts({ script: STEP_TIMEOUT, pageLoad: STEP_TIMEOUT, implicit: 0 }),
      STEP_TIMEOUT,
      'WebDriver timeouts'
    );
    if (!waitVisible) return;
    await this.waitVisible();
    if (!this.startupQuestions) await this.silenceStartupQuestions();
  }

  /**
   * Marks the start-up reminders (link a firmware image, set an author name) as not to be asked
   * again and loads the page anew without them, so that no question covers what a test clicks.
   * Once marked, later starts with the same folders ask nothing and need no second load.
   */
  async silenceStartupQuestions() {
    const keys = ['nimbrel-app:dismissedBinReminder', 'nimbrel-app:dismissedNameReminder'];
    const silent = await this.exec("return arguments[0].every((k) => localStorage.getItem(k) === '1')", keys);
    if (silent) return;
    await this.exec("for (const k of arguments[0]) localStorage.setItem(k, '1')", keys);
    await withTimeout(this.driver.navigate().refresh(), STEP_TIMEOUT, 'page reload');
    // The window stays visible through the reload: the menu bar tells that the new page is mounted.
    await this.waitPage("return document.querySelector('.title-bar') !== null", STEP_TIMEOUT, 'the reloaded page to mount');
  }

  /** Waits until the page has shown the window. */
  async waitVisible(ms = STEP_TIMEOUT) {
    await this.waitPage("return document.visibilityState === 'visible'", ms, 'the window to become visible');
  }

  /**
   * Polls the page until the script returns true. The driver's own wait checks its deadline only
   * between polls, so a script call that never answers is bounded here as a whole.
   */
  async waitPage(script, ms, what) {
    const poll = this.driver.wait(async () => (await this.driver.executeScript(script)) === true, ms, `timed out waiting for ${what}`);
    await withTimeout(poll, ms, what);
  }

  /** Runs a script in the page (selenium's executeScript). */
  exec(script, ...args) {
    return withTimeout(this.driver.executeScript(script, ...args), STEP_TIMEOUT, 'script');
  }

  /**
   * Calls the command channel from the page: { ok: true, value } or { ok: false, error }, with the
   * error's data beside its text as `detail` when the command sent some.
   */
  invoke(name, args = {}) {
    return withTimeout(
      this.driver.executeAsyncScript(
        `const [name, args, done] = arguments;
         window.__NIMBREL__.invoke(name, args).then(
           (value) => done({ ok: true, value: value === undefined ? null : value }),
           (error) => done(error instanceof Error ? { ok: false, error: error.message, detail: error.detail } : { ok: false, error: String(error) }));`,
        name,
        args
      ),
      STEP_TIMEOUT,
      `invoke ${name}`
    );
  }

  /**
   * Hands the bridge a request as the page's half of it frames one ("J", the name as a JSON
   * string, the arguments' JSON text; the bridge adds the key), made of `parts` (a string, or an
   * array of UTF-16 code units): { ok, value } or { ok, error } as the channel answered, or
   * { taken: false } when the bridge did not take it.
   */
  sendFrame(parts) {
    return withTimeout(
      this.driver.executeAsyncScript(
        `const [parts, done] = arguments;
         const frame = parts.map((p) => (typeof p === 'string' ? p : String.fromCharCode(...p))).join('');
         const id = String(1e9 + (window.__sentFrames = (window.__sentFrames ?? 0) + 1));
         window.addEventListener('nimbrel:reply:' + id, (e) => done(JSON.parse(e.detail)), { once: true });
         if (window.dispatchEvent(new CustomEvent('nimbrel:request', { detail: id + ' ' + frame, cancelable: true }))) done({ taken: false });`,
        parts
      ),
      STEP_TIMEOUT,
      'a framed request'
    );
  }

  /** The next native file dialogs answer these, in order: a path, or null for a cancelled dialog. */
  async answerDialogs(answers) {
    const r = await this.invoke('plugin:test|answer_dialogs', { answers });
    if (!r.ok) throw new Error(r.error);
  }

  /** The dialogs asked for since the last call: [{ kind, title, defaultPath, directory, filters }]. */
  async askedDialogs() {
    const r = await this.invoke('plugin:test|asked_dialogs');
    if (!r.ok) throw new Error(r.error);
    return r.value;
  }

  /** A PNG of the whole window, taken after two animation frames so that it is current. */
  async screenshot(path) {
    await this.driver.executeAsyncScript(
      'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));'
    );
    const png = await withTimeout(this.driver.takeScreenshot(), STEP_TIMEOUT, 'screenshot');
    await writeFile(path, Buffer.from(png, 'base64'));
    return path;
  }

  /** What the program wrote to standard output and error in the current run. */
  async log() {
    try {
      return await readFile(this.files.log, 'utf8');
    } catch {
      return '';
    }
  }

  /** Closes the window from the page (plugin:window|close) and resolves with the exit status. */
  async closeWindow() {
    await this.driver.executeScript("window.__NIMBREL__.invoke('plugin:window|close'); return null;").catch(() => {});
    return readStatus(this.files.status, STEP_TIMEOUT);
  }

  /** The exit status of the current run, once the program has ended (null if it has not). */
  exitStatus(ms = STEP_TIMEOUT) {
    return readStatus(this.files.status, ms);
  }

  async endSession() {
    if (!this.driver) return;
    const d = this.driver;
    this.driver = null;
    await withTimeout(d.quit(), 10_000, 'session end').catch(() => {});
  }

  /**
   * Ends the session (the program closes normally) and starts the program again with the same
   * folders once the last run has wholly ended.
   */
  async restart({ waitVisible = true } = {}) {
    await this.endSession();
    await this.ended();
    await this.open(waitVisible);
    return this;
  }

  /**
   * Waits until the current run has ended: its exit status is written and none of its processes is
   * left. WebKit's helpers outlive the program, and its network process writes the page's local
   * storage to disk only on its way out: a program started before then reads the storage without
   * the last writes.
   */
  async ended() {
    if ((await readStatus(this.files.status, STEP_TIMEOUT)) === null) throw new Error('the program did not end');
    const deadline = Date.now() + STEP_TIMEOUT;
    for (;;) {
      const left = (await processesWithEnv(`XDG_CACHE_HOME=${this.xdg.cache}`)).filter((p) => p.pid !== this.driverInfo.proc.pid);
      if (left.length === 0) return;
      if (Date.now() > deadline) throw new Error(`still running after the program ended: ${left.map((p) => p.command).join(', ')}`);
      await sleep(50);
    }
  }

  /** Ends everything; resolves with { exitStatus } of the last run. */
  async stop() {
    await this.endSession();
    const exitStatus = this.files ? await readStatus(this.files.status, 5_000) : null;
    await killPid(this.driverInfo.proc);
    await this.xvfb.kill();
    await removeXdg(this.xdg);
    return { exitStatus };
  }
}

/** Runs the binary directly (no driver); resolves with { status, stdout, stderr } or times out. */
export function runBinary({ env, args = [], ms = STEP_TIMEOUT }) {
  return withTimeout(
    new Promise((res) => {
      const proc = spawn(appBinary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
      let stdout = '';
      let stderr = '';
      proc.stdout.on('data', (d) => (stdout += d));
      proc.stderr.on('data', (d) => (stderr += d));
      proc.on('exit', (status, signal) => res({ status, signal, stdout, stderr }));
    }),
    ms,
    'program run'
  );
}
