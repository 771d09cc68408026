// Where the focus lands by keys alone in the real program: after every control that takes the
// user to another tab, and in a text field's menu opened from the keys. Each step is a key press
// after a set-up by script, checked by the role and name that assistive tools compute.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { overlayGone, pressUntil, tabTo } from './focus.mjs';
import { startApp } from './harness.mjs';
import { eggRecord, linkRecord, monsterRecord, openSeededProject } from './seededProject.mjs';
import { Key, dialogSettled, find, graphReady, hasText, panel, press, until, withEvidence } from './page.mjs';

test('every control that goes to another tab leaves the focus on what it opened there', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-jumps', async () => {
    await openSeededProject(app, 'Jump Roster', (doc) => {
      const sprite = doc.statCatalog.find((def) => def.kind === 'sprite').key;
      doc.monster = [
        monsterRecord(doc, { id: 0, name: 'Sprout', stats: { stage: 0, [sprite]: 0 }, evoLinks: [linkRecord(1)] }),
        monsterRecord(doc, { id: 1, name: 'Leafling', stats: { stage: 1 } })
      ];
      doc.eggs = [eggRecord({ id: 0, name: 'Ember', hatchMonsterId: 0 })];
      doc.backgrounds = [{ id: 0, name: 'Sea', mode: 'static', spriteId: null, unlockCondition: null }];
      doc.questStages = [{ id: 0, backgroundId: null, timeOfDay: null, battles: [{ monsterId: 1, power: 10 }] }];
    });
    await overlayGone(app);
    const showTab = async (name) => {
      await (await find(app, `//*[@role='tab'][${hasText(name)}]`, `tab ${name}`)).click();
      await until(app, `return document.querySelector('[role=tab][aria-selected=true]')?.textContent === arguments[0]`, `tab ${name}`, name);
    };
    /** Set-up by script: the focus on the control the step presses. */
    const focusOn = async (xpath, what) => app.exec('arguments[0].focus()', await find(app, xpath, what));

    // Nothing is chosen in any tab yet: each stat card goes to its tab, and the tab takes the focus.
    for (const [card, tabName] of [
      ['Eggs', 'Eggs'],
      ['Monsters', 'Monsters'],
      ['Backgrounds', 'Backgrounds'],
      ['Quest stages', 'Quest'],
      ['Sprites', 'Sprites'],
      ['Sprite memory', 'Sprites']
    ]) {
      await showTab('Overview');
      await focusOn(`${panel}//button[contains(@class,'stat')][span[${hasText(card)}]]`, `the ${card} card`);
      await pressUntil(app, [Key.ENTER], { role: 'tab', name: tabName }, `the ${card} card`);
    }

    const monsterRow = (name) => ({ role: 'listbox', name: 'Monsters', active: new RegExp(`^${name}\\b`) });
    const go = (name) => `${panel}//button[@aria-label=${JSON.stringify(`Go to Monster ${name}`)}]`;

    // "Go to Monster" in the egg detail, the battle and the links panel: the monster's list row.
    await showTab('Eggs');
    await (await find(app, `${panel}//*[@role='option'][@data-record-id='0']`, 'the egg row')).click();
    await focusOn(go('Sprout #0'), 'the hatch monster\'s Go to Monster');
    await pressUntil(app, [Key.ENTER], monsterRow('Sprout'), 'Go to Monster from the egg');

    await showTab('Quest');
    await (await find(app, `${panel}//*[@role='listbox'][@aria-label='Quest stages']//*[@role='option']`, 'the stage row')).click();
    await (await find(app, `${panel}//button[@data-battle-index='0']`, 'the battle card')).click();
    await focusOn(go('Leafling #1'), 'the enemy\'s Go to Monster');
    await pressUntil(app, [Key.ENTER], monsterRow('Leafling'), 'Go to Monster from the battle');

    await showTab('Evolutions');
    await graphReady(app);
    await (await find(app, `${panel}//*[@role='listbox'][@aria-label='Evolution tree members']//*[@role='option'][@data-monster-id='0']`, 'Sprout in the tree')).click();
    await focusOn(`${panel}//*[contains(@class,'links-panel')]${go('Sprout #0').slice(panel.length)}`, 'the links panel\'s Go to Monster');
    await pressUntil(app, [Key.ENTER], monsterRow('Sprout'), 'Go to Monster from the links panel');

    // Ctrl+Enter on the graph's nodes: the egg's list row, the monster's list row. The graph's
    // stop is the drilled Sprout; the egg is its parent.
    await showTab('Evolutions');
    await graphReady(app);
    await app.exec(`document.querySelector('[role=tab][aria-selected=true]').focus()`);
    await tabTo(app, { role: 'treeitem', name: 'Sprout #0' }, 16, 'the Sprout node');
    await pressUntil(app, [Key.ARROW_LEFT], { role: 'treeitem', name: 'Ember, egg #0' }, 'the egg node');
    await pressUntil(app, [Key.CONTROL, Key.ENTER], { role: 'listbox', name: 'Eggs', active: /^Ember\b/ }, 'Ctrl+Enter on the egg node');
    await showTab('Evolutions');
    await graphReady(app);
    await app.exec(`document.querySelector('[role=tab][aria-selected=true]').focus()`);
    await tabTo(app, { role: 'treeitem', name: 'Ember, egg #0' }, 16, 'the egg node again');
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'treeitem', name: 'Sprout #0' }, 'the Sprout node');
    await pressUntil(app, [Key.ARROW_RIGHT], { role: 'treeitem', name: 'Leafling #1' }, 'the Leafling node');
    await pressUntil(app, [Key.CONTROL, Key.ENTER], monsterRow('Leafling'), 'Ctrl+Enter on a monster node');

    // The sprite link in Sprout's detail: the sprite's cell, selected.
    await showTab('Monsters');
    await (await find(app, `${panel}//*[@role='listbox'][@aria-label='Monsters']//*[@role='option'][@data-record-id='0']`, 'Sprout\'s row')).click();
    await focusOn(`${panel}//button[@aria-label='Go to this sprite in the Sprites tab']`, 'Go to this sprite');
    await pressUntil(app, [Key.ENTER], { role: 'button', name: /^Sprite #0\b/ }, 'Go to this sprite');
    assert.equal(await app.exec('return document.activeElement.getAttribute("aria-pressed")'), 'true');

    // A card of a tab with a chosen record: its list row.
    await showTab('Overview');
    await focusOn(`${panel}//button[contains(@class,'stat')][span[${hasText('Monsters')}]]`, 'the Monsters card');
    await pressUntil(app, [Key.ENTER], monsterRow('Sprout'), 'the Monsters card with Sprout chosen');
  });
});

test('Shift+F10 and the menu key in a text field open its text menu at the caret; Escape gives the field the focus back', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'keyboard-text-menu', async () => {
    await openSeededProject(app, 'Menu Roster', (doc) => {
      doc.monster = [monsterRecord(doc, { id: 0, name: 'Sprout Leafling', stats: { stage: 0 } })];
    });
    await overlayGone(app);
    await (await find(app, `//*[@role='tab'][${hasText('Monsters')}]`, 'tab Monsters')).click();
    await (await find(app, `${panel}//*[@role='option'][@data-record-id='0']`, 'Sprout\'s row')).click();
    const name = await find(app, `${panel}//input[@id=//label[${hasText('Name')}]/@for]`, 'the name field');
    const rows = `return [...document.querySelectorAll('.app-context-menu [role=menuitem]')].map((r) => r.textContent)`;
    const withCaretAt = (field, at) => app.exec('arguments[0].focus(); arguments[0].setSelectionRange(arguments[1], arguments[1])', field, at);
    /** The menu's corner stands at the caret, after the field's text up to it, and below the text's middle. */
    async function menuAtCaret(field, before, how) {
      const { dx, caret, below } = await app.exec(
        `const [field, before] = arguments;
         const menu = document.querySelector('.app-context-menu').getBoundingClientRect();
         const box = field.getBoundingClientRect();
         const c = document.createElement('canvas').getContext('2d');
         c.font = getComputedStyle(field).font;
         return {
           dx: menu.left - box.left,
           caret: parseFloat(getComputedStyle(field).paddingLeft) + parseFloat(getComputedStyle(field).borderLeftWidth) + c.measureText(before).width,
           below: menu.top >= box.top + box.height / 2 && menu.top <= box.bottom + 1
         };`,
        field,
        before
      );
      assert.ok(Math.abs(dx - caret) < 4 && below, `${how}: the menu at ${dx} px into the field, the caret at ${caret}; below the text: ${below}`);
    }

    for (const [how, open] of [
      ['Shift+F10', () => press(app, Key.SHIFT, Key.F10)],
      // WebDriver has no menu key: the page gets the key press the keyboard would send.
      ['the menu key', () => app.exec(`document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'ContextMenu', bubbles: true, cancelable: true }))`)]
    ]) {
      await withCaretAt(name, 'Sprout'.length);
      await open();
      await pressUntil(app, [], { role: 'menuitem', name: 'Cut' }, `the text menu from ${how}`);
      assert.deepEqual(await app.exec(rows), ['Cut', 'Copy', 'Paste', 'Select All']);
      await menuAtCaret(name, 'Sprout', how);
      await pressUntil(app, [Key.ESCAPE], { role: 'textbox', name: 'Name' }, `the name field after Escape (${how})`);
      assert.equal(await app.exec('return document.activeElement.selectionStart'), 'Sprout'.length);
    }

    // A row chosen with the keys acts on the field: Select All.
    await withCaretAt(name, 0);
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Cut' }, 'the text menu again');
    await pressUntil(app, [Key.END], { role: 'menuitem', name: 'Select All' }, 'Select All');
    await pressUntil(app, [Key.ENTER], { role: 'textbox', name: 'Name' }, 'the name field after Select All');
    assert.deepEqual(await app.exec('return [document.activeElement.selectionStart, document.activeElement.selectionEnd]'), [0, 'Sprout Leafling'.length]);

    // In a dialog the menu leaves the dialog open, and Escape gives its field the focus back.
    await press(app, Key.ESCAPE);
    await (await find(app, `//button[contains(@class,'menu-trigger')][${hasText('App')}]`, 'menu App')).click();
    await (await find(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText('Author Settings…')}]]`, 'Author Settings…')).click();
    const author = await find(app, `//*[@role='dialog']//input[@id=//label[${hasText('Author Name')}]/@for]`, 'the author name');
    await dialogSettled(app);
    await withCaretAt(author, 0);
    await app.driver.actions().sendKeys('Ada').perform();
    await until(app, `return arguments[0].value === 'Ada'`, 'the author name typed', author);
    await withCaretAt(author, 2);
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Cut' }, 'the text menu in the dialog');
    await menuAtCaret(author, 'Ad', 'in the dialog');
    await pressUntil(app, [Key.ESCAPE], { role: 'textbox', name: 'Author Name' }, 'the author name after Escape');
    assert.ok(await app.exec(`return document.querySelector('[role=dialog]') !== null`), 'the dialog stays open');
  });
});
