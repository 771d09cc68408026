// Every tab of the editor at the window's opening size (1280 × 800) and at its smallest size
// (960 × 600), filled to the limits: names of the longest length typed in the widest letters, a
// full egg, background and quest list, condition rows and a sprite selection. No control may
// reach past the box that clips it or past the window, lie under another element, or cut its text
// without its whole text as its title; only the panes scroll, never the frame around them, also
// once every field has been brought into view. Each view is kept as a screenshot to look at.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { APP_IDENTIFIER, startApp } from './harness.mjs';
import {
  Button,
  Key,
  answer,
  click,
  closeMenu,
  dialogSettled,
  dialogXpath,
  find,
  graphReady,
  hasText,
  menu,
  noDialog,
  shot,
  tab,
  until,
  withEvidence
} from './page.mjs';
import {
  createBlankProject,
  eggRecord,
  linkRecord,
  monsterRecord,
  openProjectFile,
  openSeededProject,
  writeSeededProject
} from './seededProject.mjs';

/** A name of the longest length the name fields take, with wide capitals in it. */
const longName = (n) => `Grand Wyvern Knight of Embers ${String(n).padStart(2, '0')}`;

function fullRoster(doc) {
  doc.meta.version = '10.200.3000';
  const condition = (variableId, op, value) => ({ variableId, op, value });
  doc.monster = Array.from({ length: 40 }, (_, id) =>
    monsterRecord(doc, {
      id,
      name: longName(id),
      enemyOnly: id === 3,
      defaultEvolutionId: id === 0 ? 7 : null,
      stats: { stage: Math.min(6, Math.floor(id / 6)), attackId: null },
      evoLinks:
        id < 30 && id !== 3
          ? [id + 5, id + 6].map((target) => ({
              ...linkRecord(target),
              conditionSets: [
                {
                  conditions: [
                    condition('stageBattles', '≥', 15),
                    condition('currentBackground', '=', 1),
                    condition('traited', '=', 1)
                  ]
                }
              ]
            }))
          : []
    })
  );
  doc.eggs = Array.from({ length: 16 }, (_, id) =>
    eggRecord({ id, name: longName(id), hatchMonsterId: id, unlockCondition: id % 2 ? { type: 'connectionBattles', value: 100 } : null })
  );
  doc.backgrounds = Array.from({ length: 16 }, (_, id) => ({
    id,
    name: longName(id),
    mode: id % 2 ? 'timeShifted' : 'static',
    spriteId: null,
    unlockCondition: { type: 'questBeaten', value: 49 }
  }));
  doc.questStages = Array.from({ length: 50 }, (_, id) => ({
    id,
    backgroundId: id % 16,
    timeOfDay: 'twilight',
    battles: Array.from({ length: 10 }, (_, i) => ({ monsterId: i % 3 === 2 ? null : 3 + i, power: 250 }))
  }));
}

const panel = `//*[@role='tabpanel' and not(@hidden)]`;

/** Selects the list's row of this id, or clears the selection (id null) by clicking the selected row. */
async function listSelection(app, list, id, detailTitle) {
  const selected = `${panel}//*[@role='listbox'][@aria-label='${list}']//*[@role='option'][@aria-selected='true']`;
  if (id === null) {
    const rows = await app.driver.findElements({ xpath: selected });
    if (rows.length > 0) await rows[0].click();
    await until(app, `return !document.querySelector('[role=tabpanel]:not([hidden]) .app-detail')`, `the ${list} gallery`);
    return;
  }
  await click(app, `${panel}//*[@role='listbox'][@aria-label='${list}']//*[@role='option'][@data-record-id='${id}']`, `${list} row ${id}`);
  await until(
    app,
    `return document.querySelector('[role=tabpanel]:not([hidden]) .app-detail-title')?.textContent === arguments[0]`,
    `the detail of ${detailTitle}`,
    detailTitle
  );
}

/** Shows the reorder buttons of a list's first row, as a pointer over it does. */
async function hoverFirstRow(app, list) {
  const row = await find(app, `${panel}//*[@role='listbox'][@aria-label='${list}']//*[@role='option'][@data-record-id='0']`, `${list} row 0`);
  await app.driver.actions().move({ origin: row }).perform();
  await until(app, `return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) .app-reorder')].some((r) => r.offsetHeight > 0)`, 'the reorder buttons');
}

/** Opens the links of the first egg's hatch monster from its node in the graph. */
async function drillIntoFirstMonster(app) {
  await graphReady(app);
  await app.exec(`document.querySelector('.svelte-flow__node[data-id="d:0"]').focus()`);
  await app.driver.actions().sendKeys(Key.ENTER).perform();
  await find(app, `${panel}//*[contains(@class,'links-column')]`, 'the links of the first monster');
}

/** A roster tab with nothing selected: its gallery. */
const gallery = (name, tab, list) => ({ name, tab, prepare: (app) => listSelection(app, list, null) });

/** A roster tab with a record's detail, its list's first row under the pointer. */
const detail = (name, tab, list, id, title) => ({
  name,
  tab,
  async prepare(app) {
    await listSelection(app, list, id, title);
    await hoverFirstRow(app, list);
  }
});

/**
 * The views checked, each brought about from whatever the one before left; `check` finds the
 * faults of the view's own.
 */
const views = [
  { name: 'overview', tab: 'Overview', ready: `return document.querySelector('[role=tabpanel]:not([hidden]) input') !== null` },
  {
    name: 'sprites-selection',
    tab: 'Sprites',
    async prepare(app) {
      const cell = (id) => `//*[contains(@class,'sprite-cell')][@data-tip-id='${id}']`;
      await click(app, cell(0), 'sprite 0');
      await app.driver.actions().keyDown(Key.SHIFT).click(await find(app, cell(11), 'sprite 11')).keyUp(Key.SHIFT).perform();
      await until(app, `return document.querySelector('.selected-count')?.textContent === '12 selected'`, '12 sprites selected');
    }
  },
  gallery('eggs-gallery', 'Eggs', 'Eggs'),
  detail('eggs-detail', 'Eggs', 'Eggs', 1, longName(1)),
  gallery('monsters-gallery', 'Monsters', 'Monsters'),
  detail('monsters-detail', 'Monsters', 'Monsters', 3, longName(3)),
  {
    name: 'evolutions-pick',
    tab: 'Evolutions',
    async prepare(app) {
      if (await app.exec(`return document.querySelector('.conditions-editor') !== null`)) await click(app, `${panel}//button[@title='Back to graph']`, '"← Back"');
      else await drillIntoFirstMonster(app);
      await click(app, `${panel}//button[${hasText('+ Add evolution')}]`, '"+ Add evolution"');
      await click(app, `${dialogXpath('Add evolution target')}//button[${hasText('Choose from graph')}]`, '"Choose from graph"');
      await until(app, `return document.querySelector('.pick-banner') !== null && !document.querySelector('[role=dialog]')`, 'the pick banner');
      await graphReady(app);
    }
  },
  {
    name: 'evolutions-conditions',
    tab: 'Evolutions',
    async prepare(app) {
      await click(app, `${panel}//button[${hasText('Cancel (Esc)')}]`, 'the pick\'s "Cancel (Esc)"');
      const unselected = `//*[@aria-label='Evolutions']//*[@role='option'][@data-link-index='0'][@aria-selected='false']`;
      if (await app.exec(`return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null`, unselected))
        await click(app, unselected, 'the first link');
      await click(app, `//*[contains(@class,'sets-panel')]//*[@data-set-index='0']`, 'the first condition set');
      await until(app, `return document.querySelectorAll('.condition-row').length === 3`, 'the condition rows');
    },
    // Room enough to edit: each condition keeps its fields on one line.
    check: `return [...document.querySelectorAll('.condition-row')].filter((row) => new Set([...row.children].map((f) => Math.round(f.getBoundingClientRect().bottom))).size > 1).map((row) => 'condition ' + row.dataset.conditionIndex + ' takes more than one line')`
  },
  gallery('backgrounds-gallery', 'Backgrounds', 'Backgrounds'),
  {
    ...detail('backgrounds-detail', 'Backgrounds', 'Backgrounds', 1, longName(1)),
    async prepare(app) {
      await listSelection(app, 'Backgrounds', 1, longName(1));
      // The preview shows the last monster, whose option is the longest text.
      await app.exec(
        `const select = document.getElementById([...document.querySelectorAll('[role=tabpanel]:not([hidden]) label')].find((l) => l.textContent === 'Monster preview').htmlFor);
         select.value = [...select.options].find((o) => o.textContent === arguments[0]).value;
         select.dispatchEvent(new Event('change', { bubbles: true }));`,
        `#39 ${longName(39)}`
      );
      await hoverFirstRow(app, 'Backgrounds');
    }
  },
  gallery('quest-gallery', 'Quest', 'Quest stages'),
  {
    ...detail('quest-detail', 'Quest', 'Quest stages', 0, 'Stage 1'),
    async prepare(app) {
      await listSelection(app, 'Quest stages', 0, 'Stage 1');
      await hoverFirstRow(app, 'Battles');
    }
  },
  { name: 'patch', tab: 'Patch' }
];

/**
 * Every control of the page that reaches past a box clipping it, past the reach of a box scrolling
 * it, or past the window, or that lies under another element where it shows; every select or
 * button whose text does not fit and is not its title, and every text cut with an ellipsis that is
 * not its title; every box that scrolls sideways; and the frame around the panes: a box of it that
 * holds more than it shows, and any box but a scroll pane that has been scrolled (the title bar,
 * menus and tabs would leave the window). The graph's nodes are left out: its pane is panned over
 * a plane larger than itself.
 */
const layoutFaults = `
  const controls = 'button, input:not([type=hidden]), select, textarea, [role=button], [role=option], [role=tab], [role=switch]';
  const name = (e) => (e.getAttribute('aria-label') || e.labels?.[0]?.textContent.trim() || e.textContent.trim() || e.getAttribute('title') || e.id || e.className || e.tagName).slice(0, 40);
  const what = (e) => String(e.className || e.tagName);
  const shown = (e) => { const r = e.getBoundingClientRect(); return r.width > 1 && r.height > 1 && getComputedStyle(e).visibility !== 'hidden'; };
  const scrolls = (mode) => mode === 'auto' || mode === 'scroll';
  const faults = [];
  // A modal dialog leaves the page behind it inert: only its own controls must be free to press.
  const scope = [...document.querySelectorAll('[role=dialog], [role=alertdialog]')].at(-1) ?? document.body;
  const axes = [['x', 'left', 'right', 'Left', 'Width', 'overflowX'], ['y', 'top', 'bottom', 'Top', 'Height', 'overflowY']];
  for (const control of document.querySelectorAll(controls)) {
    if (!shown(control) || control.closest('.svelte-flow__viewport')) continue;
    for (const [axis, start, end, Start, Size, overflow] of axes) {
      let box = control.getBoundingClientRect();
      let what = name(control);
      for (let a = control.parentElement; a; a = a.parentElement) {
        const mode = getComputedStyle(a)[overflow];
        if (mode === 'visible') continue;
        const r = a.getBoundingClientRect();
        const from = r[start] + a['client' + Start];
        // A scrolled box reaches from its content's start to the end of what it scrolls.
        const lo = scrolls(mode) ? from - a['scroll' + Start] : from;
        const hi = lo + (scrolls(mode) ? a['scroll' + Size] : a['client' + Size]);
        if (box[start] < lo - 1 || box[end] > hi + 1)
          faults.push(what + ' reaches past ' + (a.className || a.tagName) + ' on ' + axis + ': ' + Math.round(box[start]) + '..' + Math.round(box[end]) + ' in ' + Math.round(lo) + '..' + Math.round(hi));
        if (scrolls(mode)) { box = r; what = name(control) + ' in ' + (a.className || a.tagName); }
      }
      const limit = axis === 'x' ? innerWidth : innerHeight;
      if (box[start] < -1 || box[end] > limit + 1) faults.push(what + ' reaches past the window on ' + axis);
    }
    // Where its middle shows through every box that clips it, a press there reaches the control.
    if (scope.contains(control)) {
      const r = control.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      let visible = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
      for (let a = control.parentElement; a && visible; a = a.parentElement) {
        const style = getComputedStyle(a);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const b = a.getBoundingClientRect();
        const left = b.left + a.clientLeft;
        const top = b.top + a.clientTop;
        visible = x >= left && x < left + a.clientWidth && y >= top && y < top + a.clientHeight;
      }
      const hit = visible ? document.elementFromPoint(x, y) : control;
      if (hit && hit !== control && !control.contains(hit)) faults.push(name(control) + ' lies under ' + what(hit));
    }
    // A row's own buttons stand inside the row they act on.
    const row = control.closest('.app-record-slot')?.getBoundingClientRect();
    const box = control.getBoundingClientRect();
    if (row && (box.top < row.top - 0.5 || box.bottom > row.bottom + 0.5 || box.left < row.left - 0.5 || box.right > row.right + 0.5))
      faults.push(name(control) + ' reaches past its row: ' + Math.round(box.top) + '..' + Math.round(box.bottom) + ' in ' + Math.round(row.top) + '..' + Math.round(row.bottom));
    if (control.matches('input[type=text], input[type=number], input:not([type]), select')) {
      const style = getComputedStyle(control);
      const context = (window.__measure ??= document.createElement('canvas').getContext('2d'));
      context.font = style.font;
      // A number box keeps room for its spin buttons at its end, a drop-down for its arrow.
      const end = control.type === 'number' ? 15 : control.tagName === 'SELECT' ? 30 : 0;
      const room = control.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - end;
      const text = control.tagName === 'SELECT' ? control.selectedOptions[0]?.textContent ?? '' : control.value || control.placeholder;
      const cut = context.measureText(text).width > room + 1;
      // A chosen option cut short keeps its whole text as the select's title.
      if (cut && !(control.tagName === 'SELECT' && control.title === text))
        faults.push(control.tagName.toLowerCase() + ' ' + name(control) + ' cuts its text ' + text + ' ' + context.measureText(text).width + ' in ' + room);
    }
    if (control.tagName === 'BUTTON' && (control.scrollHeight > control.clientHeight + 1 || control.scrollWidth > control.clientWidth + 1) && control.title !== control.textContent.trim())
      faults.push('button ' + name(control) + ' cuts its text: ' + control.scrollWidth + '×' + control.scrollHeight + ' in ' + control.clientWidth + '×' + control.clientHeight);
  }
  for (const e of document.querySelectorAll('body *')) {
    if (e.closest('.svelte-flow') || !shown(e)) continue;
    const style = getComputedStyle(e);
    // The Overview's chip rows are made to scroll sideways; nothing else may.
    if (scrolls(style.overflowX) && e.scrollWidth > e.clientWidth + 1 && !e.matches('.chip-row'))
      faults.push(what(e) + ' scrolls sideways: ' + e.scrollWidth + ' in ' + e.clientWidth);
    if (style.textOverflow === 'ellipsis' && !e.matches('input, select, textarea') && e.scrollWidth > e.clientWidth && e.title !== e.textContent.trim())
      faults.push(what(e) + ' cuts ' + e.textContent.trim() + ' without it as its title');
  }
  // The frame: from the root down to the tab panel (or the page), nothing holds more than it shows.
  const pane = document.querySelector('[role=tabpanel]:not([hidden])') ?? document.body.firstElementChild;
  for (let a = pane?.parentElement; a; a = a.parentElement)
    if (a.scrollHeight > a.clientHeight + 1 || a.scrollWidth > a.clientWidth + 1)
      faults.push('the frame ' + what(a) + ' holds ' + a.scrollWidth + '×' + a.scrollHeight + ' in ' + a.clientWidth + '×' + a.clientHeight);
  for (const e of [document.documentElement, ...document.querySelectorAll('body, body *')]) {
    if (e.closest('.svelte-flow')) continue;
    const style = getComputedStyle(e);
    if ((e.scrollTop !== 0 && !scrolls(style.overflowY)) || (e.scrollLeft !== 0 && !scrolls(style.overflowX)))
      faults.push(what(e) + ' is scrolled to ' + e.scrollLeft + ', ' + e.scrollTop + ' but is no scroll pane');
  }
  return faults;`;

/**
 * Focuses every field of the shown tab and brings it to the middle of its pane; `panesBack` then
 * scrolls every box back to where it was, so that the next view starts where a user left it.
 */
const bringFieldsIntoView = `
  const scrolled = [document.documentElement, ...document.querySelectorAll('body, body *')].map((e) => [e, e.scrollLeft, e.scrollTop]);
  window.__panesBack = () => { for (const [e, left, top] of scrolled) e.scrollTo(left, top); };
  for (const field of document.querySelectorAll('[role=tabpanel]:not([hidden]) :is(input, select, textarea, button)')) {
    field.focus();
    field.scrollIntoView({ block: 'center' });
  }
  document.activeElement?.blur();`;
const panesBack = `window.__panesBack()`;

/** Brings the running window to this inner size, the way a saved window state does. */
async function resize(app, [width, height]) {
  const stateFile = join(app.xdg.config, APP_IDENTIFIER, '.window-state.json');
  await mkdir(dirname(stateFile), { recursive: true });
  await writeFile(stateFile, JSON.stringify({ main: { width, height } }));
  const r = await app.invoke('plugin:window-state|restore_state', { label: 'main', flags: 1 });
  assert.ok(r.ok, r.error);
  await until(app, `return innerWidth === arguments[0] && innerHeight === arguments[1]`, `the ${width} × ${height} window`, width, height);
}

const sizes = [
  [1280, 800],
  [960, 600]
];

test('every tab fits the window at its opening and its smallest size', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await openSeededProject(app, 'A Roster Filled To Its Limits With Long Names', fullRoster);
  await until(app, `return !document.querySelector('.app-dialog-overlay')`, 'no dialog overlay');

  for (const size of sizes) {
    await resize(app, size);
    for (const view of views) {
      await t.test(`${view.name} at ${size.join(' × ')}`, () =>
        withEvidence(app, `layout-${view.name}-${size[0]}`, async () => {
          await tab(app, view.tab);
          await until(app, `return document.querySelector('[role=tab][aria-selected=true]')?.textContent.trim() === arguments[0]`, `tab ${view.tab}`, view.tab);
          await view.prepare?.(app);
          if (view.ready) await until(app, view.ready, `the ${view.name} view`);
          await shot(app, `layout-${view.name}-${size[0]}`);
          assert.deepEqual([...(await app.exec(layoutFaults)), ...(view.check ? await app.exec(view.check) : [])], []);
          await app.exec(bringFieldsIntoView);
          const moved = await app.exec(layoutFaults);
          await app.exec(panesBack);
          assert.deepEqual(moved, [], 'once every field was brought into view');
        })
      );
    }
  }
});

/** The project the dialogs open, and import eggs from. */
let projectFile = null;

/**
 * The dialogs, each in turn, from the start-up questions to the import of eggs. `open` brings the
 * dialog up (the start-up ones come by themselves), `answer` is the button that ends it, `tick`
 * what in it is ticked (its first match) before it is looked at.
 */
const dialogViews = [
  { name: 'reminder-firmware', title: 'No .bin linked', answer: 'Not now', tick: `//input[@type='checkbox']` },
  { name: 'reminder-name', title: 'Set your author name?', answer: 'Not now' },
  {
    name: 'sprites-missing',
    title: 'Sprites are missing',
    answer: 'Clear sprite IDs',
    async open(app) {
      const blank = await createBlankProject(app);
      // A run that ends far past the pool: the question offers tens of thousands of blanks.
      const file = await writeSeededProject(app, blank, 'Sprites Past The Pool', (doc) => {
        doc.monster = [monsterRecord(doc, { id: 0, name: longName(0), stats: { spriteId: 65520 } })];
        doc.eggs = [0, 1].map((id) => eggRecord({ id, name: longName(id), hatchMonsterId: 0 }));
      });
      await app.answerDialogs([file]);
      await menu(app, 'File', 'Open Project…');
      projectFile = file;
    }
  },
  {
    name: 'sprite-sheet',
    title: 'Import from sprite sheet',
    answer: 'Cancel',
    async open(app) {
      await tab(app, 'Sprites');
      await click(app, `${panel}//button[${hasText('Import from sprite sheet…')}]`, 'button "Import from sprite sheet…"');
    }
  },
  {
    name: 'monster-picker',
    title: 'Pick a Baby I monster',
    answer: 'Cancel',
    async open(app) {
      await tab(app, 'Eggs');
      await listSelection(app, 'Eggs', 0, longName(0));
      await click(app, `(${panel}//button[${hasText('Pick…')}])[last()]`, 'the hatch monster\'s "Pick…"');
    }
  },
  {
    name: 'sprite-picker',
    title: 'Pick a Sprite',
    answer: 'Cancel',
    async open(app) {
      await tab(app, 'Monsters');
      await listSelection(app, 'Monsters', 0, longName(0));
      await click(app, `(${panel}//button[${hasText('Pick…')}])[1]`, 'the sprite\'s "Pick…"');
    }
  },
  {
    name: 'attack-picker',
    title: 'Pick an Attack',
    answer: 'Cancel',
    open: (app) => click(app, `(${panel}//button[${hasText('Pick…')}])[last()]`, 'the attack\'s "Pick…"')
  },
  {
    name: 'evolutions-dialog',
    title: `Evolutions — ${longName(0)}`,
    answer: '✕',
    open: (app) => click(app, `${panel}//button[${hasText('Evolutions')}]`, 'button "Evolutions"')
  },
  {
    name: 'import-eggs',
    title: 'Import Eggs',
    answer: 'Cancel',
    tick: `//*[@role='option']`,
    async open(app) {
      await app.answerDialogs([projectFile]);
      await menu(app, 'File', 'Import from .nmbr file…');
    }
  }
];

test('every dialog fits the window at its opening and its smallest size', async (t) => {
  const app = await startApp({ startupQuestions: true });
  t.after(() => app.stop());
  for (const view of dialogViews) {
    await t.test(view.name, () =>
      withEvidence(app, `layout-${view.name}`, async () => {
        if (view.open) {
          await noDialog(app);
          await view.open(app);
        }
        const dialog = dialogXpath(view.title);
        await find(app, dialog, `dialog "${view.title}"`);
        // A ticked check box shows the check box's whole look.
        if (view.tick) await click(app, `(${dialog}${view.tick})[1]`, 'the first check box');
        // One rule for every dialog: the primary button first, the same plain ✕, the themed check box.
        assert.deepEqual(
          await app.exec(
            `const d = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
             const buttons = [...(d.querySelector('.app-dialog-foot, .reminder-foot')?.querySelectorAll('button') ?? [])];
             return {
               primary: buttons.length ? buttons.findIndex((b) => b.classList.contains('app-button-primary')) : 0,
               closes: [...d.querySelectorAll('button')].filter((b) => b.textContent.trim() === '✕').every((b) => b.classList.contains('app-dialog-close')),
               checks: [...d.querySelectorAll('input[type=checkbox]')].every((c) => getComputedStyle(c).appearance === 'none')
             };`,
            dialog
          ),
          { primary: 0, closes: true, checks: true }
        );
        for (const size of sizes) {
          await resize(app, size);
          await dialogSettled(app);
          await shot(app, `layout-${view.name}-${size[0]}`);
          assert.deepEqual(await app.exec(layoutFaults), [], `at ${size.join(' × ')}`);
        }
        await click(app, `${dialog}//button[${hasText(view.answer)}]`, `button "${view.answer}"`);
        // The start-up questions follow one another: the next may be open already.
        await until(
          app,
          'return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue === null',
          `dialog "${view.title}" closing`,
          dialog
        );
      })
    );
  }
});

/** A name of the longest length in one of the widest letters; names differ only at their end. */
const wideName = (letter, n) => `${letter.repeat(28)}${String(n).padStart(4, '0')}`;
const wideText = (letter, n) => `${letter.repeat(60)}${String(n).padStart(4, '0')}`;

/** The last sprite of the pool: owned runs start at ids of four and of five digits. */
const widePoolEnd = 10_239;
const highSpriteOwners = [
  [1, 1000],
  [2, 10_000]
];

/** The monster whose detail is looked at: enemy-only, so its header shows the enemy's mark too. */
const headingMonster = 3;

function wideRoster(doc) {
  const authors = Array.from({ length: 4 }, (_, i) => String(i).repeat(64));
  doc.meta.authorNames = Object.fromEntries(authors.map((id, i) => [id, wideText('W', i)]));
  doc.meta.editors = authors;
  doc.meta.credits = Array.from({ length: 4 }, (_, i) => ({ text: wideText('M', i), authorId: null }));
  doc.monster = Array.from({ length: 40 }, (_, id) =>
    monsterRecord(doc, {
      id,
      name: wideName('W', id),
      enemyOnly: id === headingMonster,
      stats: { spriteId: new Map(highSpriteOwners).get(id) ?? null }
    })
  );
  // Room for one egg more at each window size.
  doc.eggs = Array.from({ length: 14 }, (_, id) =>
    eggRecord({ id, name: wideName('M', id), hatchMonsterId: id === headingMonster ? 14 : id })
  );
}

/** Eggs to import: each asks to raise a monster that the other roster has no match for. */
function wideImportSource(doc) {
  doc.monster = [monsterRecord(doc, { id: 0, name: wideName('W', 9999) })];
  doc.eggs = Array.from({ length: 16 }, (_, id) =>
    eggRecord({ id, name: wideName('M', 100 + id), unlockCondition: { type: 'monsterRaised', value: 0 } })
  );
}

/** Every button of the detail's header keeps its text on one line. */
const headerButtonsOnOneLine = `
  return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) .app-detail-head button')].flatMap((button) => {
    const range = document.createRange();
    range.selectNodeContents(button);
    const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
    return lines > 1 ? [button.textContent.trim() + ' takes ' + lines + ' lines'] : [];
  });`;

/**
 * Every chip of a row that is wider than its box takes the pointer at its middle and its lower
 * quarter, where the row's scroll bar would lie over it.
 */
const chipsUnderThePointer = `
  const faults = [];
  for (const row of document.querySelectorAll('[role=tabpanel]:not([hidden]) .chip-row')) {
    const label = row.getAttribute('aria-label');
    if (row.scrollWidth <= row.clientWidth + 1) faults.push(label + ' holds all its chips: nothing to scroll');
    const box = row.getBoundingClientRect();
    for (const chip of row.querySelectorAll('.chip')) {
      const r = chip.getBoundingClientRect();
      const x = r.left + Math.min(r.width / 2, 40);
      if (x < box.left || x > box.right) continue;
      for (const [where, y] of [['middle', r.top + r.height / 2], ['lower quarter', r.top + (r.height * 3) / 4]]) {
        const hit = document.elementFromPoint(x, y);
        if (hit !== chip && !chip.contains(hit)) faults.push(label + ': ' + chip.textContent.slice(0, 12) + ' at its ' + where + ' gives ' + String(hit?.className || hit?.tagName));
      }
    }
  }
  return faults;`;

/** The pick banner stays inside the graph area, and its text and button inside the banner. */
const bannerInside = `
  const banner = document.querySelector('.pick-banner');
  const area = banner.parentElement.getBoundingClientRect();
  const outer = banner.getBoundingClientRect();
  const faults = [];
  const inside = (r, b) => r.left >= b.left - 0.5 && r.right <= b.right + 0.5 && r.top >= b.top - 0.5 && r.bottom <= b.bottom + 0.5;
  if (!inside(outer, area)) faults.push('the banner reaches past the graph area');
  for (const part of banner.querySelectorAll('*')) {
    const range = document.createRange();
    range.selectNodeContents(part);
    for (const r of [part.getBoundingClientRect(), range.getBoundingClientRect()])
      if (!inside(r, outer)) faults.push(part.tagName.toLowerCase() + ' ' + part.textContent.trim().slice(0, 20) + ' reaches past the banner');
  }
  return faults;`;

/** Every sidebar group heading that is cut shows an ellipsis and its whole text as its title. */
const groupHeadsCut = `
  const heads = [...document.querySelectorAll('.evo-group-head')];
  if (heads.length === 0) return ['no group heading'];
  return heads.flatMap((h) => {
    const text = h.textContent.trim();
    if (h.title !== text) return [text.slice(0, 12) + ' has not its text as its title'];
    if (h.scrollWidth > h.clientWidth && getComputedStyle(h).textOverflow !== 'ellipsis') return [text.slice(0, 12) + ' is cut without an ellipsis'];
    return [];
  });`;

/** The ids of four and five digits of owned sprites in view stand whole, clear of the owner's mark. */
const spriteIdsClear = `
  const faults = [];
  let seen = 0;
  for (const wrap of document.querySelectorAll('.sprite-cell-wrap')) {
    const cell = wrap.querySelector('.sprite-cell');
    const mark = wrap.querySelector('.owner-mark');
    const label = wrap.querySelector('.sprite-label');
    const view = wrap.closest('.sprite-grid').getBoundingClientRect();
    const c = cell.getBoundingClientRect();
    if (!mark || !label || Number(cell.dataset.tipId) < 1000 || c.top < view.top || c.bottom > view.bottom) continue;
    seen += 1;
    const range = document.createRange();
    range.selectNodeContents(label);
    const text = range.getBoundingClientRect();
    const m = mark.getBoundingClientRect();
    if (text.right > m.left && text.left < m.right && text.bottom > m.top && text.top < m.bottom)
      faults.push(label.textContent + ' lies under its owner mark: ' + Math.round(text.left) + '..' + Math.round(text.right) + ' and ' + Math.round(m.left) + '..' + Math.round(m.right));
    if (text.left < c.left || text.right > c.right) faults.push(label.textContent + ' reaches past its cell');
  }
  if (seen === 0) faults.push('no owned sprite of four digits or more in view');
  return faults;`;

/** The lower quarter of the user's own first credit, away from its rounded end. */
const firstCreditPoint = (app) =>
  app.exec(`const r = document.querySelector('[aria-label="Additional credits"] .chip').getBoundingClientRect();
    return { x: Math.round(r.left + 40), y: Math.round(r.top + (r.height * 3) / 4) };`);

/** Brings the real pointer over the first credit's lower quarter. */
async function pointAtFirstCredit(app) {
  await app.driver.actions().move({ origin: 'viewport', ...(await firstCreditPoint(app)) }).perform();
}

/** The rows of the context menu that opens, or none. */
const creditMenu = (app) =>
  until(app, `const rows = [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((r) => r.textContent.trim()); return rows.length ? rows : null`, 'the credit\'s menu').catch(() => []);

/** Waits until the sprite is selected and its cell in view. */
const spriteShown = (app, id) =>
  until(
    app,
    `const cell = document.querySelector('.sprite-cell[data-tip-id="' + arguments[0] + '"]');
     const view = cell?.closest('.sprite-grid').getBoundingClientRect();
     const box = cell?.getBoundingClientRect();
     return cell?.getAttribute('aria-pressed') === 'true' && box.top >= view.top && box.bottom <= view.bottom;`,
    `sprite ${id} selected and in view`,
    id
  );

/** The open dialog's width, and whether it is wider than at the bigger window size before. */
const dialogWidths = new Map();
async function growsWithTheWindow(app, name, [width]) {
  const now = await app.exec(`return document.querySelector('[role=dialog]').getBoundingClientRect().width`);
  dialogWidths.set(`${name}-${width}`, now);
  const wider = dialogWidths.get(`${name}-${sizes[0][0]}`);
  return width < sizes[0][0] && !(wider > now) ? [`${name} is ${now} px wide in the smaller window and ${wider} px in the bigger one`] : [];
}

const picker = `//*[@role='dialog'][contains(@class,'app-picker')]`;

/** Shows the record's detail, unless it is shown already (a click on its selected row would close it). */
async function openDetail(app, list, id, title) {
  const shown = `return document.querySelector('[role=tabpanel]:not([hidden]) .app-detail-title')?.textContent === arguments[0]`;
  if (!(await app.exec(shown, title))) await listSelection(app, list, id, title);
}

/** Brings the Evolutions tab to egg 0, or to all eggs ("all"). */
async function showEgg(app, value) {
  await app.exec(
    `const s = document.querySelector('#evo-egg-select'); if (s.value !== arguments[0]) { s.value = arguments[0]; s.dispatchEvent(new Event('change', { bubbles: true })); }`,
    value
  );
  await until(app, `return document.querySelector('#evo-egg-select').value === arguments[0]`, `egg ${value} shown`, value);
}

let importSource = null;

/**
 * The views of the roster of the widest names, each brought about from what the one before left:
 * `check` finds the view's own faults besides the layout's, `leave` ends what the view opened
 * unless the next view goes on from it.
 */
const wideViews = [
  {
    name: 'wide-overview',
    tab: 'Overview',
    async check(app) {
      const faults = await app.exec(chipsUnderThePointer);
      await pointAtFirstCredit(app);
      if (!(await app.exec(`return document.querySelector('.chip-row [role=listitem] .chip:hover') !== null`)))
        faults.push('the credit takes no hover at its lower quarter');
      // The driver's right click swallows every later click of its session: the session's last one
      // is real (see the test), this one goes to what the pointer is over.
      await app.exec(
        `const { x, y } = arguments[0];
         document.elementFromPoint(x, y).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: x, clientY: y }));`,
        await firstCreditPoint(app)
      );
      const rows = await creditMenu(app);
      if (rows.length) await closeMenu(app);
      if (!rows.includes('Remove credit')) faults.push(`a right click on the credit's lower quarter opens ${JSON.stringify(rows)}`);
      return faults;
    }
  },
  {
    name: 'wide-monster-heading',
    tab: 'Monsters',
    prepare: (app) => openDetail(app, 'Monsters', headingMonster, wideName('W', headingMonster)),
    check: (app) => app.exec(headerButtonsOnOneLine)
  },
  ...highSpriteOwners.map(([monster, sprite]) => ({
    name: `wide-sprites-${sprite}`,
    tab: 'Monsters',
    // Reached as a user does: from the monster's sprite to the Sprites tab.
    async prepare(app) {
      await openDetail(app, 'Monsters', monster, wideName('W', monster));
      await click(app, `${panel}//*[@aria-label='Go to this sprite in the Sprites tab']`, 'the sprite link');
      await spriteShown(app, sprite);
    },
    check: (app) => app.exec(spriteIdsClear)
  })),
  {
    name: 'wide-hatch-picker',
    tab: 'Eggs',
    async prepare(app) {
      await openDetail(app, 'Eggs', 0, wideName('M', 0));
      await click(app, `(${panel}//button[${hasText('Pick…')}])[last()]`, 'the hatch monster\'s "Pick…"');
      await find(app, picker, 'the monster picker');
      await dialogSettled(app);
    },
    check: (app, size) => growsWithTheWindow(app, 'the monster picker', size),
    async leave(app) {
      await click(app, `${picker}//button[${hasText('Cancel')}]`, 'the picker\'s "Cancel"');
      await noDialog(app);
    }
  },
  {
    name: 'wide-evolution-picker',
    tab: 'Evolutions',
    async prepare(app) {
      await showEgg(app, '0');
      if (!(await app.exec(`return document.querySelector('.links-column') !== null`))) await drillIntoFirstMonster(app);
      await click(app, `${panel}//button[${hasText('+ Add evolution')}]`, '"+ Add evolution"');
      await find(app, dialogXpath('Add evolution target'), 'the target picker');
      await dialogSettled(app);
    }
  },
  {
    name: 'wide-pick-banner',
    async prepare(app) {
      await click(app, `${dialogXpath('Add evolution target')}//button[${hasText('Choose from graph')}]`, '"Choose from graph"');
      await until(app, `return document.querySelector('.pick-banner') !== null && !document.querySelector('[role=dialog]')`, 'the pick banner');
      await graphReady(app);
    },
    check: (app) => app.exec(bannerInside),
    leave: (app) => click(app, `${panel}//button[${hasText('Cancel (Esc)')}]`, 'the pick\'s "Cancel (Esc)"')
  },
  {
    name: 'wide-all-eggs',
    tab: 'Evolutions',
    prepare: (app) => showEgg(app, 'all'),
    check: (app) => app.exec(groupHeadsCut)
  },
  {
    name: 'wide-import-eggs',
    tab: 'Overview',
    async prepare(app) {
      await app.answerDialogs([importSource]);
      await menu(app, 'File', 'Import from .nmbr file…');
      await find(app, dialogXpath('Import Eggs'), 'the Import Eggs dialog');
      await click(app, `${dialogXpath('Import Eggs')}//*[@role='option'][not(@aria-disabled)][1]`, 'the first egg to import');
      await dialogSettled(app);
    },
    check: (app, size) => growsWithTheWindow(app, 'the Import Eggs dialog', size)
  },
  {
    name: 'wide-import-summary',
    async prepare(app) {
      await click(app, `${dialogXpath('Import Eggs')}//button[${hasText('Import')}]`, '"Import"');
      await find(app, dialogXpath('Import complete'), 'the import summary');
      await dialogSettled(app);
    },
    check: (app) =>
      app.exec(
        `return document.querySelector('[role=dialog]').innerText.includes('needed you to raise') ? [] : ['the summary tells of no monster to raise']`
      ),
    leave: (app) => answer(app, 'Import complete', 'OK')
  }
];

test('names of the widest letters, ids of five digits and long credits fit at both sizes', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const blank = await createBlankProject(app);
  const pool = await app.invoke('add_sprite_placeholders', { ids: [widePoolEnd] });
  assert.ok(pool.ok, pool.error);
  importSource = await writeSeededProject(app, blank, 'Eggs Of The Widest Names', wideImportSource);
  const title = 'A Roster Of The Widest Names';
  await openProjectFile(app, await writeSeededProject(app, blank, title, wideRoster), title);

  for (const size of sizes) {
    await resize(app, size);
    for (const view of wideViews) {
      await t.test(`${view.name} at ${size.join(' × ')}`, () =>
        withEvidence(app, `layout-${view.name}-${size[0]}`, async () => {
          // A view without a tab goes on from the dialog that the one before left open.
          if (view.tab) await tab(app, view.tab);
          await view.prepare?.(app);
          await shot(app, `layout-${view.name}-${size[0]}`);
          // A text field scrolls its own text: no field holds 32 of the widest letters whole.
          const layout = (await app.exec(layoutFaults)).filter((fault) => !/^input .* cuts its text /.test(fault));
          const faults = [...layout, ...((await view.check?.(app, size)) ?? [])];
          // Left as the next view expects it even when this one failed, so that one fault is told once.
          await view.leave?.(app);
          assert.deepEqual(faults, []);
        })
      );
    }
  }
  await t.test('a real right click on the lower quarter of the own credit', () =>
    withEvidence(app, 'layout-wide-credit-menu', async () => {
      await tab(app, 'Overview');
      await pointAtFirstCredit(app);
      await app.driver.actions().press(Button.RIGHT).release(Button.RIGHT).perform();
      assert.deepEqual(await creditMenu(app), ['Remove credit']);
      await shot(app, 'layout-wide-credit-menu');
    })
  );
});
