// The firmware link and the update check as the user meets them in the real window: the start-up
// reminders and their order, linking genuine, foreign-key, too-old and truncated images, the
// menu-bar indicator and its menu, links that went bad between starts, the import of the
// firmware's built-in sprites into the Sprites tab, and the update banner from a feed served on
// 127.0.0.1.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { APP_IDENTIFIER, startApp } from './harness.mjs';
import { PACK, unsignedImage, writeSignedImage } from './firmwareImages.mjs';
import { pngSize } from './images.mjs';
import { find, hasText, menu, shots, until, waitFor } from './page.mjs';

const dialogPath = (title) => `//*[@role='dialog'][.//*[${hasText(title)}]]`;
const openDialogTitles = (app) =>
  app.exec("return [...document.querySelectorAll('[role=dialog] .app-dialog-title')].map((t) => t.textContent)");
const indicator = (app) => app.exec("const i = document.querySelector('.bin-indicator > span'); return i && [i.textContent, i.title]");
const stored = (app, key) => app.exec('return localStorage.getItem(arguments[0])', key);

async function waitIndicator(app, text) {
  try {
    await until(app, "return document.querySelector('.bin-indicator > span')?.textContent === arguments[0]", `indicator "${text}"`, text);
  } catch (e) {
    throw new Error(`${e.message}; it says ${JSON.stringify(await indicator(app))}, storage holds ${await stored(app, 'nimbrel-app:nmbBinPath')}`);
  }
}

/** Closes the reminder of this title with one of its buttons, ticking "Don't remind me again" first if asked. */
async function answerReminder(app, title, button, { dontRemind = false } = {}) {
  if (dontRemind) await (await find(app, `${dialogPath(title)}//label[${hasText("Don't remind me again")}]/input`)).click();
  await (await find(app, `${dialogPath(title)}//button[${hasText(button)}]`, `${title}: ${button}`)).click();
  await until(app, 'return !document.evaluate(arguments[0], document, null, 9, null).singleNodeValue', `${title} closing`, dialogPath(title));
}

const toastTexts = (app) => app.exec("return [...document.querySelectorAll('.app-toast-message')].map((t) => t.textContent)");

async function clearToasts(app) {
  await app.exec("document.querySelectorAll('.app-toast-close').forEach((b) => b.click())");
  await until(app, "return document.querySelector('.app-toast') === null", 'toasts gone');
}

function waitToast(app, text) {
  return until(app, "return [...document.querySelectorAll('.app-toast-message')].some((t) => t.textContent === arguments[0])", `toast "${text}"`, text);
}

/** Links through App → "Link Nimbrel .bin…", the file dialog answering `path`. */
async function linkFromMenu(app, path) {
  await app.answerDialogs([path]);
  await menu(app, 'App', 'Link Nimbrel .bin…');
}

test('firmware link: reminders in order, every kind of image, the indicator, and links gone bad between starts', async (t) => {
  await mkdir(shots, { recursive: true });
  const app = await startApp({ startupQuestions: true });
  t.after(() => app.stop());
  const files = join(app.xdg.root, 'firmware');
  await mkdir(files);
  const genuine = await writeSignedImage(join(files, 'nimbrel.bin'), unsignedImage());
  const foreign = await writeSignedImage(join(files, 'foreign.bin'), unsignedImage(), { foreignKey: true });
  const needsNewerApp = await writeSignedImage(join(files, 'newer.bin'), unsignedImage({ minAppVersion: [0, 2, 0] }));
  const tooOld = await writeSignedImage(join(files, 'old.bin'), unsignedImage({ binVersion: [0, 0, 0] }));
  const truncated = join(files, 'truncated.bin');
  await writeFile(truncated, (await readFile(genuine)).subarray(0, -1));

  await t.test('first start: the firmware question, its file dialog, and only then the name question', async () => {
    await find(app, dialogPath('No .bin linked'), 'the firmware reminder');
    assert.deepEqual(await openDialogTitles(app), ['No .bin linked']);
    assert.deepEqual(await indicator(app), ['No Nimbrel .bin file linked. Click to link file.', '']);
    await app.screenshot(join(shots, 'firmware-reminder.png'));
    await app.answerDialogs([genuine]);
    await answerReminder(app, 'No .bin linked', 'Link .bin');
    await waitIndicator(app, 'Nimbrel .bin: v1.2.0');
    const asked = await app.askedDialogs();
    assert.equal(asked.length, 1);
    assert.equal(asked[0].title, 'Link Nimbrel .bin');
    assert.deepEqual(asked[0].filters, [{ name: 'Nimbrel Firmware', extensions: ['bin'] }]);
    await find(app, dialogPath('Set your author name?'), 'the name reminder');
    await answerReminder(app, 'Set your author name?', 'Not now', { dontRemind: true });
    assert.deepEqual(await indicator(app), ['Nimbrel .bin: v1.2.0', genuine]);
    assert.equal(await stored(app, 'nimbrel-app:nmbBinPath'), genuine);
    assert.equal(await stored(app, 'nimbrel-app:dismissedNameReminder'), '1');
    assert.equal(await stored(app, 'nimbrel-app:dismissedBinReminder'), null);
  });

  await t.test('images that are refused explain themselves and keep the earlier link', async () => {
    for (const [path, toast] of [
      [foreign, "That's not a recognized Nimbrel .bin."],
      [needsNewerApp, 'This .bin needs Nimbrel App 0.2.0 or newer.'],
      [tooOld, 'This .bin is too old for this version of Nimbrel App.'],
      [truncated, "That's not a recognized Nimbrel .bin."]
    ]) {
      await clearToasts(app);
      await linkFromMenu(app, path);
      await waitToast(app, toast);
      assert.deepEqual(await toastTexts(app), [toast]);
      assert.deepEqual(await indicator(app), ['Nimbrel .bin: v1.2.0', genuine]);
    }
    await clearToasts(app);
    await linkFromMenu(app, null);
    assert.deepEqual(await app.askedDialogs().then((d) => d.at(-1).title), 'Link Nimbrel .bin');
    assert.deepEqual(await toastTexts(app), []);
    assert.equal(await stored(app, 'nimbrel-app:nmbBinPath'), genuine);
  });

  await t.test('restart with a good link: no question at all', async () => {
    await app.restart();
    await waitIndicator(app, 'Nimbrel .bin: v1.2.0');
    // The questions are decided in the same turn as the indicator's status: none opened.
    assert.deepEqual(await openDialogTitles(app), []);
  });

  await t.test('the linked file now needs a newer app: the indicator says so and the question asks again', async () => {
    await writeFile(genuine, await readFile(needsNewerApp));
    await app.restart();
    await find(app, dialogPath("Linked .bin isn't recognized"), 'the unrecognized reminder');
    assert.deepEqual(await indicator(app), ['Linked .bin needs a newer app version. Click to link file.', genuine]);
    await answerReminder(app, "Linked .bin isn't recognized", 'Not now');
    assert.equal(await stored(app, 'nimbrel-app:dismissedBinReminder'), null);
  });

  await t.test('the linked path became a named pipe, then a folder: "missing", the path kept, nothing waits', async () => {
    await rm(genuine);
    execFileSync('mkfifo', [genuine]);
    await app.restart();
    await find(app, dialogPath('No .bin linked'), 'the firmware reminder');
    assert.deepEqual(await indicator(app), [
      'No Nimbrel .bin file linked. Click to link file.',
      `Previously linked file not found:\n${genuine}`
    ]);
    await app.screenshot(join(shots, 'firmware-missing.png'));
    await answerReminder(app, 'No .bin linked', 'Not now', { dontRemind: true });
    assert.equal(await stored(app, 'nimbrel-app:dismissedBinReminder'), '1');

    await rm(genuine);
    await mkdir(genuine);
    await app.restart();
    await waitIndicator(app, 'No Nimbrel .bin file linked. Click to link file.');
    assert.equal(await stored(app, 'nimbrel-app:nmbBinPath'), genuine);
    assert.deepEqual(await openDialogTitles(app), []);
    assert.deepEqual(await app.invoke('plugin:window|is_visible'), { ok: true, value: true });
  });
  await t.test('the link button links again; the linked text\'s menu unlinks', async () => {
    const relinked = await writeSignedImage(join(files, 'relinked.bin'), unsignedImage({ binVersion: [1, 10, 0] }));
    await app.answerDialogs([relinked]);
    await (await find(app, `//button[${hasText('Click to link file.')}]`)).click();
    await waitIndicator(app, 'Nimbrel .bin: v1.10.0');
    await app.exec(`const s = document.querySelector('.bin-linked'); const r = s.getBoundingClientRect();
      s.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: r.left + 4, clientY: r.bottom - 2 }));`);
    const rows = await until(app, "const m = document.querySelector('.app-context-menu'); return m && [...m.querySelectorAll('[role=menuitem]')].map((r) => r.textContent.trim())", 'the indicator menu');
    assert.deepEqual(rows, ['Unlink', 'Change linked .bin…']);
    await app.screenshot(join(shots, 'firmware-indicator-menu.png'));
    await (await find(app, `//*[contains(@class,'app-context-menu')]//*[@role='menuitem'][${hasText('Unlink')}]`)).click();
    await waitIndicator(app, 'No Nimbrel .bin file linked. Click to link file.');
    assert.deepEqual(await indicator(app), ['No Nimbrel .bin file linked. Click to link file.', '']);
    assert.equal(await stored(app, 'nimbrel-app:nmbBinPath'), null);
  });
});

/** The built-in sprites of the test images: solid colours in three widths, some empty, some see-through. */
const packSprite = (i) => {
  if (i % 50 === 7) return { width: 0, height: 0, pixel: 0 };
  if (i % 50 === 9) return { width: 24, height: 16, pixel: 0x07e0 };
  const colours = [0xf800, 0x07c0, 0x001f, 0xffe0, 0xf81f, 0x07ff, 0xfd20];
  return { width: 16 + (i % 3) * 8, height: 16 + (i % 2) * 16, pixel: colours[i % colours.length] };
};

const importButton = "//section[contains(@class,'sprites-tab')]//button[normalize-space(.)='Import from Nimbrel .bin']";

/** The import button's enabled state and the tooltip of the wrapper that carries it. */
const importButtonState = (app) =>
  app.exec(`const b = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;
    return b && [!b.disabled, b.parentElement.title];`, importButton);

/** The tooltip text of a grid cell, as the grid shows it on hover. */
async function cellTip(app, id) {
  await app.exec(`document.querySelector('.sprites-tab .sprite-cell[data-tip-id="' + arguments[0] + '"]')
    .dispatchEvent(new PointerEvent('pointerover', { bubbles: true }))`, id);
  return until(app, "return document.querySelector('.sprites-tab .sprite-tip')?.textContent ?? null", `tooltip of #${id}`);
}

/** The prompt with the button: its title and text; answers it with that button. */
async function answerPrompt(app, buttonText) {
  const xpath = `//*[@role='dialog'][.//button[${hasText(buttonText)}]]`;
  const dialog = await find(app, xpath, `a prompt with "${buttonText}"`);
  const text = await app.exec(
    "return [arguments[0].querySelector('.app-dialog-title')?.textContent.trim(), arguments[0].querySelector('.app-dialog-body')?.textContent.trim()]",
    dialog
  );
  await (await find(app, `${xpath}//button[${hasText(buttonText)}]`)).click();
  await until(app, 'return !document.evaluate(arguments[0], document, null, 9, null).singleNodeValue', 'the prompt to close', xpath);
  return text;
}

async function workspaceFolder(app) {
  const root = join(app.appCache, 'sprite-workspace');
  const [dir] = (await readdir(root, { withFileTypes: true })).filter((e) => e.isDirectory());
  return join(root, dir.name);
}

test('firmware sprites: the Sprites tab imports the linked image\'s built-in sprites over the default ids', async (t) => {
  await mkdir(shots, { recursive: true });
  const app = await startApp();
  t.after(() => app.stop());
  const files = join(app.xdg.root, 'firmware');
  await mkdir(files);
  const image = await writeSignedImage(join(files, 'nimbrel.bin'), unsignedImage({ sprites: packSprite }));

  await app.answerDialogs([join(app.xdg.root, 'Pack.nmbr')]);
  await (await find(app, `//button[${hasText('+ New Project')}]`)).click();
  await until(app, "return location.pathname === '/project'", 'the editor');
  await until(app, "return !document.querySelector('[role=dialog]')", 'no dialog');
  await (await find(app, `//*[@role='tab'][${hasText('Sprites')}]`, 'the Sprites tab')).click();
  // One sprite past the default ids, which the import must leave as it is.
  await (await find(app, `//section[contains(@class,'sprites-tab')]//button[${hasText('Add')}]`)).click();
  await until(
    app,
    `const grid = document.querySelector('.sprites-tab .sprite-grid');
     grid.scrollTop = grid.scrollHeight;
     grid.dispatchEvent(new Event('scroll'));
     return [...grid.querySelectorAll('.sprite-label')].at(-1)?.textContent === '#613';`,
    'the added sprite #613 at the end of the grid'
  );
  const dir = await workspaceFolder(app);

  await t.test('without a linked image the button is disabled and says how to link one', async () => {
    await app.exec("document.querySelector('.sprites-tab .sprite-grid').scrollTop = 0");
    assert.deepEqual(await importButtonState(app), [false, 'Link a Nimbrel .bin first (App → Link Nimbrel .bin…).']);
    await app.screenshot(join(shots, 'firmware-import-unlinked.png'));
  });

  await t.test('linked: the prompt names the default ids; "Cancel" leaves the pool alone', async () => {
    await app.answerDialogs([image]);
    await menu(app, 'App', 'Link Nimbrel .bin…');
    await waitIndicator(app, 'Nimbrel .bin: v1.2.0');
    assert.deepEqual(await importButtonState(app), [true, 'Import default sprites from linked Nimbrel .bin']);
    await (await find(app, importButton)).click();
    await find(app, `//*[@role='dialog'][.//*[${hasText('Import default sprites from linked Nimbrel .bin?')}]]`, 'the import prompt');
    await app.screenshot(join(shots, 'firmware-import-prompt.png'));
    assert.deepEqual(await answerPrompt(app, 'Cancel'), [
      'Import default sprites from linked Nimbrel .bin?',
      'This will overwrite any current sprites occupying the default sprite IDs #0 - #612. This cannot be undone.'
    ]);
    assert.deepEqual(await pngSize(join(dir, '0.png')), [1, 1]);
  });

  await t.test('"Import" writes every built-in sprite, shows it in the grid, and keeps the ids past the pack', async () => {
    await app.exec("document.querySelector('.sprites-tab .sprite-grid').scrollTop = 0");
    await (await find(app, importButton)).click();
    await answerPrompt(app, 'Import');
    await until(app, "return document.querySelector('.sprites-tab .busy-cover') === null", 'the import to end');
    for (const id of [0, 1, 2, 7, 9, 612]) {
      const { width, height } = packSprite(id);
      assert.deepEqual(await pngSize(join(dir, `${id}.png`)), [Math.max(width, 1), Math.max(height, 1)], `sprite #${id}`);
    }
    assert.deepEqual(await pngSize(join(dir, '613.png')), [1, 1]);
    assert.equal((await readdir(dir)).filter((f) => f.endsWith('.png')).length, 614);
    assert.equal(await cellTip(app, 2), 'Sprite ID: 2\n32 x 16 pixels');
    // The grid draws the new files, not the 1 × 1 placeholders it had before.
    await until(
      app,
      `const imgs = [...document.querySelectorAll('.sprites-tab .sprite-cell img')].slice(0, 6);
       return imgs.length === 6 && imgs.every((i) => i.complete && i.naturalWidth >= 16);`,
      'the imported images drawn'
    );
    assert.match(await app.exec("return document.querySelector('.memory-bar').textContent"), /Sprite memory\s*\d+\.\d%/);
    assert.ok((await app.invoke('plugin:window|title')).value.startsWith('*'), 'the project is marked unsaved');
    await app.screenshot(join(shots, 'firmware-import-done.png'));
  });

  await t.test('in the smallest window the tool bar scrolls sideways and cuts no button', async () => {
    const stateFile = join(app.xdg.config, APP_IDENTIFIER, '.window-state.json');
    await mkdir(dirname(stateFile), { recursive: true });
    await writeFile(stateFile, JSON.stringify({ main: { width: 960, height: 600 } }));
    assert.deepEqual(await app.invoke('plugin:window-state|restore_state', { label: 'main', flags: 1 }), { ok: true, value: null });
    await until(app, 'return window.innerWidth === 960', 'the 960 px window');
    const cut = await app.exec(`return [...document.querySelectorAll('.sprites-tab .sprite-toolbar button')]
      .filter((b) => b.scrollWidth > b.clientWidth).map((b) => b.textContent)`);
    assert.deepEqual(cut, []);
    await app.screenshot(join(shots, 'firmware-import-960.png'));
  });

  await t.test('an image that changed since it was linked is refused, and the pool is kept', async () => {
    const before = await pngSize(join(dir, '0.png'));
    await writeFile(image, (await readFile(image)).subarray(0, -1));
    await (await find(app, importButton)).click();
    await answerPrompt(app, 'Import');
    assert.deepEqual(await answerPrompt(app, 'OK'), ['Sprite operation failed', 'The linked .bin is no longer recognized.']);
    assert.deepEqual(await pngSize(join(dir, '0.png')), before);
  });
});

/** A version feed on 127.0.0.1 that sends no CORS headers; its answer can be changed at any time. */
async function startFeed() {
  const requests = [];
  const held = [];
  let answer = { status: 404, body: '' };
  const server = createServer((req, res) => {
    requests.push({ url: req.url, headers: req.headers });
    if (answer === 'hold') return void held.push(res);
    res.writeHead(answer.status, { 'content-type': 'application/json' });
    res.end(typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/version.json`,
    requests,
    /** { status, body } for every request from now on, or 'hold' to answer none until release(). */
    answer(next) {
      answer = next;
    },
    release(next) {
      answer = next;
      for (const res of held.splice(0)) {
        res.writeHead(next.status, { 'content-type': 'application/json' });
        res.end(JSON.stringify(next.body));
      }
    },
    close() {
      for (const res of held.splice(0)) res.destroy();
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    }
  };
}

const banner = (app) => app.exec("return document.querySelector('.update-banner .update-text')?.textContent ?? null");
const waitBanner = (app, text) =>
  until(app, "return (document.querySelector('.update-banner .update-text')?.textContent ?? null) === arguments[0]", `banner ${text}`, text);

test('update banner: offered at start, dismissed across a restart, brought back by hand; current, bad feeds and time-out', async (t) => {
  await mkdir(shots, { recursive: true });
  const feed = await startFeed();
  t.after(() => feed.close());
  const DOWNLOAD = 'https://nimbrel.example.org/download';
  feed.answer({ status: 200, body: { version: '0.2.0', url: DOWNLOAD, notes: 'Faster sprite import.' } });
  const app = await startApp({ env: { NIMBREL_TEST_UPDATE_FEED_URL: feed.url } });
  t.after(() => app.stop());
  const checkNow = () => menu(app, 'Help', 'Check for Updates…');

  await t.test('the start-up check shows the banner under the menu bar, with no toast', async () => {
    await waitBanner(app, 'Version 0.2.0 is available.');
    assert.deepEqual(await toastTexts(app), []);
    assert.deepEqual(new Set(feed.requests.map((r) => r.url)), new Set(['/version.json']));
    const layout = await app.exec(`const b = document.querySelector('.update-banner').getBoundingClientRect();
      const m = document.querySelector('.title-bar').getBoundingClientRect();
      return [b.top === m.bottom, b.height, document.querySelector('.update-banner').getAttribute('role')]`);
    assert.deepEqual(layout, [true, 28, 'status']);
    await app.screenshot(join(shots, 'update-banner.png'));
  });

  await t.test('dismissed: gone, and not offered again by the next start', async () => {
    await (await find(app, `//*[contains(@class,'update-banner')]//button[@aria-label='Dismiss notification']`)).click();
    await waitBanner(app, null);
    assert.equal(await stored(app, 'nimbrel-app:dismissedUpdate'), '0.2.0');
    const before = feed.requests.length;
    await app.restart();
    await waitFor(() => feed.requests.length === before + 1, 'the start-up request');
  });

  await t.test('"Check for Updates…" brings the dismissed version back without a toast, then says it is still the newest', async () => {
    assert.equal(await stored(app, 'nimbrel-app:dismissedUpdate'), '0.2.0');
    assert.equal(await banner(app), null);
    await checkNow();
    await waitBanner(app, 'Version 0.2.0 is available.');
    assert.deepEqual(await toastTexts(app), []);
    assert.equal(await stored(app, 'nimbrel-app:dismissedUpdate'), null);
    await checkNow();
    await waitToast(app, 'Version 0.2.0 is still the newest release.');
  });

  await t.test('"current", a bad body and a plain-HTTP download address', async () => {
    for (const [answer, toast] of [
      [{ status: 200, body: { version: '0.1.1', url: DOWNLOAD } }, "You're on the latest version."],
      [{ status: 200, body: '{"version": "0.3.0", "url": ' }, "Couldn't check for updates."],
      [{ status: 200, body: { version: '0.3.0', url: 'http://nimbrel.example.org/download' } }, "Couldn't check for updates."],
      [{ status: 200, body: { url: DOWNLOAD } }, "Couldn't check for updates."],
      [{ status: 503, body: { version: '0.3.0', url: DOWNLOAD } }, "Couldn't check for updates."]
    ]) {
      await clearToasts(app);
      feed.answer(answer);
      await checkNow();
      await waitToast(app, toast);
      assert.deepEqual(await toastTexts(app), [toast]);
      assert.equal(await banner(app), 'Version 0.2.0 is available.');
    }
  });

  await t.test('two quick checks make one request and one toast', async () => {
    await clearToasts(app);
    feed.answer('hold');
    const before = feed.requests.length;
    await checkNow();
    await waitFor(() => feed.requests.length === before + 1, 'the held request');
    await checkNow();
    feed.release({ status: 200, body: { version: '0.1.1', url: DOWNLOAD } });
    await waitToast(app, "You're on the latest version.");
    assert.equal(feed.requests.length, before + 1);
    assert.deepEqual(await toastTexts(app), ["You're on the latest version."]);
  });

  await t.test('a feed that never answers: the check gives up', async () => {
    await clearToasts(app);
    feed.answer('hold');
    await checkNow();
    await waitToast(app, "Couldn't check for updates.");
  });
});
