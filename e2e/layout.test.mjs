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
import { Key, click, dialogSettled, dialogXpath, find, graphReady, hasText, menu, noDialog, shot, tab, until, withEvidence } from './page.mjs';
import { createBlankProject, eggRecord, linkRecord, monsterRecord, openSeededProject, writeSeededProject } from './seededProject.mjs';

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
    if (scrolls(style.overflowX) && e.scrollWidth > e.clientWidth + 1)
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
