// The frame as the user meets it in the real window: the title bar's menus on both pages, the
// About box, the keys the web view must never act on, the editor page's window title, tabs,
// shortcuts and text-input menu, and the close guard's three answers.
import assert from 'node:assert/strict';
import { mkdir, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { startApp } from './harness.mjs';
import { Button, By, Key, WAIT, dialogSettled, menu, find, hasText, notBusy, press, shots, until, waitFor, waitTitle } from './page.mjs';

const gone = (app, css, what) => until(app, 'return document.querySelector(arguments[0]) === null', what, css);

/**
 * Opens a title-bar menu and waits until it holds the keyboard focus: the menu takes the focus
 * a moment after it is drawn, and a key pressed before then goes to the page instead.
 */
async function openMenu(app, name) {
  await (await find(app, `//button[contains(@class,'menu-trigger')][${hasText(name)}]`, `menu ${name}`)).click();
  await find(app, "//*[contains(@class,'menu-content')]//*[@role='menuitem']", `rows of ${name}`);
  await until(app, "return document.activeElement?.closest('.menu-content') != null", `menu ${name} taking the focus`);
}

async function closeMenu(app, name) {
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await gone(app, '.menu-content', `menu ${name} closing`);
}

/** The rows of one title-bar menu as [label, enabled]; the menu is closed again afterwards. */
async function menuRows(app, name) {
  await openMenu(app, name);
  const rows = await app.exec(`return [...document.querySelectorAll('.menu-content [role=menuitem]')].map((row) =>
    [row.querySelector('.menu-label').textContent, !row.hasAttribute('data-disabled')])`);
  await closeMenu(app, name);
  return rows;
}

const activeTab = (app) => app.exec("return document.querySelector('[role=tab][aria-selected=true]')?.textContent");

async function pressForTab(app, expected, ...keys) {
  await press(app, ...keys);
  await until(app, "return document.querySelector('[role=tab][aria-selected=true]')?.textContent === arguments[0]", `tab ${expected}`, expected);
}

// The driver's right click leaves the right button held in its own state, which swallows every
// later click of the session; use it only as the session's last click.
function rightClick(app, origin) {
  return app.driver.actions().move({ origin }).press(Button.RIGHT).release(Button.RIGHT).perform();
}

/** The context-menu event of a right click on the start of a text field, where its text is. */
function contextClickText(app, input) {
  return app.exec(`const input = arguments[0];
    const r = input.getBoundingClientRect();
    input.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2,
      clientX: r.left + 12, clientY: r.top + r.height / 2 }));`, input);
}

/** Moves to the editor page the way the program does: through the page's own router. */
async function openEditorPage(app) {
  await app.exec("const a = document.createElement('a'); a.href = '/project'; document.body.append(a); a.click(); a.remove();");
  await find(app, "//*[@role='tablist'][@aria-label='Main navigation']", 'the editor page');
}

async function promptButton(app, label) {
  return find(app, `//*[@role='dialog'][.//*[${hasText('Unsaved changes')}]]//button[${hasText(label)}]`, `prompt button ${label}`);
}

test('launch page: menus with the project rows disabled, About box, and keys the web view never acts on', async (t) => {
  await mkdir(shots, { recursive: true });
  const app = await startApp();
  t.after(() => app.stop());
  await app.screenshot(join(shots, 'frame-launch.png'));

  await t.test('menus and disabled rows', async () => {
    assert.deepEqual(await menuRows(app, 'File'), [
      ['New Project', true],
      ['Open Project…', true],
      ['Close Project', false],
      ['Import from .nmbr file…', false],
      ['Save', false],
      ['Save As…', false]
    ]);
    assert.deepEqual(await menuRows(app, 'Edit'), [
      ['Undo', false],
      ['Redo', false]
    ]);
    assert.deepEqual(await menuRows(app, 'App'), [
      ['Author Settings…', true],
      ['Link Nimbrel .bin…', true]
    ]);
    assert.deepEqual(await menuRows(app, 'Help'), [
      ['Check for Updates…', true],
      ['About', true]
    ]);
    const shortcuts = await (async () => {
      await openMenu(app, 'File');
      await app.screenshot(join(shots, 'frame-file-menu.png'));
      const texts = await app.exec("return [...document.querySelectorAll('.menu-shortcut')].map((s) => s.textContent)");
      await closeMenu(app, 'File');
      return texts;
    })();
    assert.deepEqual(shortcuts, ['Ctrl+N', 'Ctrl+O', 'Ctrl+S', 'Ctrl+Shift+S']);
  });

  await t.test('the launch page has no shortcuts', async () => {
    await app.askedDialogs();
    await press(app, Key.CONTROL, 'n');
    await press(app, Key.CONTROL, 'o');
    // The menu row asks for its dialog after the keys were handled: if they had asked, theirs
    // would come first.
    await app.answerDialogs([null]);
    await menu(app, 'File', 'New Project');
    const asked = await waitFor(async () => {
      const list = await app.askedDialogs();
      return list.length > 0 && list;
    }, 'the New Project dialog');
    assert.deepEqual(asked.map((d) => d.title), ['Create New Project']);
    await notBusy(app);
  });

  await t.test('About box', async () => {
    await menu(app, 'Help', 'About');
    const dialog = await find(app, "//*[@role='dialog']", 'the About box');
    await app.screenshot(join(shots, 'frame-about.png'));
    const info = await app.exec(`const d = document.querySelector('[role=dialog]');
      const describedBy = document.getElementById(d.getAttribute('aria-describedby'));
      return {
        texts: [...d.querySelectorAll('.app-dialog-title, p, button')].map((e) => e.textContent.trim()),
        tooltips: [...d.querySelectorAll('button[title]')].map((b) => [b.textContent.trim(), b.title]),
        description: describedBy?.textContent,
        focused: document.activeElement === d
      };`);
    assert.deepEqual(info.texts, ['Nimbrel App', 'by Ostrand', 'v0.1.1', 'Homepage', 'Support on Ko-fi', 'Close']);
    assert.equal(info.tooltips.length, 2);
    for (const [, url] of info.tooltips) assert.match(url, /^https:\/\//);
    assert.equal(info.description, 'About Nimbrel App. Version and authorship information.');
    assert.equal(info.focused, true);
    await dialog.sendKeys(Key.ENTER);
    await gone(app, '[role=dialog]', 'the About box closing on Enter');
  });

  await t.test('reload, find and print keys and the system context menu are suppressed', async () => {
    await app.exec(`window.__pageMark = 'still here';
      window.__seen = [];
      addEventListener('keydown', (e) => __seen.push([e.key, e.defaultPrevented]));
      addEventListener('contextmenu', (e) => __seen.push(['contextmenu', e.defaultPrevented]));`);
    await press(app, Key.F5);
    await press(app, Key.F3);
    for (const key of ['r', 'f', 'g', 'p']) await press(app, Key.CONTROL, key);
    await press(app, Key.CONTROL, Key.SHIFT, 'R');
    await rightClick(app, await app.driver.findElement(By.css('.title-bar .spacer')));
    // A reload would have started over with neither the mark nor the list.
    await until(app, 'return window.__seen?.filter(([key]) => key === "contextmenu").length === 1', 'the right click');
    assert.equal(await app.exec('return window.__pageMark'), 'still here');
    const seen = (await app.exec('return __seen')).filter(([key]) => !['Control', 'Shift'].includes(key));
    assert.deepEqual(seen, [
      ['F5', true],
      ['F3', true],
      ['r', true],
      ['f', true],
      ['g', true],
      ['p', true],
      ['R', true],
      ['contextmenu', true]
    ]);
    assert.equal(await app.exec("return document.querySelector('.app-context-menu')"), null);
  });
});

test('launch page: a 416 px column, whole rows in the recent list, and nothing to start while busy', async (t) => {
  await mkdir(shots, { recursive: true });
  const app = await startApp();
  t.after(() => app.stop());
  // Six recent projects, two with names and paths longer than the column.
  const now = new Date().toISOString();
  const recent = Array.from({ length: 6 }, (_, i) => ({
    path: i < 2 ? `/home/ana/rosters/${'very-long-folder-name/'.repeat(6)}Spring ${i}.nmbr` : `/home/ana/rosters/Roster ${i}.nmbr`,
    name: i < 2 ? `A roster whose title is far too long to fit on one line of the list ${i}` : `Roster ${i}`,
    lastOpened: now
  }));
  await app.exec("localStorage.setItem('nimbrel-app:recent', arguments[0])", JSON.stringify(recent));
  await app.restart();
  await find(app, `//*[${hasText('Recent')}]`, 'the recent list');
  await app.screenshot(join(shots, 'frame-launch-recent.png'));

  await t.test('the column, its buttons and its list are 416 px wide; the list box cuts no row', async () => {
    const layout = await app.exec(`const list = document.querySelector('.recent ul');
      const box = list.getBoundingClientRect();
      const rows = [...list.children].map((li) => li.getBoundingClientRect());
      return {
        column: document.querySelector('.column').getBoundingClientRect().width,
        buttons: document.querySelector('.actions').getBoundingClientRect().width,
        list: box.width,
        rows: rows.length,
        shown: box.height,
        cut: rows.filter((r) => r.top < box.bottom - 0.5 && r.bottom > box.bottom + 0.5).length
      };`);
    assert.deepEqual(layout, { column: 416, buttons: 416, list: 416, rows: 6, shown: 168, cut: 0 });
  });

  await t.test('while an action waits for its file dialog, every button and menu of the page is disabled', async () => {
    // No scripted answer: the real file dialog opens and stays open, so the page stays busy.
    await (await find(app, `//button[${hasText('↑ Open Project…')}]`, 'the Open button')).click();
    await until(app, "return document.querySelector('[aria-busy=true]') !== null", 'the page to turn busy');
    const enabled = await app.exec(
      "return [...document.querySelectorAll('.launch .menu-trigger, .launch main button')].filter((b) => !b.disabled && b.getAttribute('aria-disabled') !== 'true').map((b) => b.textContent.trim())"
    );
    assert.deepEqual(enabled, []);
    // The menus say they are off but stay where Tab reaches them, so the bar is not lost when the page is free again.
    const menuStops = await app.exec("return [...document.querySelectorAll('.launch .menu-trigger')].filter((b) => b.tabIndex === 0).length");
    assert.equal(menuStops, 1);
  });
});

test('editor page: window title, tabs, shortcuts, text-input menu and the close guard', async (t) => {
  await mkdir(shots, { recursive: true });
  const app = await startApp();
  t.after(() => app.stop());
  await openEditorPage(app);

  await t.test('a clean new document and its menus', async () => {
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    const file = await menuRows(app, 'File');
    assert.ok(file.every(([, enabled]) => enabled), JSON.stringify(file));
    assert.deepEqual(await menuRows(app, 'Edit'), [
      ['Undo', false],
      ['Redo', false]
    ]);
  });

  await t.test('Ctrl+Tab and Ctrl+Shift+Tab wrap around the tabs, also from a text field', async () => {
    assert.equal(await activeTab(app), 'Overview');
    await pressForTab(app, 'Patch', Key.CONTROL, Key.SHIFT, Key.TAB);
    await app.screenshot(join(shots, 'frame-patch.png'));
    assert.match(await app.exec("return document.querySelector('[role=tabpanel]:not([hidden])').textContent"), /Patching not currently available in beta\./);
    await pressForTab(app, 'Overview', Key.CONTROL, Key.TAB);
    await (await find(app, `//input[@id=//label[${hasText('Title')}]/@for]`, 'the title field')).click();
    await pressForTab(app, 'Sprites', Key.CONTROL, Key.TAB);
    await pressForTab(app, 'Overview', Key.CONTROL, Key.SHIFT, Key.TAB);
  });

  await t.test('an edit marks the window title and the status bar, and enables Undo', async () => {
    const title = await find(app, `//input[@id=//label[${hasText('Title')}]/@for]`, 'the title field');
    // Pasted, so that it is one edit: the driver types a key at a time, and a loaded machine may
    // space the keys wider than the pause that ends a run of typing, making it several undo steps.
    assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text: 'Spring Roster' }), { ok: true, value: null });
    await title.click();
    await press(app, Key.CONTROL, 'v');
    await until(app, 'return document.querySelector(".status-bar [aria-label=\'Unsaved changes\']")', 'the dirty mark');
    await waitTitle(app, '*Spring Roster - Nimbrel App');
    assert.deepEqual(await menuRows(app, 'Edit'), [
      ['Undo', true],
      ['Redo', false]
    ]);
    await app.screenshot(join(shots, 'frame-editor.png'));
  });

  await t.test('Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z undo and redo the edits inside a text field', async () => {
    const title = await app.driver.findElement(By.xpath(`//input[@id=//label[${hasText('Title')}]/@for]`));
    const value = (text) => until(app, 'return arguments[0].value === arguments[1]', `the field to read "${text}"`, title, text);
    await title.click();
    await press(app, Key.CONTROL, 'z');
    await value('');
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    await press(app, Key.CONTROL, 'y');
    await value('Spring Roster');
    await waitTitle(app, '*Spring Roster - Nimbrel App');
    // One key, for the same reason as the paste above.
    await title.sendKeys(Key.BACK_SPACE);
    await value('Spring Roste');
    await press(app, Key.CONTROL, 'z');
    await value('Spring Roster');
    await press(app, Key.CONTROL, Key.SHIFT, 'z');
    await value('Spring Roste');
    await press(app, Key.CONTROL, 'z');
    await value('Spring Roster');
    assert.equal(await app.exec('return document.activeElement === arguments[0]', title), true);
  });

  await t.test('the text-input menu cuts and pastes through the clipboard', async () => {
    const title = await app.driver.findElement(By.xpath(`//input[@id=//label[${hasText('Title')}]/@for]`));
    const row = async (label) =>
      (await find(app, `//*[contains(@class,'app-context-menu')]//button[${hasText(label)}]`, `row ${label}`)).click();
    await contextClickText(app, title);
    assert.deepEqual(
      await app.exec("return [...document.querySelectorAll('.app-context-menu [role=menuitem]')].map((r) => r.textContent)"),
      ['Cut', 'Copy', 'Paste', 'Select All']
    );
    await app.screenshot(join(shots, 'frame-input-menu.png'));
    await row('Select All');
    await contextClickText(app, title);
    await row('Cut');
    await until(app, 'return arguments[0].value === ""', 'the cut', title);
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    await contextClickText(app, title);
    await row('Paste');
    await until(app, 'return arguments[0].value === "Spring Roster"', 'the paste', title);
    await waitTitle(app, '*Spring Roster - Nimbrel App');
  });

  await t.test("the text-input menu inside a dialog leaves the dialog open; Escape closes the menu first", async () => {
    await menu(app, 'App', 'Author Settings…');
    const name = await find(app, `//*[@role='dialog']//input[@id=//label[${hasText('Author Name')}]/@for]`, 'the name field');
    await app.driver.wait(() => name.isDisplayed(), WAIT);
    await dialogSettled(app);
    await name.click();
    await name.sendKeys('Ada');
    await contextClickText(app, name);
    await (await find(app, `//*[contains(@class,'app-context-menu')]//button[${hasText('Select All')}]`)).click();
    await gone(app, '.app-context-menu', 'the menu closing');
    assert.ok(await app.exec("return document.querySelector('[role=dialog]') !== null"), 'the dialog stays open');
    await contextClickText(app, name);
    await find(app, "//*[contains(@class,'app-context-menu')]");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(app, '.app-context-menu', 'the menu closing on Escape');
    assert.ok(await app.exec("return document.querySelector('[role=dialog]') !== null"), 'the dialog stays open');
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(app, '[role=dialog]', 'the dialog closing on the second Escape');
  });

  await t.test('shortcuts do nothing while a modal is open', async () => {
    await menu(app, 'Help', 'About');
    await find(app, "//*[@role='dialog']");
    await press(app, Key.CONTROL, Key.TAB);
    await press(app, Key.CONTROL, 'z');
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(app, '[role=dialog]', 'the About box closing');
    assert.equal(await activeTab(app), 'Overview');
    await waitTitle(app, '*Spring Roster - Nimbrel App');
  });

  await t.test('close guard: Cancel keeps the window', async () => {
    await app.invoke('plugin:window|close');
    await (await promptButton(app, 'Cancel')).click();
    await gone(app, '[role=dialog]', 'the prompt closing');
    await waitTitle(app, '*Spring Roster - Nimbrel App');
  });

  await t.test('close guard: Save with a cancelled file dialog keeps the prompt', async () => {
    await app.invoke('plugin:window|close');
    const save = await promptButton(app, 'Save');
    await app.screenshot(join(shots, 'frame-unsaved-prompt.png'));
    await app.askedDialogs();
    await app.answerDialogs([null]);
    await save.click();
    const asked = await waitFor(async () => {
      const list = await app.askedDialogs();
      return list.length > 0 && list;
    }, 'the save dialog');
    assert.equal(asked.length, 1);
    assert.equal(asked[0].kind, 'save');
    // Once the cancelled save has ended, the prompt is still there with its question.
    await notBusy(app);
    await promptButton(app, "Don't Save");
  });

  await t.test("close guard: Don't Save ends the program with status 0", async () => {
    // The window goes away under the click, so the driver may report the click as failed.
    await (await promptButton(app, "Don't Save")).click().catch(() => {});
    assert.equal(await app.exitStatus(), 0);
  });
});

test('the guard around file actions in a real project: ask when dirty, act at once when clean, save on close', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const first = join(app.xdg.root, 'first.nmbr');
  const second = join(app.xdg.root, 'second.nmbr');
  const titleField = () => find(app, `//input[@id=//label[${hasText('Title')}]/@for]`, 'the title field');

  await app.answerDialogs([first]);
  await menu(app, 'File', 'New Project');
  await find(app, "//*[@role='tablist'][@aria-label='Main navigation']", 'the editor page');
  await until(app, 'return true', 'the page');
  await waitTitle(app, 'Untitled Roster - Nimbrel App');
  await app.askedDialogs();

  await t.test('Ctrl+N on a dirty document asks first; Cancel keeps everything', async () => {
    const title = await titleField();
    await title.click();
    await title.sendKeys('Spring Roster');
    await until(app, "return document.querySelector('.status-bar [aria-label=\"Unsaved changes\"]')", 'the dirty mark');
    await press(app, Key.CONTROL, 'n');
    await (await promptButton(app, 'Cancel')).click();
    await gone(app, '[role=dialog]', 'the prompt closing');
    assert.deepEqual(await app.askedDialogs(), []);
    await waitTitle(app, '*Spring Roster - Nimbrel App');
  });

  await t.test('Ctrl+S inside a text field saves to the project file without asking', async () => {
    const before = (await stat(first)).mtimeMs;
    await (await titleField()).click();
    await press(app, Key.CONTROL, 's');
    await until(app, "return document.querySelector('.status-bar [aria-label=\"Unsaved changes\"]') === null", 'the save');
    await waitTitle(app, 'Spring Roster - Nimbrel App');
    assert.deepEqual(await app.askedDialogs(), []);
    assert.ok((await stat(first)).mtimeMs > before, 'the file was written again');
  });

  await t.test('File → Close Project on a clean document goes to the launch page at once, titled for the program', async () => {
    await menu(app, 'File', 'Close Project');
    await gone(app, '[role=tablist]', 'the editor page going away');
    assert.equal(await app.exec("return document.querySelector('[role=dialog]')"), null);
    await waitTitle(app, 'Nimbrel App');
  });

  await t.test('closing the window on a dirty document with Save saves, then ends with status 0', async () => {
    await app.answerDialogs([second]);
    await menu(app, 'File', 'New Project');
    const title = await titleField();
    await title.click();
    await title.sendKeys('Autumn');
    await until(app, "return document.querySelector('.status-bar [aria-label=\"Unsaved changes\"]')", 'the dirty mark');
    const before = (await stat(second)).mtimeMs;
    await app.invoke('plugin:window|close');
    await (await promptButton(app, 'Save')).click().catch(() => {});
    assert.equal(await app.exitStatus(), 0);
    assert.ok((await stat(second)).mtimeMs > before, 'the file was written again');
  });
});
