// The main road of a project in the real program: create, edit, save, close, reopen from the
// recent list, save as, a failed open beside an open project, and the author identity across a
// restart. Project files are real files written by the program and read back by Python's zipfile.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdir, readdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startApp } from './harness.mjs';
import { By, Key, find, hasText as xpathText, shot, until, waitFor, waitTitle, withEvidence } from './page.mjs';

const button = (app, text) => find(app, `//button[${xpathText(text)}]`, `button "${text}"`);

/** Chooses a row of the title bar's menus. */
async function menu(app, name, row) {
  await (await find(app, `//button[contains(@class,'menu-trigger')][${xpathText(name)}]`, `menu ${name}`)).click();
  const item = await find(
    app,
    `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${xpathText(row)}]]`,
    `menu row ${row}`
  );
  await item.click();
}

/** The text input whose label reads so. */
async function field(app, label) {
  const labelElement = await find(app, `//label[${xpathText(label)}]`, `field "${label}"`);
  return app.driver.findElement(By.id(await labelElement.getAttribute('for')));
}

const pathname = (app) => app.exec('return location.pathname');
const waitPath = (app, path) => until(app, 'return location.pathname === arguments[0]', `route ${path}`, path);

/** The entry names of each ZIP archive, as Python's zipfile reads them (one Python for all). */
function zipNamesOf(paths) {
  const r = spawnSync(
    'python3',
    ['-c', 'import json, sys, zipfile; print(json.dumps([zipfile.ZipFile(p).namelist() for p in sys.argv[1:]]))', ...paths],
    { encoding: 'utf8' }
  );
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

const zipNames = (path) => zipNamesOf([path])[0];

async function exists(path) {
  return stat(path).then(
    () => true,
    () => false
  );
}

/** Every file below a folder whose bytes contain the text (as UTF-8 or UTF-16). */
async function filesHolding(folder, text) {
  const found = [];
  const needles = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  for (const entry of await readdir(folder, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const path = join(entry.parentPath ?? entry.path, entry.name);
    const bytes = await readFile(path);
    if (needles.some((n) => bytes.includes(n))) found.push(path);
  }
  return found;
}

/** Waits for the "Action failed" prompt, returns its text and dismisses it. */
async function actionFailed(app) {
  const dialog = await find(app, `//*[@role='dialog'][.//*[${xpathText('Action failed')}]]`, 'the "Action failed" prompt');
  // The text as the page holds it: while the prompt fades in, WebDriver reads visible text as empty.
  const body = await app.exec(
    `return arguments[0].querySelector('.app-dialog-body').textContent.trim()`,
    dialog
  );
  await (await dialog.findElement(By.xpath(`.//button[${xpathText('OK')}]`))).click();
  return body;
}

const noDialog = (app) => until(app, `return !document.querySelector('[role=dialog]')`, 'the dialog to close');

async function setAuthorName(app, name) {
  await menu(app, 'App', 'Author Settings…');
  const input = await field(app, 'Author Name');
  await input.clear();
  await input.sendKeys(name, Key.ENTER);
  await shot(app, 'author-settings');
  await (await button(app, 'Close')).click();
  await noDialog(app);
}

test('a project travels the main road in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'main-road', () => mainRoad(app));
});

async function mainRoad(app) {
  const folder = join(app.xdg.root, 'rosters');
  await mkdir(folder);
  const first = join(folder, 'Spring.nmbr');
  const copy = join(folder, 'Spring copy.nmbr');
  const broken = join(folder, 'x.nmbr');

  // The launch page of a first start: no recent projects yet.
  await button(app, '+ New Project');
  assert.equal(await pathname(app), '/');
  await shot(app, 'launch-empty');

  await setAuthorName(app, 'Ana Builder');

  // Create: the file exists at once and the editor opens on the Overview. A first project is
  // made only to stand in the recent list, and is broken on disk later.
  await app.answerDialogs([broken]);
  await (await button(app, '+ New Project')).click();
  await waitPath(app, '/project');
  await app.answerDialogs([first]);
  await menu(app, 'File', 'New Project');
  await until(app, `return document.body.innerText.includes('Untitled Roster')`, 'the second new project');
  await waitFor(() => exists(first), 'the new project file');
  assert.deepEqual(zipNames(first).slice(0, 1), ['project.enc']);
  assert.deepEqual(
    (await app.askedDialogs()).map((d) => d.title),
    ['Create New Project', 'Create New Project']
  );
  await waitTitle(app, 'Untitled Roster - Nimbrel App');

  // Title and credit: the window title and the status bar follow the typing.
  await (await field(app, 'Title')).sendKeys('Spring Roster');
  await waitTitle(app, '*Spring Roster - Nimbrel App');
  await until(app, `return document.body.innerText.includes('Spring Roster')`, 'the status bar title');
  await (await find(app, `//button[@aria-label='Add a credit']`)).click();
  const credit = await find(app, `//input[@placeholder='Credit']`);
  await credit.sendKeys('Sprites by Jo', Key.ENTER);
  await find(app, `//*[@role='listitem'][${xpathText('Sprites by Jo')}]`, 'the new credit chip');
  await noDialog(app);

  // Save with Ctrl+S: clean again, and the author is credited under the chosen name.
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
  await waitTitle(app, 'Spring Roster - Nimbrel App');
  await find(app, `//*[@role='listitem'][${xpathText('Ana Builder')}]`, 'the author chip');
  assert.equal(zipNames(first)[0], 'project.enc');
  await shot(app, 'overview');

  // Close and reopen from the recent list, which still lists the project under its file name
  // (a save does not touch the list; reopening lists it under its title).
  await menu(app, 'File', 'Close Project');
  await waitPath(app, '/');
  const entry = await find(app, `//button[.//*[${xpathText('Spring')}]]`, 'the recent entry');
  await shot(app, 'launch-recent');
  await entry.click();
  await waitPath(app, '/project');
  assert.equal(await (await field(app, 'Title')).getAttribute('value'), 'Spring Roster');
  await find(app, `//*[@role='listitem'][${xpathText('Sprites by Jo')}]`, 'the credit after reopening');
  await find(app, `//*[@role='listitem'][${xpathText('Ana Builder')}]`, 'the author chip after reopening');
  await waitTitle(app, 'Spring Roster - Nimbrel App');

  // Save As proposes the current file and moves the project to the new one.
  await app.answerDialogs([copy]);
  await menu(app, 'File', 'Save As…');
  await waitFor(() => exists(copy), 'the file Save As writes');
  const saveAs = (await app.askedDialogs()).find((d) => d.title === 'Save Project As');
  assert.equal(saveAs.defaultPath, first);
  const [copyNames, firstNames] = zipNamesOf([copy, first]);
  assert.deepEqual(copyNames, firstNames);

  // A file that is not a project, opened while the copy is open: it is refused, leaves the recent
  // list, and the open project keeps its sprites.
  assert.deepEqual(
    await app.exec(`return JSON.parse(localStorage.getItem('nimbrel-app:recent')).map((e) => e.name)`),
    ['Spring Roster', 'Spring Roster', 'x']
  );
  await writeFile(broken, 'this is not a project');
  await app.answerDialogs([broken]);
  await menu(app, 'File', 'Open Project…');
  assert.equal(await actionFailed(app), 'Could not open "x". That file is not a valid Nimbrel project.');
  assert.equal(await pathname(app), '/project');
  // The refused open left the copy as Save As wrote it.
  const spritesBefore = copyNames.filter((n) => n.startsWith('sprites/')).sort();
  assert.ok(spritesBefore.length > 0, 'a new project has its base sprites');
  const title = await field(app, 'Title');
  await title.sendKeys(' 2');
  await waitTitle(app, '*Spring Roster 2 - Nimbrel App');
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
  await waitTitle(app, 'Spring Roster 2 - Nimbrel App');
  const savedNames = zipNames(copy);
  assert.equal(savedNames[0], 'project.enc');
  assert.deepEqual(savedNames.filter((n) => n.startsWith('sprites/')).sort(), spritesBefore);

  await menu(app, 'File', 'Close Project');
  await waitPath(app, '/');
  const recent = await app.exec(`return JSON.parse(localStorage.getItem('nimbrel-app:recent')).map((e) => e.path)`);
  assert.deepEqual(recent, [copy, first]);

  // From the launch page, a recent file that broke meanwhile shows the error in the page itself
  // and leaves the list.
  await writeFile(first, 'PK but no archive');
  await (await find(app, `//button[.//*[@title=${JSON.stringify(first)}]]`, 'the recent entry of the first file')).click();
  const alert = await find(app, `//*[@role='alert']`, 'the error line');
  assert.equal(
    await app.exec('return arguments[0].textContent', alert),
    'Could not open "Spring". That file is not a valid Nimbrel project.'
  );
  assert.equal(await pathname(app), '/');
  await until(app, `return !document.querySelector('[title=' + JSON.stringify(arguments[0]) + ']')`, 'the entry to leave', first);
  await shot(app, 'launch-error');
}

test('the author identity lives in the keyring and survives a restart', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'identity', async () => {
    const read = async () => {
      const r = await app.invoke('read_author_secret');
      assert.ok(r.ok, r.error);
      return r.value;
    };
    // The first start keeps a new id in the keyring.
    await waitFor(async () => isId(await read()), 'an author id in the keyring');

    // An id pasted in Author Settings is kept too, and the next start uses it.
    const pasted = '00112233445566778899aabbccddeeff';
    const written = await app.invoke('plugin:clipboard-manager|write_text', { text: ' 0011 2233 4455 6677\n8899 AABB CCDD EEFF ' });
    assert.ok(written.ok, written.error);
    await menu(app, 'App', 'Author Settings…');
    await (await find(app, `//button[contains(normalize-space(.),'Advanced')]`)).click();
    await (await button(app, 'Paste ID from clipboard')).click();
    const confirm = await find(app, `//*[@role='dialog'][.//*[${xpathText('Replace your Author ID?')}]]`);
    await (await confirm.findElement(By.xpath(`.//button[${xpathText('OK')}]`))).click();
    await waitFor(async () => (await read()) === pasted, 'the pasted id in the keyring');

    await app.restart();
    assert.equal(await read(), pasted);
    assert.equal(await copiedAuthorId(app), pasted);
    const local = await app.exec('return JSON.stringify(Object.entries(localStorage))');
    assert.ok(!local.includes(pasted), 'the private id is not in local storage');
    assert.deepEqual(await filesHolding(app.xdg.root, pasted), []);
  });
});

const isId = (value) => typeof value === 'string' && /^[0-9a-f]{32}$/.test(value);

/** The Author ID the page uses, as its Copy button puts it on the clipboard. */
async function copiedAuthorId(app) {
  await app.invoke('plugin:clipboard-manager|write_text', { text: '' });
  await menu(app, 'App', 'Author Settings…');
  // Copy stays disabled until the start has read the id from the keyring; a click before then is lost.
  const copy = await button(app, 'Copy');
  await until(app, 'return !arguments[0].disabled', 'the Author ID read', copy);
  await copy.click();
  await find(app, `//*[${xpathText('Author ID copied.')}]`, 'the copy toast');
  // An earlier copy's toast may still show: the clipboard itself says when this copy arrived.
  return waitFor(async () => {
    const r = await app.invoke('plugin:clipboard-manager|read_text');
    assert.ok(r.ok, r.error);
    return r.value;
  }, 'the copied id');
}

test('without a usable keyring the author id lasts one session and is written nowhere', async (t) => {
  // A session bus that does not exist: the Secret Service cannot be reached at all.
  const bus = process.env.DBUS_SESSION_BUS_ADDRESS;
  process.env.DBUS_SESSION_BUS_ADDRESS = 'unix:path=/nonexistent/nimbrel-bus';
  let app;
  try {
    app = await startApp();
  } finally {
    if (bus === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
    else process.env.DBUS_SESSION_BUS_ADDRESS = bus;
  }
  t.after(() => app.stop());
  await withEvidence(app, 'no-keyring', async () => {
    const first = await copiedAuthorId(app);
    assert.ok(isId(first), first);
    assert.equal((await app.invoke('read_author_secret')).ok, false);
    // Author Settings says why; the start itself reports nothing.
    await find(app, `//*[@role='dialog']//*[${xpathText('No keyring is available, so this Author ID lasts for this session only.')}]`, 'the session note');
    await shot(app, 'author-settings-no-keyring');
    assert.deepEqual(await app.exec("return [...document.querySelectorAll('.app-toast-error')].map((t) => t.textContent)"), []);

    // A new id holds for the rest of the session.
    await (await find(app, `//button[contains(normalize-space(.),'Advanced')]`)).click();
    await (await button(app, 'Generate new ID')).click();
    const confirm = await find(app, `//*[@role='dialog'][.//*[${xpathText('Generate a new Author ID?')}]]`);
    await (await confirm.findElement(By.xpath(`.//button[${xpathText('OK')}]`))).click();
    await until(app, "return document.querySelectorAll('[role=dialog]').length === 1", 'the question closing');
    await (await button(app, 'Close')).click();
    await noDialog(app);
    const generated = await copiedAuthorId(app);
    assert.ok(isId(generated) && generated !== first, generated);
    assert.deepEqual(await app.exec("return [...document.querySelectorAll('.app-toast-error')].map((t) => t.textContent)"), []);

    await app.restart();
    const second = await copiedAuthorId(app);
    assert.ok(isId(second), second);
    assert.notEqual(second, first);
    assert.deepEqual(await filesHolding(app.xdg.root, first), []);
  });
});
