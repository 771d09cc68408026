// The main road by keyboard in the real program: after a set-up by script, every step is a key
// press, and each one is checked by where the focus is and by the role and name that assistive
// tools compute for it (WebDriver's computedrole and computedlabel).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sleep, startApp } from './harness.mjs';
import { eggRecord, monsterRecord, openSeededProject } from './seededProject.mjs';
import { Key, WAIT, find, hasText, press, until, withEvidence } from './page.mjs';

const panel = `//*[@role='tabpanel' and not(@hidden)]`;

/** The focused element's computed role and name, and its active descendant's text. */
async function focused(app) {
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
}

/** Presses the keys, then waits until the focus is as `expected` has it (the fields it names). */
async function pressUntil(app, keys, expected, what) {
  await press(app, ...keys);
  let last;
  const deadline = Date.now() + WAIT;
  for (;;) {
    last = await focused(app);
    if (Object.entries(expected).every(([k, v]) => (v instanceof RegExp ? v.test(last[k] ?? '') : last[k] === v))) return last;
    if (Date.now() > deadline) assert.fail(`${what}: the focus is ${JSON.stringify(last)}, expected ${JSON.stringify(expected, (_k, v) => (v instanceof RegExp ? String(v) : v))}`);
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
    await pressUntil(app, [Key.ENTER], { role: 'button', name: 'Pick…' }, 'the focus back on Pick…');
    await until(app, `return !document.querySelector('.app-picker')`, 'the picker closed');
    const hatch = await app.exec(`return document.querySelector('[role=tabpanel]:not([hidden]) .app-ref-row .app-ref-name')?.textContent`);
    assert.equal(hatch, 'Leafling');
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
    await pressUntil(app, [Key.SHIFT, Key.F10], { role: 'menuitem', name: 'Copy Stats' }, 'the row menu');
    await pressUntil(app, [Key.ARROW_DOWN], { role: 'menuitem', name: 'Delete' }, 'the next menu row');
    await pressUntil(app, [Key.ESCAPE], { role: 'listbox', name: 'Monsters', active: new RegExp(`^${name}\\b`) }, 'the focus back on the list');
    await until(app, `return !document.querySelector('.app-context-menu')`, 'the menu closed');

    // Tab from the list reaches the detail editor at once.
    const presses = await tabTo(app, { name: /./ }, 2, 'the detail editor');
    assert.equal(presses, 1);
    assert.equal(await app.exec(`return document.activeElement.closest('.app-editor-main') !== null`), true);
  });
});
