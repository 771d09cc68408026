// The main road by keyboard in the real program: after a set-up by script, every step is a key
// press, and each one is checked by where the focus is and by the role and name that assistive
// tools compute for it (WebDriver's computedrole and computedlabel).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sleep, startApp } from './harness.mjs';
import { bigTreeColumns, eggRecord, linkRecord, monsterRecord, openSeededProject, stagedTree } from './seededProject.mjs';
import { Key, WAIT, find, graphReady, hasText, notBusy, press, until, waitFor, withEvidence } from './page.mjs';

const panel = `//*[@role='tabpanel' and not(@hidden)]`;

/** The focused element's computed role and name, and its active descendant's text. */
async function focused(app) {
  // The focused element may leave the page between asking for it and reading it (a dialog
  // closing, a list redrawing its rows): then ask again for the one focused now.
  for (let attempt = 1; ; attempt++) {
    try {
      const element = await app.driver.switchTo().activeElement();
      const [role, name, active] = await Promise.all([
        element.getAriaRole(),
        element.getAccessibleName(),
        app.exec(
          `const id = document.activeElement.getAttribute('aria-activedescendant');
           return id ? document.getElementById(id)?.textContent.replace(/\\s+/g, ' ').trim() ?? '(missing)' : null`
        )
      ]);
      return { role, name, active };
    } catch (error) {
      if (error?.name !== 'StaleElementReferenceError' || attempt === 20) throw error;
    }
  }
}

/** Presses the keys, then waits until the focus is as `expected` has it (the fields it names). */
async function pressUntil(app, keys, expected, what) {
  if (keys.length > 0) await press(app, ...keys);
  let last;
  const deadline = Date.now() + WAIT;
  for (;;) {
    last = await focused(app);
    if (Object.entries(expected).every(([k, v]) => (v instanceof RegExp ? v.test(last[k] ?? '') : last[k] === v))) return last;
    if (Date.now() > deadline)
      assert.fail(`${what}: the focus is ${JSON.stringify(last)} on ${await app.exec('return document.activeElement?.outerHTML.slice(0, 200)')}, expected ${JSON.stringify(expected, (_k, v) => (v instanceof RegExp ? String(v) : v))}`);
    await sleep(50);
  }
}

/** Presses Tab until the focus meets `expected`; fails after `most` presses. */
async function tabTo(app, expected, most, what) {
  for (let i = 1; i <= most; i++) {
    await press(app, Key.TAB);
    const now = await focused(app);
    if (Object.entries(expected).every(([k, v]) => (v instanceof RegExp ? v.test(now[k] ?? '') : now[k] === v))) return i;
  }
  assert.fail(`${what}: not reached within ${most} Tab presses; the focus is ${JSON.stringify(await focused(app))}`);
}

/** The last dialog's overlay fades out after it closes: until it is gone it takes the clicks. */
const overlayGone = (app) => until(app, `return !document.querySelector('.app-dialog-overlay')`, 'no dialog overlay');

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
      unnamed[name] = { controls: controls.length > 0, missing };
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
