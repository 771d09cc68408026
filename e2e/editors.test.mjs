// The roster editors in the real program: a small roster built by hand from an empty project
// (monsters, one of them enemy-only, eggs with hatch monsters and unlocks, a static and a
// time-shifted background, quest stages with battles), moves and deletes that the selection
// follows, every step undone back to the empty project and redone, then saved, reopened and read
// back from the project file the program wrote.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { sleep, startApp } from './harness.mjs';
import { By, Key, WAIT, choose, chooseRow, closeMenu, contextMenuRows, field, find, hasText, panel, rowXpath, selectRow, shot, until, waitTitle } from './page.mjs';
import { monsterRecord, openSeededProject } from './seededProject.mjs';

async function click(app, xpath, what) {
  await (await find(app, xpath, what)).click();
}

const button = (app, text, scope = panel) => click(app, `${scope}//button[${hasText(text)}]`, `button "${text}"`);
const tab = (app, name) => click(app, `//*[@role='tab'][${hasText(name)}]`, `tab ${name}`);
/** Replaces a field's text as the user does, then leaves the field. */
async function type(app, label, text) {
  const input = await field(app, label);
  await input.click();
  await app.exec('arguments[0].select()', input);
  await input.sendKeys(String(text), Key.TAB);
}

async function waitHeader(app, title, id) {
  await until(
    app,
    `const p = document.querySelector('[role=tabpanel]:not([hidden])');
     return p.querySelector('.app-detail-title')?.textContent === arguments[0] && p.querySelector('.app-detail-id')?.textContent === arguments[1]`,
    `detail "${title}" ${id}`,
    title,
    id
  );
}

/** Answers the queued prompt with this title; returns its body text. */
async function answer(app, title, label) {
  const dialog = await find(app, `//*[@role='dialog'][.//*[${hasText(title)}]]`, `prompt "${title}"`);
  const body = await app.exec(`return arguments[0].querySelector('.app-dialog-body').textContent.trim()`, dialog);
  await (await dialog.findElement(By.xpath(`.//button[${hasText(label)}]`))).click();
  // The overlay fades out after the prompt: until it is gone it takes the clicks meant for the page.
  await until(app, `return !document.querySelector('[role=dialog], .app-dialog-overlay')`, `prompt "${title}" closing`);
  return body;
}

/** Opens the n-th "Pick…" of the visible tab (negative: from the end) and picks the monster. */
async function pickMonster(app, nth, name) {
  await find(app, `${panel}//button[${hasText('Pick…')}]`, 'a pick button');
  const picks = await app.driver.findElements(By.xpath(`${panel}//button[${hasText('Pick…')}]`));
  await picks.at(nth).click();
  const dialog = `//*[@role='dialog'][.//*[@role='listbox'][@aria-label='monster']]`;
  await click(app, `${dialog}//*[@role='option'][.//*[${hasText(name)}]]`, `picker row ${name}`);
  await click(app, `${dialog}//button[starts-with(normalize-space(.), 'Select #')]`, 'the picker\'s select button');
  await until(app, `return !document.querySelector('.app-picker, .app-dialog-overlay')`, 'the picker closing');
}

/** Opens the element's menu, checks its rows, and chooses `item` or, without one, closes it. */
async function contextMenu(app, xpath, rows, item) {
  assert.deepEqual(await contextMenuRows(app, xpath), rows);
  await (item ? chooseRow(app, item) : closeMenu(app));
}

async function moveRow(app, list, id, label) {
  const row = await find(app, rowXpath(list, id));
  await app.driver.actions().move({ origin: row }).perform();
  // The buttons stand beside the option, in the row's slot.
  await (await row.findElement(By.xpath(`..//button[@aria-label='${label}']`))).click();
}

const switchState = (app, label) =>
  app.exec(
    `return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) label.app-switch')]
       .find((l) => l.textContent.trim() === arguments[0]).querySelector('input').checked`,
    label
  );

async function flipSwitch(app, label) {
  await click(app, `${panel}//label[contains(@class,'app-switch')][${hasText(label)}]/input`, `switch ${label}`);
}

/** Presses Ctrl with the key `times` times, from a place where the shortcut belongs to the page. */
async function pressMany(app, key, times) {
  await tab(app, 'Overview');
  let actions = app.driver.actions().keyDown(Key.CONTROL);
  for (let i = 0; i < times; i++) actions = actions.sendKeys(key);
  await actions.keyUp(Key.CONTROL).perform();
}

async function loadProject(app, path) {
  const r = await app.invoke('load_project', { path });
  assert.ok(r.ok, r.error);
  return JSON.parse(r.value);
}

const listNames = (app, list) =>
  app.exec(
    `return [...document.querySelectorAll('[role=listbox][aria-label="' + arguments[0] + '"] [role=option] .app-record-name')].map((n) => n.textContent)`,
    list
  );

async function buildMonsters(app) {
  await tab(app, 'Monsters');
  for (let i = 0; i < 4; i++) await button(app, '+ Add');
  await selectRow(app, 'Monsters', 3);
  await type(app, 'Name', 'Temp');
  // Moving the selected monster keeps it selected under its new id.
  await moveRow(app, 'Monsters', 3, 'Move to top');
  await waitHeader(app, 'Temp', '#0');
  await selectRow(app, 'Monsters', 1);
  await type(app, 'Name', 'Sprout');
  await type(app, 'Sprite ID', 40);
  // Deleting a lower monster keeps the selected one, whose id drops by one.
  await contextMenu(app, rowXpath('Monsters', 0), ['Copy stats', 'Delete'], 'Delete');
  await waitHeader(app, 'Sprout', '#0');
  await selectRow(app, 'Monsters', 1);
  await type(app, 'Name', 'Leafling');
  await type(app, 'Sprite ID', 60);
  await selectRow(app, 'Monsters', 2);
  await type(app, 'Name', 'Brute');
  await shot(app, 'editors-monster-detail');
  assert.deepEqual(await listNames(app, 'Monsters'), ['Sprout', 'Leafling', 'Brute']);
}

async function buildEggs(app) {
  await tab(app, 'Eggs');
  await button(app, '+ Add');
  await button(app, '+ Add');
  await selectRow(app, 'Eggs', 0);
  await type(app, 'Name', 'Sun Egg');
  await type(app, 'Egg Sprite (sequence of 3)', 200);
  await choose(app, 'Unlock Condition', 'Connection battles won');
  await type(app, 'Wins required', 3);
  await pickMonster(app, -1, 'Leafling');
  await selectRow(app, 'Eggs', 1);
  await type(app, 'Name', 'Moon Egg');
  await choose(app, 'Unlock Condition', 'Specific Monster raised');
  // The card's picks: the sprite, the raised monster, the hatch monster.
  await pickMonster(app, 1, 'Sprout');
  await pickMonster(app, 2, 'Brute');
  await shot(app, 'editors-egg-detail');
  await contextMenu(app, rowXpath('Eggs', 0), ['Delete']);
}

async function enemyOnlyPrompts(app) {
  await tab(app, 'Monsters');
  await selectRow(app, 'Monsters', 2);
  await waitHeader(app, 'Brute', '#2');
  // An egg hatches Brute: the switch asks first, and a cancel leaves everything as it was.
  await flipSwitch(app, 'Enemy-only');
  const ask = await answer(app, 'Make enemy-only?', 'Cancel');
  assert.equal(
    ask,
    'Brute has evolution links. Making it enemy-only removes it from all evolution trees. Evolutions to, from, and any egg hatch references will be deleted.'
  );
  await until(app, `return !document.querySelector('[role=tabpanel]:not([hidden]) label.app-switch input').checked`, 'the switch back off');
  await flipSwitch(app, 'Enemy-only');
  await answer(app, 'Make enemy-only?', 'Continue');
  await until(
    app,
    `return ![...document.querySelectorAll('[role=tabpanel]:not([hidden]) .app-detail label')].some((l) => l.textContent === 'Stage')`,
    'the enemy-only stat fields'
  );
  assert.equal(await switchState(app, 'Enemy-only'), true);
  // A sprite for the enemy: its unused frames may be cleared; "No" keeps them.
  await type(app, 'Sprite ID', 30);
  const clear = await answer(app, 'Clear unused frames?', 'No');
  assert.equal(
    clear,
    "Optionally, clear the frames Brute doesn't use as an enemy? Everything except Idle 2, Attack 1, and Attack 2 will be cleared to free sprite memory. This cannot be undone."
  );
  // Back to a normal monster, its run would reach Sprout's sprites: declining keeps it an enemy.
  await flipSwitch(app, 'Enemy-only');
  const collision = await answer(app, 'Sprite collision', 'Cancel');
  assert.equal(
    collision,
    'Brute uses 8 sprites as an enemy, but will require 15 as a normal monster (sprites #30–#44). That overlaps 1 sprite field. Clear that Sprite ID and continue?'
  );
  await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) label.app-switch input').checked`, 'the switch back on');
  await shot(app, 'editors-enemy');

  // The egg lost its hatch monster with the switch; it hatches Sprout instead.
  await tab(app, 'Eggs');
  await selectRow(app, 'Eggs', 1);
  await find(app, `${panel}//*[${hasText('Unset')}]`, 'the cleared hatch monster');
  await pickMonster(app, 2, 'Sprout');
}

async function buildBackgrounds(app) {
  await tab(app, 'Backgrounds');
  await button(app, '+ Add');
  await button(app, '+ Add');
  await selectRow(app, 'Backgrounds', 0);
  await type(app, 'Name', 'Meadow');
  await type(app, 'Background Sprite (sequence of 3 if time-shifted)', 100);
  await selectRow(app, 'Backgrounds', 1);
  await type(app, 'Name', 'Sky');
  await type(app, 'Background Sprite (sequence of 3 if time-shifted)', 110);
  await flipSwitch(app, 'Time-shifted');
  await field(app, 'Preview time-of-day');
  await shot(app, 'editors-background-detail');
  await button(app, '← Back');
  await contextMenu(app, rowXpath('Backgrounds', 1), ['Set default', 'Delete']);
  const defaults = await app.exec(
    `return [...document.querySelectorAll('[role=listbox][aria-label=Backgrounds] [role=option]')].map((o) => o.textContent.includes('Default'))`
  );
  assert.deepEqual(defaults, [true, false]);
}

async function buildQuest(app) {
  await tab(app, 'Quest');
  await button(app, '+ Add');
  await button(app, '+ Add');
  await selectRow(app, 'Quest stages', 0);
  await choose(app, 'Stage background', '#1 Sky');
  await choose(app, 'Time of day', 'Night');
  await button(app, '+ Add battle');
  await pickMonster(app, 0, 'Brute');
  await type(app, 'Power', 42);
  await button(app, '← Back');
  await button(app, '+ Add battle');
  await pickMonster(app, 0, 'Leafling');
  await button(app, '← Back');
  await shot(app, 'editors-stage-detail');
  await selectRow(app, 'Quest stages', 1);
  await choose(app, 'Stage background', '#0 Meadow');
  await button(app, '+ Add battle');
  await pickMonster(app, 0, 'Brute');
  await contextMenu(app, rowXpath('Quest stages', 0), ['Copy stage', 'Delete']);
  // Moving stages keeps the open battle: the selection follows its stage there and back.
  for (const [id, move, selected] of [[1, 'Move to top', 0], [1, 'Move up', 1]]) {
    await moveRow(app, 'Quest stages', id, move);
    await until(
      app,
      `const p = document.querySelector('[role=tabpanel]:not([hidden])');
       return p.querySelector('[aria-label="Quest stages"] [aria-selected=true]')?.dataset.recordId === arguments[0] &&
         p.querySelector('.app-detail-title')?.textContent === 'Battle 1'`,
      `stage ${selected} selected with its battle open`,
      String(selected)
    );
  }
  await button(app, '← Back');
  await button(app, '← Back');
  await shot(app, 'editors-quest-gallery');
}

function assertRoster(doc) {
  assert.deepEqual(
    doc.monster.map((m) => [m.id, m.name, m.enemyOnly, m.stats.stage, m.stats.spriteId]),
    [
      [0, 'Sprout', false, 0, 40],
      [1, 'Leafling', false, 0, 60],
      [2, 'Brute', true, 7, 30]
    ]
  );
  assert.deepEqual(
    doc.eggs.map((e) => [e.id, e.name, e.baseSpriteId, e.hatchMonsterId, e.unlockCondition]),
    [
      [0, 'Sun Egg', 200, 1, { type: 'connectionBattles', value: 3 }],
      [1, 'Moon Egg', null, 0, { type: 'monsterRaised', value: 0 }]
    ]
  );
  assert.deepEqual(
    doc.backgrounds.map((b) => [b.id, b.name, b.mode, b.spriteId, b.unlockCondition]),
    [
      [0, 'Meadow', 'static', 100, null],
      [1, 'Sky', 'timeShifted', 110, null]
    ]
  );
  assert.equal(doc.settings.defaultBackgroundId, 0);
  assert.deepEqual(doc.questStages, [
    { id: 0, backgroundId: 1, timeOfDay: 'night', battles: [{ monsterId: 2, power: 42 }, { monsterId: 1, power: 0 }] },
    { id: 1, backgroundId: 0, timeOfDay: null, battles: [{ monsterId: 2, power: 0 }] }
  ]);
}

test('a roster built by hand is undone, redone, saved and reopened', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const folder = join(app.xdg.root, 'rosters');
  await mkdir(folder);
  const path = join(folder, 'Roster.nmbr');
  const copy = join(folder, 'Roster copy.nmbr');
  try {
    await app.answerDialogs([path]);
    await button(app, '+ New Project', '');
    await find(app, `//*[@role='tablist'][@aria-label='Main navigation']`, 'the editor page');
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    const empty = await loadProject(app, path);

    await buildMonsters(app);
    await buildEggs(app);
    await enemyOnlyPrompts(app);
    await buildBackgrounds(app);
    await buildQuest(app);
    await waitTitle(app, '*Untitled Roster - Nimbrel App');

    // Every step undone: the document is the saved empty project again.
    await pressMany(app, 'z', 120);
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    for (const [name, heading] of [
      ['Monsters', 'No monsters yet'],
      ['Eggs', 'No eggs yet'],
      ['Backgrounds', 'No backgrounds yet'],
      ['Quest', 'No stages yet']
    ]) {
      await tab(app, name);
      await find(app, `${panel}//h2[${hasText(heading)}]`, heading);
    }

    // And every step redone, then saved: the file holds what was built.
    await pressMany(app, 'y', 120);
    await waitTitle(app, '*Untitled Roster - Nimbrel App');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    const built = await loadProject(app, path);
    assertRoster(built);
    const { meta: _builtMeta, ...builtRoster } = built;
    const { meta: _emptyMeta, ...emptyRoster } = empty;
    assert.notDeepEqual(builtRoster, emptyRoster);

    // Closed and reopened from the recent list: the same roster, saved again unchanged.
    await click(app, `//button[contains(@class,'menu-trigger')][${hasText('File')}]`, 'File menu');
    await click(app, `//*[@role='menuitem'][.//span[${hasText('Close Project')}]]`, 'Close Project');
    await click(app, `//button[.//*[${hasText('Roster')}]]`, 'the recent entry');
    await tab(app, 'Monsters');
    await until(app, `return document.querySelectorAll('[role=listbox][aria-label=Monsters] [role=option]').length === 3`, 'the reopened monsters');
    assert.deepEqual(await listNames(app, 'Monsters'), ['Sprout', 'Leafling', 'Brute']);
    await shot(app, 'editors-monster-gallery');
    await app.answerDialogs([copy]);
    await click(app, `//button[contains(@class,'menu-trigger')][${hasText('File')}]`, 'File menu');
    await click(app, `//*[@role='menuitem'][.//span[${hasText('Save As…')}]]`, 'Save As');
    let reopened;
    const deadline = Date.now() + WAIT;
    while (!reopened) {
      const r = await app.invoke('load_project', { path: copy });
      if (r.ok) reopened = JSON.parse(r.value);
      else if (Date.now() > deadline) assert.fail(r.error);
      else await sleep(50);
    }
    assert.deepEqual(reopened, built);
  } catch (error) {
    await shot(app, 'editors-failure').catch(() => {});
    error.message += `\n--- page text ---\n${await app.exec('return document.body.innerText').catch(() => '')}`;
    throw error;
  }
});

test('a name pasted past its limit is cut between whole characters, in every field with a limit', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await openSeededProject(app, 'Limit Roster', (doc) => {
    doc.monster = [monsterRecord(doc, { id: 0, name: 'Sprout' })];
  });
  await until(app, `return !document.querySelector('.app-dialog-overlay')`, 'no dialog overlay');
  const family = '👨‍👩‍👧'; // one character of five code points, eight UTF-16 units
  const accented = 'e\u0301'; // one character of two code points

  /** Pastes the text in place of the field's own with the real Ctrl+V; answers what the field then holds. */
  async function paste(input, text) {
    assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text }), { ok: true, value: null });
    const before = await app.exec('arguments[0].focus(); arguments[0].select(); return arguments[0].value', input);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('v').keyUp(Key.CONTROL).perform();
    return until(app, 'return arguments[0].value !== arguments[1] && arguments[0].value', 'the paste', input, before);
  }

  // A name holds 32 UTF-16 units; the header shows what the document kept.
  await tab(app, 'Monsters');
  await selectRow(app, 'Monsters', 0);
  for (const [typed, kept] of [
    ['A'.repeat(28) + family, 'A'.repeat(28)],
    ['B'.repeat(31) + accented, 'B'.repeat(31)]
  ]) {
    assert.equal(await paste(await field(app, 'Name'), typed), kept);
    await waitHeader(app, kept, '#0');
  }

  // A credit and the author's name hold 64 code points.
  const longTexts = [
    ['C'.repeat(62) + family, 'C'.repeat(62)],
    ['D'.repeat(63) + accented, 'D'.repeat(63)]
  ];
  await tab(app, 'Overview');
  for (const [typed, kept] of longTexts) {
    await click(app, `//button[@aria-label='Add a credit']`, 'Add a credit');
    assert.equal(await paste(await find(app, `//*[@role='dialog']//input[@placeholder='Credit']`, 'the credit field'), typed), kept);
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await find(app, `//*[@role='listitem'][${hasText(kept)}]`, 'the credit chip');
    await until(app, `return !document.querySelector('[role=dialog]')`, 'the dialog closed');
  }
  await click(app, `//button[contains(@class,'menu-trigger')][${hasText('App')}]`, 'menu App');
  await click(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText('Author Settings…')}]]`, 'Author Settings…');
  const author = await find(app, `//*[@role='dialog']//input[@id=//label[${hasText('Author Name')}]/@for]`, 'the author name');
  for (const [typed, kept] of longTexts) assert.equal(await paste(author, typed), kept);
});
