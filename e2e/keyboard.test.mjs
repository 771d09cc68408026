// The main road by keyboard in the real program: after a set-up by script, every step is a key
// press, and each one is checked by where the focus is and by the role and name that assistive
// tools compute for it (WebDriver's computedrole and computedlabel).
import assert from 'node:assert/strict';
import { access } from 'node:fs/promises';
import { test } from 'node:test';
import { focused, overlayGone, pressUntil, tabTo } from './focus.mjs';
import { startApp } from './harness.mjs';
import { bigTreeColumns, eggRecord, linkRecord, monsterRecord, openSeededProject, stagedTree } from './seededProject.mjs';
import { Key, find, graphReady, hasText, notBusy, press, until, waitFor, withEvidence } from './page.mjs';

const panel = `//*[@role='tabpanel' and not(@hidden)]`;

/** Adds a record through the gallery's add button when the tab has none, and shows it. */
async function addAndSelect(app, addLabel) {
  const added = await app.exec(`return document.querySelector('[role=tabpanel]:not([hidden]) [role=option]') !== null`);
  if (!added) await (await find(app, `${panel}//button[contains(normalize-space(.), ${JSON.stringify(addLabel)})]`, addLabel)).click();
  const row = await find(app, `${panel}//*[@role='option']`, 'a record row');
  if ((await row.getAttribute('aria-selected')) !== 'true') await row.click();
  await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) .app-editor-main .app-detail-head') !== null`, 'the detail editor');
}

const headerIs = (app, title, id) =>
  until(
    app,
    `const p = document.querySelector('[role=tabpanel]:not([hidden])');
     return p.querySelector('.app-detail-title')?.textContent === arguments[0] && p.querySelector('.app-detail-id')?.textContent === arguments[1]`,
    `detail "${title}" ${id}`,
    title,
    id
  );

test('an egg hatches the monster chosen through the picker, by keyboard', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-picker', async () => {
    await openSeededProject(app, 'Picker Roster', (doc) => {
      const names = ['Sprout', 'Leafling', 'Pebble', 'Lichen'];
      doc.monster = names.map((name, id) => monsterRecord(doc, { id, name, stats: { stage: 0 } }));
      doc.eggs = [eggRecord({ id: 0, name: 'Moss Egg' })];
    });
    // Set-up: the Eggs tab with the egg selected and the focus on its "Pick…" for the hatch monster.
    await overlayGone(app);
    await (await find(app, `//*[@role='tab'][${hasText('Eggs')}]`, 'tab Eggs')).click();
    await (await find(app, `${panel}//*[@role='option'][@data-record-id='0']`, 'the egg row')).click();
    await headerIs(app, 'Moss Egg', '#0');
    const pick = await find(app, `${panel}//*[contains(@class,'app-ref-row')]//button[${hasText('Pick…')}]`, 'the hatch Pick…');
    await app.exec('arguments[0].focus()', pick);

    await pressUntil(app, [Key.ENTER], { role: 'dialog', name: 'Pick a Baby I monster' }, 'the picker open');
    await tabTo(app, { role: 'searchbox' }, 3, 'the search');
    await app.driver.actions().sendKeys('li').perform();
    // Down from the search goes on to the first match; Down again to the next one.
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'listbox', name: 'monster', active: /^Leafling #1/ }, 'the first match');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'listbox', active: /^Lichen #3/ }, 'the second match');
    await pressUntil(app, [Key.HOME], { active: /^Leafling #1/ }, 'the first match again');
    // Enter chooses; the focus goes back to the "Pick…" that opened the picker.
    await pressUntil(app, [Key.ENTER], { role: 'button', name: 'Pick monster for Hatches Into' }, 'the focus back on Pick…');
    await until(app, `return !document.querySelector('.app-picker')`, 'the picker closed');
    const hatch = await app.exec(`return document.querySelector('[role=tabpanel]:not([hidden]) .app-ref-row .app-ref-name')?.textContent`);
    assert.equal(hatch, 'Leafling');
    // The link to the hatch monster says which monster it leads to.
    const go = await find(app, `${panel}//button[@title='Go to Monster']`, 'Go to Monster');
    assert.equal(await go.getAccessibleName(), 'Go to Monster Leafling #1');
  });
});

// The shown panel's controls that assistive tools find no name for. A panel may draw a row anew
// between the read of its controls and of their names: then they are read again.
async function unnamedControls(app) {
  for (let attempt = 1; ; attempt++) {
    try {
      const controls = await app.exec(
        `const panel = document.querySelector('[role=tabpanel]:not([hidden])');
         return [...panel.querySelectorAll('button, input, select, textarea, a[href], [role=option], [role=tab], [role=listbox], [role=switch], [tabindex]:not([tabindex="-1"])')]
           .filter((el) => !el.closest('[aria-hidden=true], [hidden]') && el.getClientRects().length > 0 && !(el.type === 'hidden'));`
      );
      const names = await Promise.all(controls.map((control) => control.getAccessibleName()));
      const missing = [];
      for (let i = 0; i < controls.length; i++) {
        if (names[i].trim() === '') missing.push(await app.exec(`return arguments[0].outerHTML.slice(0, 160)`, controls[i]));
      }
      return { controls: controls.length > 0, missing };
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt === 5) throw error;
    }
  }
}

test('every control of every tab has a name that assistive tools compute', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-names', async () => {
    await openSeededProject(app, 'Named Roster', (doc) => {
      doc.monster = [monsterRecord(doc, { id: 0, name: 'Sprout', stats: { stage: 0 } }), monsterRecord(doc, { id: 1, name: 'Brute', enemyOnly: true })];
      doc.eggs = [eggRecord({ id: 0, name: 'Moss Egg', hatchMonsterId: 0 })];
    });
    await overlayGone(app);
    // Each tab with a record shown in its detail editor, where the tab has records.
    const unnamed = {};
    for (const [name, setUp] of [
      ['Overview', null],
      ['Sprites', null],
      ['Eggs', 'Add Egg'],
      ['Monsters', 'Add Monster'],
      ['Evolutions', null],
      ['Backgrounds', 'Add Background'],
      ['Quest', 'Add Stage']
    ]) {
      await (await find(app, `//*[@role='tab'][${hasText(name)}]`, `tab ${name}`)).click();
      if (setUp) await addAndSelect(app, setUp);
      // The graph is laid out apart and drawn when its layout comes back.
      if (name === 'Evolutions') await graphReady(app);
      unnamed[name] = await unnamedControls(app);
    }
    const expected = Object.fromEntries(Object.keys(unnamed).map((name) => [name, { controls: true, missing: [] }]));
    assert.deepEqual(unnamed, expected);

    // The cells of "Pick an Attack" show only pictures: their names say which attack each is.
    await (await find(app, `//*[@role='tab'][${hasText('Monsters')}]`, 'tab Monsters')).click();
    await (await find(app, `${panel}//*[contains(@class,'app-field-with-button')][.//label[${hasText('Attack ID')}]]//button[${hasText('Pick…')}]`, 'the attack Pick…')).click();
    await find(app, `//*[@role='dialog'][.//*[${hasText('Pick an Attack')}]]//button[contains(@class,'sprite-cell')]`, 'the attack cells');
    const cells = await app.exec(`return [...document.querySelectorAll('[role=dialog] .sprite-cell')].slice(0, 3)`);
    const cellNames = await Promise.all(cells.map((cell) => cell.getAccessibleName()));
    assert.deepEqual(cellNames.map((n) => n.split(',')[0]), ['Attack 0', 'Attack 1', 'Attack 2']);
  });
});

test('a long monster list is one Tab stop, walked with the keys, with its context menu on Shift+F10', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-list', async () => {
    await openSeededProject(app, 'Long Roster', (doc) => {
      doc.monster = Array.from({ length: 200 }, (_, id) => monsterRecord(doc, { id, name: `Monster ${id}` }));
    });
    // Set-up: the focus on the Monsters tab.
    await overlayGone(app);
    const monsters = await find(app, `//*[@role='tab'][${hasText('Monsters')}]`, 'tab Monsters');
    await monsters.click();
    await find(app, `${panel}//*[@role='listbox'][@aria-label='Monsters']//*[@role='option']`, 'the monster rows');

    await tabTo(app, { role: 'listbox', name: 'Monsters' }, 8, 'the monster list');
    await pressUntil(app, [Key.ARROW_DOWN], { active: /^Monster 0\b/ }, 'the first row');
    await headerIs(app, 'Monster 0', '#0');
    await pressUntil(app, [Key.END], { active: /^Monster 199\b/ }, 'the last row');
    await headerIs(app, 'Monster 199', '#199');
    await pressUntil(app, [Key.PAGE_UP], { active: /^Monster 1[0-9]{2}\b/ }, 'a page up');
    await pressUntil(app, [Key.ARROW_UP], { active: /^Monster 1[0-9]{2}\b/ }, 'a row up');
    const { active } = await focused(app);
    const name = active.match(/^Monster \d+/)[0];
    const id = Number(name.split(' ')[1]);
    await headerIs(app, name, `#${id}`);
    // Alt+Up moves the selected monster; it stays selected under its new id.
    await pressUntil(app, [Key.ALT, Key.ARROW_UP], { role: 'listbox', active: new RegExp(`^${name}\\b`) }, 'the moved row');
    await headerIs(app, name, `#${id - 1}`);

    // Shift+F10 opens the row's menu with the focus on its first row; Down moves; Escape goes back.
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Copy stats' }, 'the row menu');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'menuitem', name: 'Delete' }, 'the next menu row');
    await pressUntil(app, [Key.ESCAPE], { role: 'listbox', name: 'Monsters', active: new RegExp(`^${name}\\b`) }, 'the focus back on the list');
    await until(app, `return !document.querySelector('.app-context-menu')`, 'the menu closed');

    // Tab from the list reaches the detail editor at once.
    const presses = await tabTo(app, { name: /./ }, 2, 'the detail editor');
    assert.equal(presses, 1);
    assert.equal(await app.exec(`return document.activeElement.closest('.app-editor-main') !== null`), true);
  });
});

test('the focus after dialogs: the name field for "Set name", the page start when the opener is gone, a new page\'s first control', async (t) => {
  const app = await startApp({ startupQuestions: true });
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-dialogs', async () => {
    await find(app, `//*[@role='dialog'][.//*[${hasText('No .bin linked')}]]`, 'the firmware reminder');
    await until(app, `return document.activeElement?.getAttribute('role') === 'dialog'`, 'the reminder focused');
    await pressUntil(app, [Key.ESCAPE], { role: 'dialog', name: 'Set your author name?' }, 'the name reminder');
    await pressUntil(app, [Key.ENTER], { role: 'textbox', name: 'Author Name' }, 'the name field');
    await app.driver.actions().sendKeys('Ana').perform();
    // The reminder that opened Author Settings is gone: the launch page's first control takes the focus.
    await pressUntil(app, [Key.ESCAPE], { role: 'button', name: 'New Project' }, 'the launch page start');
    // A cancelled "Create New Project" leaves the focus on the button, which was disabled meanwhile.
    await app.askedDialogs();
    await app.answerDialogs([null]);
    await press(app, Key.ENTER);
    await waitFor(async () => (await app.askedDialogs()).length > 0, 'the file dialog asked');
    await notBusy(app);
    await pressUntil(app, [], { role: 'button', name: 'New Project' }, 'the focus back after the cancel');
    await app.answerDialogs([`${app.xdg.root}/Keys.nmbr`]);
    await pressUntil(app, [Key.ENTER], { role: 'tab', name: 'Overview' }, 'the editor page start');

    // The sprite grid's menu takes the focus from its cell and gives it back on Escape.
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'tab', name: 'Sprites' }, 'the Sprites tab');
    await tabTo(app, { name: /^Sprite #\d+/ }, 20, 'a sprite cell');
    const { name: cell } = await focused(app);
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: /^Clear/ }, 'the sprite menu');
    await pressUntil(app, [Key.ESCAPE], { name: cell }, 'the focus back on the cell');
    await until(app, `return !document.querySelector('.app-context-menu')`, 'the sprite menu closed');
  });
});

test('a gallery is one Tab stop: the keys walk its tiles, drawn or not, and Tab comes back to the last one', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-gallery', async () => {
    await openSeededProject(app, 'Gallery Roster', (doc) => {
      doc.monster = Array.from({ length: 200 }, (_, id) => monsterRecord(doc, { id, name: `Monster ${id}` }));
    });
    await overlayGone(app);
    await (await find(app, `//*[@role='tab'][${hasText('Monsters')}]`, 'tab Monsters')).click();
    const tile = `${panel}//*[@role='group'][@aria-label='Monsters']//button`;
    await find(app, tile, 'the gallery tiles');
    const tabStops = await app.exec(
      `return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) .app-gallery button')].filter((b) => b.tabIndex >= 0).length`
    );
    assert.equal(tabStops, 1);

    await tabTo(app, { role: 'button', name: /^Monster 0\b/ }, 12, 'the first tile');
    await pressUntil(app, [Key.ARROW_RIGHT], { name: /^Monster 1\b/ }, 'the next tile');
    const columns = await app.exec(
      `return document.querySelector('[role=tabpanel]:not([hidden]) .app-gallery-row').querySelectorAll('button').length`
    );
    await pressUntil(app, [Key.ARROW_DOWN], { name: new RegExp(`^Monster ${1 + columns}\\b`) }, 'the tile below');
    // The last tile is far below the drawn rows: the gallery scrolls it in and focuses it.
    await pressUntil(app, [Key.END], { name: /^Monster 199\b/ }, 'the last tile');

    // Tab leaves the gallery at once, and Shift+Tab comes back to the tile last focused.
    await press(app, Key.TAB);
    await until(app, `return !document.activeElement.closest('.app-gallery')`, 'the focus out of the gallery');
    await pressUntil(app, [Key.SHIFT, Key.TAB], { name: /^Monster 199\b/ }, 'the last tile again');
    await press(app, Key.ENTER);
    await headerIs(app, 'Monster 199', '#199');
  });
});

test('the Evolutions lists are one Tab stop each: the keys walk the members and a monster\'s evolutions, and Shift+F10 opens a row\'s menu', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-evolutions', async () => {
    await openSeededProject(app, 'Tree Roster', (doc) => {
      const links = { 0: [1, 2], 1: [3] };
      doc.monster = ['Sprout', 'Leafling', 'Pebble', 'Oakheart'].map((name, id) =>
        monsterRecord(doc, { id, name, evoLinks: (links[id] ?? []).map(linkRecord) })
      );
      doc.eggs = [eggRecord({ id: 0, name: 'Moss Egg', hatchMonsterId: 0 })];
    });
    await overlayGone(app);
    await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'tab Evolutions')).click();
    const members = `${panel}//*[@role='listbox'][@aria-label='Evolution tree members']//*[@role='option']`;
    await find(app, members, 'the tree members');
    const stops = await app.exec(
      `return [...document.querySelectorAll('[aria-label="Evolution tree members"] [role=option], [aria-label="Evolution tree members"] button')].filter((e) => e.tabIndex >= 0).length`
    );
    assert.equal(stops, 1);

    await tabTo(app, { role: 'option', name: /^Sprout\b/ }, 6, 'the first member');
    await pressUntil(app, [Key.END], { role: 'option', name: /^Oakheart\b/ }, 'the last member');
    await pressUntil(app, [Key.ARROW_UP], { role: 'option', name: /^Pebble\b/ }, 'a member up');
    await pressUntil(app, [Key.HOME], { role: 'option', name: /^Sprout\b/ }, 'the first member again');
    // Enter drills into the monster: its evolutions list is one Tab stop after the panel's buttons.
    await press(app, Key.ENTER);
    await find(app, `${panel}//*[@role='listbox'][@aria-label='Evolutions']//*[@role='option']`, 'the evolutions of Sprout');
    await tabTo(app, { role: 'option', name: /^Leafling\b/ }, 4, 'the first evolution');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'option', name: /^Pebble\b/ }, 'the next evolution');
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Delete' }, 'the evolution\'s menu');
    await pressUntil(app, [Key.ESCAPE], { role: 'option', name: /^Pebble\b/ }, 'the focus back on the evolution');
    await until(app, `return !document.querySelector('.app-context-menu')`, 'the menu closed');
  });
});

test('the Evolutions graph of a 220-member tree is one Tab stop: the arrows walk its columns, Enter drills in, Ctrl+Enter goes to the monster, Shift+F10 opens the node\'s menu', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-graph', async () => {
    await openSeededProject(app, 'Big Tree', (doc) => {
      const { monsters } = stagedTree(doc, 0, bigTreeColumns);
      const lone = monsters.length;
      doc.monster = [...monsters, monsterRecord(doc, { id: lone, name: 'Lone' })];
      doc.eggs = [eggRecord({ id: 0, name: 'Big', hatchMonsterId: 0 }), eggRecord({ id: 1, name: 'Lone Egg', hatchMonsterId: lone })];
    });
    await overlayGone(app);
    await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'tab Evolutions')).click();
    const chooseEgg = async (label, monsterId) => {
      await (await find(app, `//select[@id='evo-egg-select']/option[${hasText(label)}]`)).click();
      await find(app, `//*[contains(@class,'vexi-node')][@data-monster-id='${monsterId}']`, `the tree of ${label}`);
      await graphReady(app);
    };
    const fromTheTab = async (what) => {
      await app.exec(`document.querySelector('[role=tab][aria-selected=true]').focus()`);
      return tabTo(app, { role: 'button', name: /Minimap$/ }, 40, what);
    };
    await graphReady(app);
    const big = await fromTheTab('the Minimap switch past 220 members');
    await chooseEgg('#1 Lone Egg', 220);
    const lone = await fromTheTab('the Minimap switch past one member');
    assert.ok(big <= lone + 2, `${big} Tab presses past 220 members against ${lone} past one`);

    await chooseEgg('#0 Big', 0);
    await app.exec(`document.querySelector('[role=tab][aria-selected=true]').focus()`);
    await tabTo(app, { role: 'treeitem', name: 'Big, egg #0' }, 10, 'the graph');
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'treeitem', name: 'Member 0 #0' }, 'the hatch monster');
    // The focused node's place: its column's x and its height.
    const place = () =>
      app.exec(`const m = new DOMMatrix(getComputedStyle(document.activeElement).transform);
        return { id: document.activeElement.dataset.id, x: m.m41, y: m.m42, selected: document.activeElement.getAttribute('aria-selected') };`);
    // Every monster of the second column is a child of the hatch monster.
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'treeitem', name: /^Member [1-8] #[1-8]$/ }, 'a child');
    const child = await place();
    await press(app, Key.ARROW_DOWN);
    await until(app, `return document.activeElement.dataset.id !== arguments[0]`, 'the node below', child.id);
    const below = await place();
    assert.ok(below.x === child.x && below.y > child.y, `${JSON.stringify(below)} stands below ${JSON.stringify(child)}`);
    await press(app, Key.ARROW_UP);
    await until(app, `return document.activeElement.dataset.id === arguments[0]`, 'the child again', child.id);
    await pressUntil(app, [Key.ARROW_LEFT], { role: 'treeitem', name: 'Member 0 #0' }, 'the parent');
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'treeitem', name: /^Member [1-8] #/ }, 'the child');

    // Enter drills in: the drilled monster's node is selected, the focus stays on it.
    const { name } = await focused(app);
    const monster = name.replace(/ #\d+$/, '');
    assert.equal((await place()).selected, 'false');
    await press(app, Key.ENTER);
    await until(app, `return document.querySelector('.links-panel .evo-panel-title')?.textContent === arguments[0]`, 'drilled in', monster);
    await pressUntil(app, [], { role: 'treeitem', name }, 'the focus on the drilled node');
    assert.equal((await place()).selected, 'true');

    // The node's menu from the keys, and the focus back on the node when it closes.
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Zoom to' }, 'the node\'s menu');
    await pressUntil(app, [Key.ESCAPE], { role: 'treeitem', name }, 'the focus back on the node');
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Zoom to' }, 'the node\'s menu again');
    await pressUntil(app, [Key.ENTER], { role: 'treeitem', name }, 'the focus back after "Zoom to"');
    await until(
      app,
      `return document.querySelector('.evolution-graph').dataset.fitting === 'false' && Math.abs(document.activeElement.getBoundingClientRect().width - 120) < 0.5`,
      'the view zoomed to the node'
    );

    // At full size only a few nodes fit: the view follows the focus down a long column, clear of
    // the links panel over its left edge.
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'treeitem' }, 'the next column');
    for (let step = 0; step < 6; step++) {
      const before = (await place()).id;
      await press(app, Key.ARROW_DOWN);
      await until(
        app,
        `const node = document.activeElement;
         if (node.dataset.id === arguments[0] || document.querySelector('.evolution-graph').dataset.fitting !== 'false') return false;
         const r = node.getBoundingClientRect();
         const view = document.querySelector('.evolution-graph').getBoundingClientRect();
         const panel = document.querySelector('.links-column').getBoundingClientRect();
         return r.left >= panel.right && r.right <= view.right && r.top >= view.top && r.bottom <= view.bottom;`,
        `the node below in view (step ${step + 1})`,
        before
      );
    }

    // Ctrl+Enter follows the node's "Go to Monster".
    const { name: last } = await focused(app);
    const [, title, id] = /^(.*) (#\d+)$/.exec(last);
    await press(app, Key.CONTROL, Key.ENTER);
    await until(app, `return document.querySelector('[role=tab][aria-selected=true]')?.textContent === 'Monsters'`, 'the Monsters tab');
    await headerIs(app, title, id);
  });
});

/** Whether the element the XPath finds first holds the focus. */
const holdsFocus = `return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue === document.activeElement`;

/** Presses the keys, then waits until the element the XPath finds holds the focus. */
async function pressTo(app, keys, xpath, what) {
  if (keys.length > 0) await press(app, ...keys);
  try {
    await until(app, holdsFocus, what, xpath);
  } catch (error) {
    error.message += `; the focus is on ${await app.exec('return document.activeElement?.outerHTML.slice(0, 200)')}`;
    throw error;
  }
}

/** Presses Tab (Shift+Tab with `back`) until the element the XPath finds holds the focus. */
async function tabToElement(app, xpath, most, what, back = false) {
  for (let i = 1; i <= most; i++) {
    await (back ? press(app, Key.SHIFT, Key.TAB) : press(app, Key.TAB));
    if (await app.exec(holdsFocus, xpath)) return i;
  }
  assert.fail(`${what}: not reached within ${most} presses; the focus is on ${await app.exec('return document.activeElement?.outerHTML.slice(0, 200)')}`);
}

/** Types into the focused text field in place of its text. */
async function retype(app, text) {
  await press(app, Key.CONTROL, 'a');
  await app.driver.actions().sendKeys(text).perform();
}

/** The page's shortcuts wait until no dialog is left, also one fading out. */
const noModal = (app) => until(app, `return !document.querySelector('[aria-modal="true"]')`, 'no dialog left');

const listbox = (name) => `${panel}//*[@role='listbox'][@aria-label=${JSON.stringify(name)}]`;
const button = (text) => `${panel}//button[${hasText(text)}]`;

test('the main road by keys alone, with the focus checked after every dialog and every control that goes', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-walk', async () => {
    const path = `${app.xdg.root}/Walk.nmbr`;
    const saved = `${app.xdg.root}/Walk Saved.nmbr`;

    // The launch page: its start is "New Project", and the menu bar is one Tab stop before it.
    await pressUntil(app, [], { role: 'button', name: 'New Project' }, 'the launch page start');
    await tabTo(app, { role: 'menuitem', name: 'File' }, 8, 'the menu bar at first start', true);
    await tabTo(app, { role: 'button', name: 'New Project' }, 8, 'on to New Project past the window controls');
    await app.answerDialogs([path]);
    await pressUntil(app, [Key.ENTER], { role: 'tab', name: 'Overview' }, 'the editor page start');

    // The author, through App → Author Settings…: the menu bar is before the tabs.
    await tabTo(app, { role: 'menuitem', name: 'File' }, 8, 'the menu bar from the tabs', true);
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'menuitem', name: 'Edit' }, 'the Edit menu');
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'menuitem', name: 'App' }, 'the App menu');
    await pressUntil(app, [Key.ENTER], { role: 'menuitem', name: 'Author Settings…' }, 'the App menu open');
    await pressUntil(app, [Key.ENTER], { role: 'dialog', name: 'Author Settings' }, 'Author Settings');
    await tabTo(app, { role: 'textbox', name: 'Author Name' }, 4, 'the author name');
    await app.driver.actions().sendKeys('Ana Builder', Key.ENTER).perform();
    // The dialog's opener, the menu's row, is gone: its menu's trigger takes the focus back.
    await pressUntil(app, [Key.ESCAPE], { role: 'menuitem', name: 'App' }, 'the App menu after Author Settings');
    await noModal(app);

    // Ctrl+Tab moves the focus with the selection, also from a tab trigger.
    for (const name of ['Sprites', 'Eggs', 'Monsters']) await pressUntil(app, [Key.CONTROL, Key.TAB], { role: 'tab', name }, `Ctrl+Tab to ${name}`);

    // Two monsters: Sprout with its colour, Leafling with its stage.
    await tabToElement(app, button('+ Add'), 10, 'the monsters\' + Add');
    await press(app, Key.ENTER);
    await press(app, Key.ENTER);
    await find(app, `${listbox('Monsters')}//*[@role='option'][@data-record-id='1']`, 'two monsters');
    await tabTo(app, { role: 'listbox', name: 'Monsters' }, 3, 'the monster list');
    await pressUntil(app, [Key.ARROW_DOWN], { active: /#0\b|^New Monster/ }, 'the first monster');
    await headerIs(app, 'New Monster', '#0');
    await tabTo(app, { role: 'textbox', name: 'Name' }, 6, 'the name field');
    await retype(app, 'Sprout');
    await headerIs(app, 'Sprout', '#0');
    // The swatch is the next stop after the name, a button that opens the chooser on Enter and
    // Space. The system's chooser is a separate window that WebDriver cannot drive: the test takes
    // the input's press instead of it, and answers as the chooser would.
    const swatch = await pressUntil(app, [Key.TAB], { role: 'button', name: 'Change color' }, 'the colour swatch');
    assert.ok(swatch);
    await app.exec(`const chooser = document.querySelector('[role=tabpanel]:not([hidden]) input[type=color]');
      window.__chooserOpened = 0;
      chooser.addEventListener('click', (e) => { e.preventDefault(); window.__chooserOpened++; });`);
    await press(app, Key.ENTER);
    await press(app, Key.SPACE);
    await until(app, 'return window.__chooserOpened === 2', 'the chooser opened by Enter and by Space');
    await app.exec(`const chooser = document.querySelector('[role=tabpanel]:not([hidden]) input[type=color]');
      chooser.value = '#d2a857';
      chooser.dispatchEvent(new Event('input', { bubbles: true }));
      chooser.dispatchEvent(new Event('change', { bubbles: true }));`);
    await until(app, `return getComputedStyle(document.activeElement).backgroundColor === 'rgb(210, 168, 87)'`, 'the chosen colour on the swatch');

    await pressUntil(app, [Key.SHIFT, Key.TAB], { role: 'textbox', name: 'Name' }, 'back to the name');
    // "← Back" leaves the detail: the list takes the focus on the monster just left.
    await tabToElement(app, button('← Back'), 4, '← Back', true);
    await pressUntil(app, [Key.ENTER], { role: 'listbox', name: 'Monsters', active: /^Sprout\b/ }, 'the list after ← Back');
    await pressUntil(app, [Key.ARROW_DOWN], { active: /^New Monster\b/ }, 'the second monster');
    await headerIs(app, 'New Monster', '#1');
    await tabTo(app, { role: 'textbox', name: 'Name' }, 6, 'the second name field');
    await retype(app, 'Leafling');
    await tabToElement(app, `${panel}//*[contains(@class,'app-editor-main')]//select[@id=//label[${hasText('Stage')}]/@for]`, 30, 'the stage');
    const stageBefore = await app.exec('return document.activeElement.value');
    await press(app, Key.ARROW_DOWN);
    await until(app, 'return document.activeElement.value !== arguments[0]', 'another stage', stageBefore);
    // Ctrl+Shift+Tab from inside the panel: the focus goes with the selection to the tab.
    await pressUntil(app, [Key.CONTROL, Key.SHIFT, Key.TAB], { role: 'tab', name: 'Eggs' }, 'Ctrl+Shift+Tab from a field');
    await pressUntil(app, [Key.CONTROL, Key.TAB], { role: 'tab', name: 'Monsters' }, 'back to Monsters');

    // A third monster, deleted from its detail: the list takes the focus.
    await tabToElement(app, button('+ Add'), 10, 'the monsters\' + Add again');
    await press(app, Key.ENTER);
    await find(app, `${listbox('Monsters')}//*[@role='option'][@data-record-id='2']`, 'a third monster');
    await pressUntil(app, [Key.TAB], { role: 'listbox', name: 'Monsters' }, 'the list again');
    await pressUntil(app, [Key.END], { active: /^New Monster\b/ }, 'the third monster');
    await headerIs(app, 'New Monster', '#2');
    await tabToElement(app, button('Delete'), 4, 'Delete');
    await pressUntil(app, [Key.ENTER], { role: 'listbox', name: 'Monsters' }, 'the list after Delete');
    await until(app, `return document.querySelectorAll('[role=tabpanel]:not([hidden]) [aria-label=Monsters] [role=option]').length === 2`, 'two monsters again');

    // Enter on a gallery tile opens the detail with the focus on its first field.
    await tabTo(app, { role: 'button', name: /^Sprout\b/ }, 3, 'the first tile');
    await pressUntil(app, [Key.ENTER], { role: 'textbox', name: 'Name' }, 'the name field of the opened tile');
    await headerIs(app, 'Sprout', '#0');

    // An egg that hatches Sprout, chosen through the picker.
    await pressUntil(app, [Key.CONTROL, Key.SHIFT, Key.TAB], { role: 'tab', name: 'Eggs' }, 'the Eggs tab');
    await tabToElement(app, button('+ Add'), 10, 'the eggs\' + Add');
    await press(app, Key.ENTER);
    await find(app, `${listbox('Eggs')}//*[@role='option']`, 'an egg');
    await pressUntil(app, [Key.TAB], { role: 'listbox', name: 'Eggs' }, 'the egg list');
    await pressUntil(app, [Key.ARROW_DOWN], { active: /^New Egg\b/ }, 'the egg');
    await tabTo(app, { role: 'textbox', name: 'Name' }, 6, 'the egg name field');
    await retype(app, 'Moss Egg');
    const hatchPick = `${panel}//*[contains(@class,'app-ref-row')]//button[${hasText('Pick…')}]`;
    await tabToElement(app, hatchPick, 8, 'the hatch Pick…');
    await pressUntil(app, [Key.ENTER], { role: 'dialog', name: /^Pick a / }, 'the hatch picker');
    await tabTo(app, { role: 'searchbox' }, 3, 'the picker search');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'listbox', active: /^Sprout\b/ }, 'Sprout in the picker');
    await pressTo(app, [Key.ENTER], hatchPick, 'the focus back on the hatch Pick…');
    await noModal(app);
    await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) .app-ref-row .app-ref-name')?.textContent === 'Sprout'`, 'Sprout hatching');
    await tabToElement(app, button('← Back'), 12, 'the egg\'s ← Back', true);
    await pressUntil(app, [Key.ENTER], { role: 'listbox', name: 'Eggs', active: /^Moss Egg\b/ }, 'the egg list after ← Back');

    // Two backgrounds.
    for (const name of ['Monsters', 'Evolutions', 'Backgrounds']) await pressUntil(app, [Key.CONTROL, Key.TAB], { role: 'tab', name }, `Ctrl+Tab to ${name}`);
    await tabToElement(app, button('+ Add'), 10, 'the backgrounds\' + Add');
    await press(app, Key.ENTER);
    await press(app, Key.ENTER);
    await find(app, `${listbox('Backgrounds')}//*[@role='option'][@data-record-id='1']`, 'two backgrounds');
    await pressUntil(app, [Key.TAB], { role: 'listbox', name: 'Backgrounds' }, 'the background list');
    for (const [key, name, id] of [[Key.ARROW_DOWN, 'Meadow', '#0'], [Key.ARROW_DOWN, 'Cave', '#1']]) {
      await pressUntil(app, [key], { role: 'listbox', active: /^New Background\b/ }, `background ${id}`);
      await headerIs(app, 'New Background', id);
      await tabTo(app, { role: 'textbox', name: 'Name' }, 6, 'the background name field');
      await retype(app, name);
      await tabToElement(app, button('← Back'), 6, 'the background\'s ← Back', true);
      await pressUntil(app, [Key.ENTER], { role: 'listbox', name: 'Backgrounds', active: new RegExp(`^${name}\\b`) }, 'the list after ← Back');
    }

    // A stage with a battle against Leafling.
    await pressUntil(app, [Key.CONTROL, Key.TAB], { role: 'tab', name: 'Quest' }, 'the Quest tab');
    await tabToElement(app, button('+ Add'), 10, 'the stages\' + Add');
    await press(app, Key.ENTER);
    await find(app, `${listbox('Quest stages')}//*[@role='option']`, 'a stage');
    await pressUntil(app, [Key.TAB], { role: 'listbox', name: 'Quest stages' }, 'the stage list');
    await pressUntil(app, [Key.ARROW_DOWN], { active: /^Stage 1\b/ }, 'the stage');
    await tabToElement(app, button('+ Add battle'), 12, '+ Add battle');
    await pressUntil(app, [Key.ENTER], { role: 'listbox', name: 'Battles', active: /^Battle 1\b/ }, 'the new battle\'s row');
    const enemyPick = `${panel}//*[contains(@class,'app-ref-row')]//button[${hasText('Pick…')}]`;
    await tabToElement(app, enemyPick, 6, 'the enemy Pick…');
    await pressUntil(app, [Key.ENTER], { role: 'dialog' }, 'the enemy picker');
    await tabTo(app, { role: 'searchbox' }, 3, 'the enemy search');
    await app.driver.actions().sendKeys('leaf').perform();
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'listbox', active: /^Leafling\b/ }, 'Leafling in the picker');
    await pressTo(app, [Key.ENTER], enemyPick, 'the focus back on the enemy Pick…');
    await noModal(app);
    await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) .app-ref-row .app-ref-name')?.textContent === 'Leafling'`, 'Leafling the enemy');
    await tabToElement(app, button('← Back'), 6, 'the battle\'s ← Back', true);
    await pressUntil(app, [Key.ENTER], { role: 'listbox', name: 'Battles', active: /^Battle 1\b/ }, 'the battle list after ← Back');

    // Sprout evolves into Leafling under a set with a background condition.
    for (const name of ['Backgrounds', 'Evolutions']) await pressUntil(app, [Key.CONTROL, Key.SHIFT, Key.TAB], { role: 'tab', name }, `Ctrl+Shift+Tab to ${name}`);
    await tabTo(app, { role: 'option', name: /^Sprout\b/ }, 8, 'Sprout in the tree');
    await press(app, Key.ENTER);
    const addEvolution = button('+ Add evolution');
    await tabToElement(app, addEvolution, 6, '+ Add evolution');
    await pressUntil(app, [Key.ENTER], { role: 'dialog', name: 'Add evolution target' }, 'the target picker');
    await tabTo(app, { role: 'searchbox' }, 3, 'the target search');
    await app.driver.actions().sendKeys('leaf').perform();
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'listbox', active: /^Leafling\b/ }, 'Leafling as the target');
    await pressTo(app, [Key.ENTER], addEvolution, 'the focus back on + Add evolution');
    await noModal(app);
    const leaflingLink = `${listbox('Evolutions')}//*[@role='option'][.//*[${hasText('Leafling')}]]`;
    await find(app, leaflingLink, 'the link to Leafling');
    // "Choose from graph" hands the focus on to the graph; Escape ends the pick.
    await pressUntil(app, [Key.ENTER], { role: 'dialog', name: 'Add evolution target' }, 'the target picker again');
    await tabTo(app, { role: 'button', name: 'Choose from graph' }, 8, 'Choose from graph');
    await press(app, Key.ENTER);
    await until(app, `return document.activeElement?.closest('.evolution-graph') !== null`, 'the focus in the graph');
    await press(app, Key.ESCAPE);
    await find(app, leaflingLink, 'the links panel back');

    await tabToElement(app, leaflingLink, 12, 'the link to Leafling', true);
    await press(app, Key.ENTER);
    const addSet = button('+ Add condition set');
    await tabToElement(app, addSet, 8, '+ Add condition set');
    await press(app, Key.ENTER);
    await tabToElement(app, button('+ Add condition'), 8, '+ Add condition');
    await press(app, Key.ENTER);
    await tabToElement(app, `${panel}//*[contains(@class,'condition-row')]//label[span[${hasText('Variable')}]]/select`, 6, 'the condition\'s variable', true);
    for (let i = 0; i < 40 && (await app.exec('return document.activeElement.value')) !== 'currentBackground'; i++) await press(app, Key.ARROW_DOWN);
    const backgroundButton = `${panel}//*[contains(@class,'condition-field')][span[${hasText('Background')}]]/button`;
    await find(app, backgroundButton, 'the condition\'s background');
    await tabToElement(app, backgroundButton, 4, 'the condition\'s background');
    assert.equal(await app.exec('return document.activeElement.textContent.trim()'), 'Meadow (#0)');

    // The background picker: one Tab stop for its list, the arrows move, Enter takes the row.
    await pressUntil(app, [Key.ENTER], { role: 'dialog', name: 'Pick a Background' }, 'the background picker');
    const stops = await app.exec(`return [...document.querySelectorAll('[role=dialog] [role=listbox], [role=dialog] [role=listbox] *')].filter((e) => e.tabIndex >= 0).length`);
    assert.equal(stops, 1);
    await tabTo(app, { role: 'listbox', name: 'Background' }, 4, 'the background list');
    await pressUntil(app, [Key.ARROW_DOWN], { active: /^Cave #1$/ }, 'Cave');
    await pressUntil(app, [Key.HOME], { active: /^Meadow #0$/ }, 'Meadow by Home');
    await pressUntil(app, [Key.END], { active: /^Cave #1$/ }, 'Cave by End');
    await pressTo(app, [Key.ENTER], backgroundButton, 'the focus back on the background button');
    await noModal(app);
    await until(app, `return document.activeElement.textContent.trim() === 'Cave (#1)'`, 'Cave chosen');

    // Each panel's back button gives the focus to what opened the panel.
    await tabToElement(app, button('← Back'), 12, 'the conditions editor\'s ← Back', true);
    await pressTo(app, [Key.ENTER], addSet, 'the focus back on + Add condition set');
    await tabTo(app, { role: 'button', name: 'Back to evolutions' }, 12, 'the sets panel\'s ←', true);
    await pressTo(app, [Key.ENTER], leaflingLink, 'the focus back on the link');
    await tabToElement(app, `${panel}//*[contains(@class,'links-panel')]//header/button[1]`, 12, 'the links panel\'s ←', true);
    await pressUntil(app, [Key.ENTER], { role: 'option', name: /^Sprout\b/ }, 'the focus back on Sprout in the tree');

    // Two sprites selected.
    for (const name of ['Monsters', 'Eggs', 'Sprites']) await pressUntil(app, [Key.CONTROL, Key.SHIFT, Key.TAB], { role: 'tab', name }, `Ctrl+Shift+Tab to ${name}`);
    await tabTo(app, { name: /^Sprite #\d+/ }, 20, 'a sprite cell');
    await press(app, Key.SPACE);
    await pressUntil(app, [Key.SHIFT, Key.ARROW_RIGHT], { name: /^Sprite #\d+/ }, 'the next cell');
    await find(app, `${panel}//*[${hasText('2 selected')}]`, 'two sprites selected');

    // Save As by its shortcut: the focus stays on the cell.
    const { name: cell } = await focused(app);
    await app.answerDialogs([saved]);
    await press(app, Key.CONTROL, Key.SHIFT, 's');
    await waitFor(() => access(saved).then(() => true, () => false), 'the file Save As writes');
    await notBusy(app);
    await pressUntil(app, [], { name: cell }, 'the focus on the cell after Save As');

    // Close from the menu bar, which stays reachable on the launch page.
    await pressUntil(app, [Key.CONTROL, Key.TAB], { role: 'tab', name: 'Eggs' }, 'a tab trigger');
    // The bar's one Tab stop is the menu last used; Home goes to File.
    await tabTo(app, { role: 'menuitem', name: 'App' }, 8, 'the menu bar', true);
    await pressUntil(app, [Key.HOME], { role: 'menuitem', name: 'File' }, 'File');
    await pressUntil(app, [Key.ENTER], { role: 'menuitem', name: /^New Project\b/ }, 'the File menu');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'menuitem', name: /^Open Project…/ }, 'Open Project…');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'menuitem', name: 'Close Project' }, 'Close Project');
    await pressUntil(app, [Key.ENTER], { role: 'button', name: 'New Project' }, 'the launch page start after Close');
    await notBusy(app);
    await tabTo(app, { role: 'menuitem', name: 'File' }, 8, 'the menu bar after Close', true);
    await pressUntil(app, [Key.ENTER], { role: 'menuitem', name: /^New Project\b/ }, 'the File menu after Close');
    await pressUntil(app, [Key.ESCAPE], { role: 'menuitem', name: 'File' }, 'the File trigger again');

    // Reopen from the recent list.
    await tabTo(app, { role: 'button', name: /Walk Saved/ }, 10, 'the recent project');
    await pressUntil(app, [Key.ENTER], { role: 'tab', name: 'Overview' }, 'the reopened project');
    await (await find(app, `//*[@role='tab'][${hasText('Quest')}]`, 'tab Quest')).click();
    await find(app, `${listbox('Quest stages')}//*[@role='option']`, 'the stage kept');
  });
});
