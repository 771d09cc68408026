// The Sprites tab in the real program, with real image files: folder and sheet imports past the
// pool end, export, save and reopen, the missing-frames prompts after opening and after an undo
// past a deletion, reset, a pool of 65,536 sprites, and moving through the grid with the keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { sleep, startApp } from './harness.mjs';
import { blob, pngSize, writePng } from './images.mjs';
import { By, Key, WAIT, find, hasText, shot, until, waitFor, withEvidence } from './page.mjs';

/** A button of the page outside the hidden tabs (every tab stays mounted). */
const button = (app, text) => find(app, `//button[${hasText(text)}][not(ancestor::*[@hidden])]`, `button "${text}"`);

/** Clicks a button once no dialog covers the page (a closing dialog's overlay takes clicks). */
async function press(app, text) {
  await until(app, `return !document.querySelector('.app-dialog-overlay, [role=dialog]')`, 'no dialog over the page');
  await (await button(app, text)).click();
}

async function menu(app, name, row) {
  await (await find(app, `//button[contains(@class,'menu-trigger')][${hasText(name)}]`, `menu ${name}`)).click();
  await (await find(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText(row)}]]`, `menu row ${row}`)).click();
}

async function openSpritesTab(app) {
  await until(app, `return !document.querySelector('.app-dialog-overlay, [role=dialog]')`, 'no dialog over the page');
  await (await find(app, `//*[@role='tab'][${hasText('Sprites')}]`, 'the Sprites tab')).click();
}

/** The open prompt's title and text; answers it with the button. */
async function answerPrompt(app, buttonText) {
  const xpath = `//*[@role='dialog'][.//button[${hasText(buttonText)}]]`;
  const dialog = await find(app, xpath, `a prompt with "${buttonText}"`);
  const text = await app.exec(
    `const d = arguments[0];
     return [d.querySelector('.app-dialog-title')?.textContent.trim(), d.querySelector('.app-dialog-body')?.textContent.trim()];`,
    dialog
  );
  await (await dialog.findElement(By.xpath(`.//button[${hasText(buttonText)}]`))).click();
  await until(
    app,
    'return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue === null',
    'the prompt to close',
    xpath
  );
  return text;
}

/** The last id of the pool as the grid shows it: the label of its last cell, scrolled to the bottom. */
async function lastCell(app) {
  return until(
    app,
    `const grid = document.querySelector('.sprites-tab .sprite-grid');
     if (!grid) return null;
     grid.scrollTop = grid.scrollHeight;
     grid.dispatchEvent(new Event('scroll'));
     const labels = [...grid.querySelectorAll('.sprite-label')];
     return labels.length ? labels.at(-1).textContent : null;`,
    'the grid'
  );
}

async function waitLastCell(app, label) {
  const deadline = Date.now() + WAIT;
  for (;;) {
    const seen = await lastCell(app);
    if (seen === label) return;
    if (Date.now() > deadline) assert.equal(seen, label);
    await sleep(50);
  }
}

/** Clicks the cell of the id (it must be in view after scrolling to the bottom), with keys held. */
async function clickCell(app, id, modifier) {
  await lastCell(app);
  const cell = await find(app, `//section[contains(@class,'sprites-tab')]//button[contains(@class,'sprite-cell')][.//span[${hasText(`#${id}`)}]]`, `cell #${id}`);
  if (!modifier) return cell.click();
  await app.driver.actions().keyDown(modifier).click(cell).keyUp(modifier).perform();
}

/** The memory bar's text, with the locale's thousands separators taken out. */
const memoryText = (app) =>
  app.exec(
    `return document.querySelector('.memory-bar')?.textContent.replace(/\\s+/g, ' ').trim().replace(/(\\d)[,.\u00a0\u202f'](?=\\d{3})/g, '$1')`
  );

async function workspace(app) {
  const root = join(app.appCache, 'sprite-workspace');
  const [dir] = await readdir(root);
  return join(root, dir);
}

/** Waits until the window title has lost its unsaved-changes mark. */
async function waitSaved(app) {
  const deadline = Date.now() + WAIT;
  for (;;) {
    const r = await app.invoke('plugin:window|title');
    assert.ok(r.ok, r.error);
    if (!r.value.startsWith('*')) return;
    if (Date.now() > deadline) assert.fail(`still unsaved: ${r.value}`);
    await sleep(50);
  }
}

/** A shortcut; shortcuts are held back while any dialog is still on the page. */
async function ctrl(app, key) {
  await until(app, `return !document.querySelector('.app-dialog-overlay, [role=dialog]')`, 'no dialog over the page');
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

test('the sprite pool in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'sprites', () => spriteRoad(app));
});

async function spriteRoad(app) {
  const root = join(app.xdg.root, 'work');
  const folder = join(root, 'sheet-folder');
  await mkdir(folder, { recursive: true });
  const project = join(root, 'Pool.nmbr');

  await app.answerDialogs([project]);
  await press(app, '+ New Project');
  await until(app, `return location.pathname === '/project'`, 'the editor');
  await openSpritesTab(app);
  await waitLastCell(app, '#612');
  assert.equal(await memoryText(app), 'Sprite memory 0.0% (1839 / 3926016 words)');
  await shot(app, 'sprites-613');

  // A folder with sprites inside and past the pool end, a misnamed file, an over-sized sprite and
  // one too large to import.
  for (const id of [0, 1, 2, 3, 4]) await writePng(join(folder, `${id}.png`), blob(48, 48, id * 60));
  await writePng(join(folder, '620.png'), blob(32, 32, 200));
  await writePng(join(folder, '10.png'), blob(100, 100, 120));
  await writePng(join(folder, '7.png'), blob(600, 600, 0));
  await writeFile(join(folder, 'notes.txt'), 'not a sprite');
  await app.answerDialogs([folder]);
  await press(app, 'Import from folder…');
  assert.deepEqual(await answerPrompt(app, 'Import'), [
    'Import from folder',
    'Importing 7 sprites, including 1 over-sized (larger than 96x96). Skipping 1 not named <number>.png and 1 larger than 512x512. This extends the sprite pool to #620 so 7 blank sprites will be added to fill the slots in between. This cannot be undone.'
  ]);
  await waitLastCell(app, '#620');
  const dir = await workspace(app);
  assert.deepEqual(await pngSize(join(dir, '10.png')), [100, 100]);
  assert.deepEqual(await pngSize(join(dir, '7.png')), [1, 1]);
  assert.deepEqual(await pngSize(join(dir, '615.png')), [1, 1]);

  // A monster sheet at #700: only the gap 621–699 is filled with blanks.
  const sheet = join(root, 'monster-sheet.png');
  await writePng(sheet, blob(720, 48, 280));
  await press(app, 'Import from sprite sheet…');
  const start = await find(app, `//label[${hasText('Start ID')}]`, 'the Start ID field');
  const startInput = await app.driver.findElement(By.id(await start.getAttribute('for')));
  await startInput.clear();
  await startInput.sendKeys('700');
  await app.answerDialogs([sheet]);
  await (await button(app, 'Pick image & import…')).click();
  assert.deepEqual(await answerPrompt(app, 'Import'), [
    'Import from sprite sheet',
    'Importing this sprite sheet at index #700 will require 79 additional blank (1x1) sprites to be added to the end of the sprite pool. This operation cannot be undone.'
  ]);
  await waitLastCell(app, '#714');
  assert.deepEqual(await pngSize(join(dir, '714.png')), [48, 48]);

  // Export twice: the second folder gets the next free name.
  const exportParent = join(root, 'exports');
  await mkdir(exportParent);
  for (const name of ['Pool_sprites', 'Pool_sprites_2']) {
    await app.answerDialogs([exportParent]);
    await press(app, 'Export project sprites');
    await find(app, `//*[contains(@class,'app-toast')][.//*[${hasText(`Exported to ${name}`)}] or ${hasText(`Exported to ${name}`)}]`, `the toast of ${name}`);
    assert.equal((await readdir(join(exportParent, name))).length, 715);
  }
  await shot(app, 'sprites-imported');

  // Save, close and open again: the sprites come back from the file.
  await ctrl(app, 's');
  await waitSaved(app);
  await menu(app, 'File', 'Close Project');
  await until(app, `return location.pathname === '/'`, 'the launch page');
  await app.answerDialogs([project]);
  await menu(app, 'File', 'Open Project…');
  await until(app, `return location.pathname === '/project'`, 'the reopened project');
  await openSpritesTab(app);
  await waitLastCell(app, '#714');
  const reopened = await workspace(app);
  assert.deepEqual(await pngSize(join(reopened, '714.png')), [48, 48]);
  assert.deepEqual(await pngSize(join(reopened, '620.png')), [32, 32]);

  // A project whose monster's run passes the pool end: the prompt after opening adds the blanks.
  const docText = await app.invoke('load_project', { path: project });
  assert.ok(docText.ok, docText.error);
  const doc = JSON.parse(docText.value);
  doc.monster.push({ id: 0, name: 'Foe', color: '#d2a857', enemyOnly: false, stats: { spriteId: 710 }, evoLinks: [], defaultEvolutionId: null, authors: [] });
  const broken = join(root, 'Broken.nmbr');
  const saved = await app.invoke('save_project', { path: broken, projectJson: JSON.stringify(doc) });
  assert.ok(saved.ok, saved.error);
  await app.answerDialogs([broken]);
  await menu(app, 'File', 'Open Project…');
  const missing = await find(app, `//*[@role='dialog'][.//*[${hasText('Sprites are missing')}]]`, 'the missing sprites prompt');
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  // Not isDisplayed(): it reads the opening fade's opacity as hidden on a slow machine.
  assert.equal(
    await app.exec(`return arguments[0].isConnected ? arguments[0].getAttribute('data-state') : 'gone'`, missing),
    'open',
    'Escape leaves the prompt after opening'
  );
  assert.deepEqual(await answerPrompt(app, 'Add 10 blank sprites'), [
    'Sprites are missing',
    'This project uses sprite IDs with frames not found in the sprite pool ("Foe"). Please clear these IDs or add the appropriate number of blank frames to compensate.'
  ]);
  await openSpritesTab(app);
  await waitLastCell(app, '#724');

  // Delete the tail the monster uses; undo brings its id back without frames.
  await clickCell(app, 700);
  await clickCell(app, 724, Key.SHIFT);
  await press(app, 'Delete');
  const [title] = await answerPrompt(app, 'Delete');
  assert.equal(title, 'Delete sprites #700–#724?');
  await waitLastCell(app, '#699');
  await ctrl(app, 'z');
  assert.deepEqual(await answerPrompt(app, 'Go back'), [
    'Sprites are missing',
    'Undo restored "Foe"\'s sprite ID, but frames #710–#724 are not in the sprite pool. Please add them to complete the operation.'
  ]);
  await ctrl(app, 'z');
  await answerPrompt(app, 'Add 25 blank sprites');
  await waitLastCell(app, '#724');
  await find(app, `//button[contains(@class,'owner-mark')][@aria-label='Foe: Idle 1']`, 'the monster owning its run again');

  // A sprite id typed into a monster's field past the pool end: the blanks are added on request.
  await until(app, `return !document.querySelector('.app-dialog-overlay, [role=dialog]')`, 'no dialog over the page');
  await (await find(app, `//*[@role='tab'][${hasText('Monsters')}]`, 'the Monsters tab')).click();
  await press(app, '+ Add');
  await (
    await find(app, `//*[@role='tabpanel' and not(@hidden)]//*[@role='listbox'][@aria-label='Monsters']//*[@role='option'][@data-record-id='1']`, 'the new monster')
  ).click();
  const label = await find(app, `//*[@role='tabpanel' and not(@hidden)]//label[${hasText('Sprite ID')}]`, 'the Sprite ID field');
  const spriteId = await app.driver.findElement(By.id(await label.getAttribute('for')));
  await spriteId.click();
  await app.exec('arguments[0].select()', spriteId);
  await spriteId.sendKeys('730', Key.TAB);
  assert.deepEqual(await answerPrompt(app, 'Add blanks'), [
    'Not enough sprites',
    'New Monster needs 15 sprites starting at #730, but the pool ends at #724. Add 20 blank sprites to satisfy sprite requirement? This cannot be undone.'
  ]);
  await openSpritesTab(app);
  await waitLastCell(app, '#744');
  await find(app, `//button[contains(@class,'owner-mark')][@aria-label='New Monster: Sick 2']`, 'the new monster owning #744');

  // Reset: the pool is the built-in count again and the monsters' ids are cleared.
  await press(app, 'Reset sprites');
  const [, resetText] = await answerPrompt(app, 'Reset');
  assert.equal(
    resetText,
    'This will clear every sprite from the project and reset the sprite count back to the default. This will also clear the sprite IDs of 2 monsters that use the extra sprites. This cannot be undone.'
  );
  await waitLastCell(app, '#612');
  assert.deepEqual(await pngSize(join(await workspace(app), '0.png')), [1, 1]);

  // The whole pool: a sheet at the last start that fits ends the pool at #65535.
  await press(app, 'Import from sprite sheet…');
  const startAgain = await app.driver.findElement(By.id(await (await find(app, `//label[${hasText('Start ID')}]`)).getAttribute('for')));
  await startAgain.clear();
  await startAgain.sendKeys('99999');
  await startAgain.sendKeys(Key.TAB);
  assert.equal(await startAgain.getAttribute('value'), '65521');
  await app.answerDialogs([sheet]);
  await (await button(app, 'Pick image & import…')).click();
  await answerPrompt(app, 'Import');
  await waitLastCell(app, '#65535');
  assert.equal(await (await button(app, 'Add')).isEnabled(), false);
  await shot(app, 'sprites-65536-bottom');
  await app.exec(`document.querySelector('.sprites-tab .sprite-grid').scrollTop = 0`);
  await find(app, `//button[contains(@class,'sprite-cell')][.//span[${hasText('#0')}]]`, 'the first cell');
  await shot(app, 'sprites-65536-top');
}

test('an opened project starts the Sprites tab without a selection', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'sprites-reopened', () => freshSelectionRoad(app));
});

async function freshSelectionRoad(app) {
  const project = join(app.xdg.root, 'Tail.nmbr');
  await app.answerDialogs([project]);
  await press(app, '+ New Project');
  await until(app, `return location.pathname === '/project'`, 'the editor');
  await openSpritesTab(app);
  for (const last of ['#613', '#614', '#615']) {
    await press(app, 'Add');
    await waitLastCell(app, last);
  }
  await clickCell(app, 613);
  await clickCell(app, 615, Key.SHIFT);
  await until(app, `return document.querySelector('.sprites-tab .selected-count')?.textContent === '3 selected'`, '3 selected');
  assert.equal(await (await button(app, 'Delete')).isEnabled(), true);
  await ctrl(app, 's');
  await waitSaved(app);

  // The same file opened again ends its pool at the same id, so a kept selection would still be
  // a deletable tail. An open shows the Overview tab first.
  await app.answerDialogs([project]);
  await menu(app, 'File', 'Open Project…');
  await until(app, `return document.querySelector('[role=tab][aria-selected=true]')?.textContent.trim() === 'Overview'`, 'the project opened');
  await openSpritesTab(app);
  await waitLastCell(app, '#615');
  await until(
    app,
    `return !document.querySelector('.sprites-tab .selected-count') && !document.querySelector('.sprites-tab .sprite-cell[aria-pressed=true]')`,
    'no sprite selected'
  );
  assert.equal(await (await button(app, 'Delete')).isEnabled(), false);
}

test('moving through the sprite grid with the keys', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'sprites-keys', () => keyboardRoad(app));
});

/** The grid as the keys leave it: focused cell, selection, anchor, and whether the focus is in view. */
const gridState = (app) =>
  app.exec(`
    const grid = document.querySelector('.sprites-tab .sprite-grid');
    const focused = document.activeElement?.closest('.sprite-cell');
    const view = grid.getBoundingClientRect();
    const box = focused?.getBoundingClientRect();
    return {
      focus: focused && grid.contains(focused) ? Number(focused.dataset.tipId) : null,
      inView: !!box && box.top >= view.top && box.bottom <= view.bottom,
      ring: !!focused && getComputedStyle(focused).outlineStyle === 'solid',
      pressed: [...grid.querySelectorAll('.sprite-cell[aria-pressed=true]')].map((c) => Number(c.dataset.tipId)),
      anchor: Number(grid.querySelector('.sprite-cell.selected')?.dataset.tipId ?? NaN),
      tabStops: grid.querySelectorAll('.sprite-cell[tabindex="0"]').length,
      columns: grid.querySelector('.sprite-row').children.length,
      scrollTop: grid.scrollTop,
      atBottom: grid.scrollTop + grid.clientHeight >= grid.scrollHeight - 1,
      count: document.querySelector('.sprites-tab .selected-count')?.textContent ?? null,
      active: document.activeElement?.outerHTML.slice(0, 120)
    };`);

/** Presses a key (with modifiers held) and waits until the focus is in view on `focus` (an id, or a test). */
async function key(app, keyName, focus, ...modifiers) {
  const arrived = typeof focus === 'function' ? focus : (id) => id === focus;
  let actions = app.driver.actions();
  for (const m of modifiers) actions = actions.keyDown(m);
  actions = actions.sendKeys(keyName);
  for (const m of modifiers.reverse()) actions = actions.keyUp(m);
  await actions.perform();
  let state;
  return waitFor(async () => {
    state = await gridState(app);
    return state.focus !== null && arrived(state.focus) && state.inView ? state : null;
  }, `the focus on ${focus}`).catch((error) => {
    error.message += ` (the grid: ${JSON.stringify(state)})`;
    throw error;
  });
}

async function keyboardRoad(app) {
  const project = join(app.xdg.root, 'Keys.nmbr');
  await app.answerDialogs([project]);
  await press(app, '+ New Project');
  await until(app, `return location.pathname === '/project'`, 'the editor');
  await openSpritesTab(app);
  // Laid out: the first row holds as many cells as the width takes.
  await until(app, `return document.querySelector('.sprites-tab .sprite-row')?.children.length > 1`, 'the grid laid out');
  const before = await gridState(app);
  assert.equal(before.tabStops, 1, 'one cell in the tab order');
  const columns = before.columns;

  await (await find(app, `//section[contains(@class,'sprites-tab')]//button[contains(@class,'sprite-cell')][@data-tip-id='0']`)).click();
  let state = await key(app, Key.ARROW_RIGHT, 1);
  assert.deepEqual([state.pressed, state.anchor, state.ring], [[1], 1, true]);
  state = await key(app, Key.ARROW_DOWN, 1 + columns);
  assert.deepEqual([state.pressed, state.anchor], [[1 + columns], 1 + columns]);
  state = await key(app, Key.ARROW_LEFT, columns);
  state = await key(app, Key.ARROW_UP, 0);
  assert.deepEqual(state.pressed, [0]);

  // Shift stretches the selection from the anchor; Ctrl moves the focus alone, Ctrl+Space toggles.
  state = await key(app, Key.ARROW_RIGHT, 1, Key.SHIFT);
  state = await key(app, Key.ARROW_RIGHT, 2, Key.SHIFT);
  assert.deepEqual([state.pressed, state.anchor, state.count], [[0, 1, 2], 0, '3 selected']);
  state = await key(app, Key.ARROW_RIGHT, 3, Key.CONTROL);
  state = await key(app, Key.ARROW_RIGHT, 4, Key.CONTROL);
  assert.deepEqual(state.pressed, [0, 1, 2]);
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.SPACE).keyUp(Key.CONTROL).perform();
  await until(app, `return document.querySelector('.sprites-tab .selected-count')?.textContent === '4 selected'`, '4 selected');

  // End and Home reach the ends of the pool, scrolling the grid; pages move a screenful of rows.
  state = await key(app, Key.END, 612);
  assert.ok(state.atBottom, 'scrolled to the bottom');
  assert.deepEqual(state.pressed, [612]);
  await shot(app, 'sprites-keys-end');
  const bottom = state.scrollTop;
  state = await key(app, Key.PAGE_UP, (id) => id < 612);
  const rowsUp = (612 - state.focus) / columns;
  assert.ok(Number.isInteger(rowsUp) && rowsUp > 1, `PageUp moved ${rowsUp} rows`);
  assert.ok(state.scrollTop < bottom, 'PageUp scrolled up');
  state = await key(app, Key.PAGE_DOWN, 612);
  state = await key(app, Key.HOME, 0);
  assert.equal(state.scrollTop, 0);

  // Scrolled away with the wheel, the focused cell keeps its focus and the next key brings it back.
  for (const row of [1, 2, 3]) await key(app, Key.ARROW_DOWN, columns * row);
  await key(app, Key.ARROW_RIGHT, columns * 3 + 1);
  await app.exec(`const g = document.querySelector('.sprites-tab .sprite-grid'); g.scrollTop = g.scrollHeight; g.dispatchEvent(new Event('scroll'));`);
  await until(app, `return document.activeElement?.dataset.tipId === '${columns * 3 + 1}'`, 'the focus kept while scrolled away');
  state = await key(app, Key.ARROW_DOWN, columns * 4 + 1);
  assert.deepEqual(state.pressed, [columns * 4 + 1]);
  await shot(app, 'sprites-keys-focus');

  // Shift+Tab leaves the grid for the tool bar, and Tab comes back to the same cell.
  await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
  await until(app, `return document.activeElement?.textContent === 'Reset sprites'`, 'the focus on the tool bar');
  await app.driver.actions().sendKeys(Key.TAB).perform();
  await until(app, `return document.activeElement?.dataset.tipId === '${columns * 4 + 1}'`, 'the focus back on the cell');
}

test('a save refused for damaged sprites lists them in the Sprites tab', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'sprites-damaged', () => damagedRoad(app));
});

async function damagedRoad(app) {
  const project = join(app.xdg.root, 'Damaged.nmbr');
  await app.answerDialogs([project]);
  await press(app, '+ New Project');
  await until(app, `return location.pathname === '/project'`, 'the editor');
  const saved = await readFile(project);

  // Twelve files that are no PNG, none of them drawn yet: the sentence names ten, the tab all twelve.
  const dir = await workspace(app);
  const ids = [300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 612];
  for (const id of ids) await writeFile(join(dir, `${id}.png`), id === 612 ? '' : 'not a picture');
  const refused = await app.invoke('save_project', { path: project, projectJson: '{}' });
  assert.deepEqual(refused.detail, { damagedSpriteIds: ids });
  await ctrl(app, 's');
  assert.deepEqual(await answerPrompt(app, 'OK'), [
    'Action failed',
    'Sprites 300, 301, 302, 303, 304, 305, 306, 307, 308, 309 and 2 more are damaged; replace or clear them, then save again.'
  ]);
  assert.deepEqual(await readFile(project), saved, 'the old file stays');

  await openSpritesTab(app);
  await press(app, '12 damaged');
  await until(app, `return document.querySelector('.sprites-tab .selected-count')?.textContent === '12 selected'`, '12 selected');
  await find(app, `//button[@data-tip-id='305'][.//*[@aria-label='Damaged sprite']]`, 'cell #305 marked damaged');
  await shot(app, 'sprites-damaged');

  // From the keyboard: Tab from the tool bar reaches the first of them, the menu key offers to
  // clear all twelve.
  await app.exec(`[...document.querySelectorAll('.sprites-tab button')].find((b) => b.textContent === 'Reset sprites').focus()`);
  await app.driver.actions().sendKeys(Key.TAB).perform();
  await until(app, `return document.activeElement?.dataset.tipId === '300'`, 'the focus on #300');
  await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.F10).keyUp(Key.SHIFT).perform();
  await (await find(app, `//*[@role='menuitem'][${hasText('Clear 12 sprites')}]`, 'the Clear item')).click();
  const [title] = await answerPrompt(app, 'Clear');
  assert.equal(title, 'Clear 12 sprites?');
  await until(app, `return ![...document.querySelectorAll('.sprites-tab button')].some((b) => b.textContent.endsWith('damaged'))`, 'no damaged sprites left');
  await ctrl(app, 's');
  await waitFor(async () => !(await readFile(project)).equals(saved), 'the project saved');
}
