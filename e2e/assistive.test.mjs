// What assistive tools get from the real window: the names they compute for controls that sit
// side by side (WebDriver's computedlabel and computedrole), and every text the notifications
// region says, recorded by the page as it is added.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { startApp } from './harness.mjs';
import { eggRecord, linkRecord, monsterRecord, openSeededProject } from './seededProject.mjs';
import { Key, chooseRow, click, clickFree, contextMenuRows, find, graphReady, hasText, press, tab, until, waitFor, withEvidence } from './page.mjs';

const panel = `//*[@role='tabpanel' and not(@hidden)]`;
const shownPanel = '[role=tabpanel]:not([hidden])';

/**
 * Sprout hatches from Ember and evolves to Leafling under one condition set of three conditions;
 * Pebble hatches from Frost; an unnamed egg hatches nothing. Stage 1 has a battle against
 * Leafling, stage 2 none.
 */
function roster(doc) {
  const variable = doc.conditionVariables.find((v) => v.kind === 'number').id;
  const condition = (value) => ({ variableId: variable, op: '≥', value });
  const sprout = monsterRecord(doc, { id: 0, name: 'Sprout', stats: { stage: 0, attribute: 0 }, evoLinks: [linkRecord(1)] });
  sprout.evoLinks[0].conditionSets = [
    { conditions: [condition(1), condition(2), condition(3), { variableId: 'currentBackground', op: '=', value: 0 }] }
  ];
  doc.monster = [
    sprout,
    monsterRecord(doc, { id: 1, name: 'Leafling', stats: { stage: 1, attribute: 1 } }),
    monsterRecord(doc, { id: 2, name: 'Pebble', stats: { stage: 0, attribute: 2 } }),
    monsterRecord(doc, { id: 3, name: 'Quill', stats: { stage: 1, attribute: 3 } })
  ];
  doc.eggs = [
    eggRecord({ id: 0, name: 'Ember', hatchMonsterId: 0, unlockCondition: { type: 'monsterRaised', value: 1 } }),
    eggRecord({ id: 1, name: 'Frost', hatchMonsterId: 2 }),
    eggRecord({ id: 2, name: '' })
  ];
  doc.backgrounds = [{ id: 0, name: 'Sea', mode: 'static', spriteId: null, unlockCondition: null }];
  doc.questStages = [
    { id: 0, backgroundId: null, timeOfDay: null, battles: [{ monsterId: 1, power: 10 }] },
    { id: 1, backgroundId: null, timeOfDay: null, battles: [] }
  ];
}

/** The controls under the first element matching `css`, as assistive tools get them: { role, name }. */
async function controls(app, css) {
  const elements = await app.exec(
    `return [...document.querySelector(arguments[0]).querySelectorAll('button, input, select, textarea, [role=option], [role=switch], [tabindex]:not([tabindex="-1"])')]
       .filter((el) => !el.closest('[aria-hidden=true], [hidden]') && el.getClientRects().length > 0)`,
    css
  );
  return Promise.all(elements.map(async (el) => ({ role: await el.getAriaRole(), name: await el.getAccessibleName() })));
}

/** Names that say nothing of which control it is: each stands for a fault the names once had. */
const generic = new Set(['', 'Close', 'Change', 'Copy', 'Search…', '+ Add', 'Pick…', 'Go to Egg', 'Delete condition', 'Fr']);
/** In a dialog "Close" is the dialog's own close button, which says enough. */
const genericInDialog = new Set([...generic].filter((name) => name !== 'Close'));

/**
 * Asserts that no two controls of the group share a role and a name and that none is generic;
 * answers the names. A row and a card of one record may read alike: their roles tell them apart.
 */
async function siblingNames(app, css, what, forbidden = generic) {
  const found = await controls(app, css);
  const names = found.map((c) => c.name);
  const told = found.map((c) => `${c.role}: ${c.name}`);
  const twice = told.filter((name, i) => told.indexOf(name) !== i);
  assert.deepEqual(twice, [], `${what}: names given twice`);
  assert.deepEqual(names.filter((name) => forbidden.has(name)), [], `${what}: generic names`);
  return names;
}

const includes = (names, wanted) => wanted.filter((name) => !names.includes(name));

const detailShown = (app) => until(app, `return document.querySelector('${shownPanel} .app-detail-head') !== null`, 'the detail editor');

async function openRecord(app, tabName, id) {
  await tab(app, tabName);
  const row = await find(app, `${panel}//*[@role='listbox']//*[@role='option'][@data-record-id='${id}']`, `${tabName} record ${id}`);
  if ((await row.getAttribute('aria-selected')) !== 'true') await clickFree(app, row, `${tabName} record ${id}`);
  await detailShown(app);
}

test('controls side by side have names that tell them apart, and none is generic', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'assistive-names', async () => {
    await openSeededProject(app, 'Named Roster', roster);
    const missing = {};
    const tiles = {};

    await tab(app, 'Monsters');
    tiles.Monsters = await siblingNames(app, `${shownPanel} .app-gallery`, 'monster tiles');
    await openRecord(app, 'Monsters', 0);
    const monster = await siblingNames(app, shownPanel, 'the Monsters tab');
    missing.Monsters = includes(monster, [
      'Search monsters', 'Sort by ID', 'Sort by name', 'Sort by stage', 'Sort by attribute', 'Add monster',
      'Name', 'Stage', 'Pick sprite for Sprite ID', 'Pick attack for Attack ID'
    ]);
    // The list row reads its name and id apart, as the tiles do.
    assert.match(monster.find((name) => name.startsWith('Sprout')), /^Sprout #0 .*Attribute: Free$/);

    await tab(app, 'Eggs');
    tiles.Eggs = await siblingNames(app, `${shownPanel} .app-gallery`, 'egg tiles');
    await openRecord(app, 'Eggs', 0);
    missing.Eggs = includes(await siblingNames(app, shownPanel, 'the Eggs tab'), [
      'Search eggs', 'Add egg', 'Pick sprite for Egg Sprite (sequence of 3)', 'Pick monster for Unlock Condition', 'Pick monster for Hatches Into'
    ]);
    await click(app, `${panel}//button[@aria-label='Pick monster for Hatches Into']`, 'the hatch Pick…');
    missing.picker = includes(await siblingNames(app, '[role=dialog]', 'the monster picker', genericInDialog), ['Search monsters']);
    await press(app, Key.ESCAPE);
    await until(app, `return !document.querySelector('[role=dialog]')`, 'the picker closed');

    await openRecord(app, 'Backgrounds', 0);
    missing.Backgrounds = includes(await siblingNames(app, shownPanel, 'the Backgrounds tab'), ['Search backgrounds', 'Add background']);

    await tab(app, 'Quest');
    tiles.Quest = await siblingNames(app, `${shownPanel} .stage-rows`, 'stage rows');
    await openRecord(app, 'Quest', 0);
    missing.Quest = includes(await siblingNames(app, shownPanel, 'the Quest tab'), ['Add stage', 'Add battle', '+ Add battle', 'Battle 1: Leafling, Power: 10']);
    // The battle's row in the list reads as its card.
    missing.battles = includes(await siblingNames(app, `${shownPanel} .battle-pane`, 'the battle list'), ['Battle 1: Leafling, Power: 10']);

    await tab(app, 'Evolutions');
    await graphReady(app);
    missing.Evolutions = includes(await siblingNames(app, shownPanel, 'the Evolutions tab'), ['Search egg members', 'Go to Egg Ember #0']);
    await click(app, `${panel}//*[@role='listbox'][@aria-label='Evolution tree members']//*[@role='option'][@data-monster-id='0']`, 'member Sprout');
    await find(app, `${panel}//*[contains(@class,'links-panel')]`, 'the links panel');
    const links = await siblingNames(app, `${shownPanel} .links-panel`, 'the links panel');
    missing.links = includes(links, ['Close the evolutions of Sprout', 'Set default evolution']);
    await click(app, `${panel}//*[@role='listbox'][@aria-label='Evolutions']//*[@role='option']`, 'the link to Leafling');
    await click(app, `${panel}//*[@role='listbox'][@aria-label='Condition sets']//*[@role='option']`, 'condition set 1');
    await find(app, `${panel}//*[contains(@class,'conditions-editor')]`, 'the conditions editor');
    const rows = [];
    for (const index of [0, 1, 2]) rows.push(...(await siblingNames(app, `${shownPanel} [data-condition-index="${index}"]`, `condition ${index + 1}`)));
    const deletes = rows.filter((name) => name.startsWith('Delete'));
    // The background condition's button says what it picks; the editor's back button where it goes.
    missing.conditions = includes(
      [
        ...(await siblingNames(app, `${shownPanel} .conditions-editor .evo-panel-head`, 'the conditions editor\'s head')),
        ...(await siblingNames(app, `${shownPanel} [data-condition-index="3"]`, 'condition 4'))
      ],
      ['Back to graph', 'Background: Sea (#0)']
    );
    await app.exec(`const s = document.querySelector('#evo-egg-select'); s.value = 'all'; s.dispatchEvent(new Event('change', { bubbles: true }));`);
    await graphReady(app);
    const eggButtons = (await siblingNames(app, shownPanel, 'the Evolutions tab with all eggs')).filter((name) => name.startsWith('Go to Egg'));

    const author = await (async () => {
      await click(app, `//button[contains(@class,'menu-trigger')][${hasText('App')}]`, 'menu App');
      await click(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText('Author Settings…')}]]`, 'Author Settings…');
      await find(app, `//*[@role='dialog']`, 'Author Settings');
      return siblingNames(app, '[role=dialog]', 'Author Settings', genericInDialog);
    })();
    missing.author = includes(author, ['Copy Author ID']);

    assert.deepEqual(tiles, {
      Monsters: ['Sprout #0', 'Leafling #1', 'Pebble #2', 'Quill #3'],
      Eggs: ['Ember #0 Unlocked by raising Leafling', 'Frost #1', 'Untitled #2'],
      Quest: ['Stage 1, 1 battle', 'Stage 2, 0 battles']
    });
    assert.deepEqual(deletes, ['Delete condition 1', 'Delete condition 2', 'Delete condition 3']);
    assert.deepEqual(eggButtons, ['Go to Egg Ember #0', 'Go to Egg Frost #1', 'Go to Egg Untitled #2']);
    assert.deepEqual(missing, {
      Monsters: [],
      Eggs: [],
      picker: [],
      Backgrounds: [],
      Quest: [],
      battles: [],
      Evolutions: [],
      links: [],
      conditions: [],
      author: []
    });
  });
});

/** From now on the page keeps every text the notifications region adds, as a listener hears it. */
async function listen(app) {
  await app.exec(`
    window.heard = [];
    const region = document.querySelector('[role=status][aria-label=Notifications]');
    new MutationObserver((records) => {
      const added = records.flatMap((r) => [...r.addedNodes]);
      for (const node of added) {
        const copy = node.cloneNode(true);
        // A toast's close button is named apart from its message.
        copy.querySelectorAll?.('button').forEach((b) => b.remove());
        if (copy.textContent.trim() !== '') window.heard.push(copy.textContent.trim());
      }
      // A text changed in place is heard too, unless its node came in with this change.
      for (const r of records) {
        if (r.type === 'characterData' && !added.some((node) => node.contains(r.target))) window.heard.push(r.target.textContent.trim());
      }
    }).observe(region, { childList: true, subtree: true, characterData: true });`);
}

const heardText = (app, text) => until(app, `return window.heard.includes(arguments[0])`, `"${text}" heard`, text);

test('the notifications region says each status change once: a search, an add, a move, a paste, a selection, a save', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'assistive-heard', async () => {
    await openSeededProject(app, 'Heard Roster', roster);
    await listen(app);

    // Every prefix of "qu" finds Quill alone: however the keys fall, one count is said.
    await tab(app, 'Monsters');
    await (await find(app, `${panel}//input[@type='search']`, 'the search')).click();
    await app.driver.actions().sendKeys('qu').perform();
    await heardText(app, 'Showing 1 of 4');
    await click(app, `${panel}//button[${hasText('+ Add')}]`, '+ Add');
    await heardText(app, 'Monster #4 added.');
    const added = await find(app, `${panel}//*[@role='listbox'][@aria-label='Monsters']//*[@role='option'][@data-record-id='4']`, 'the new monster');
    // A click on the selected row would clear the selection that Alt+Up moves.
    if ((await added.getAttribute('aria-selected')) !== 'true') await clickFree(app, added, 'the new monster');
    else await app.exec('arguments[0].closest("[role=listbox]").focus()', added);
    await press(app, Key.ALT, Key.ARROW_UP);
    await heardText(app, 'New Monster moved to #3.');

    await tab(app, 'Quest');
    await click(app, `${panel}//*[@role='listbox'][@aria-label='Quest stages']//*[@role='option'][@data-record-id='0']`, 'stage 1');
    const battles = `//aside[contains(@class,'battle-pane')]`;
    assert.deepEqual(await contextMenuRows(app, `${battles}//*[@role='option'][@data-record-id='0']`), ['Copy battle', 'Delete']);
    await chooseRow(app, 'Copy battle');
    await waitFor(async () => (await app.invoke('plugin:clipboard-manager|read_text')).value?.startsWith('NMBR1:'), 'the clip copied');
    assert.deepEqual(await contextMenuRows(app, battles, 'bottom'), ['Add battle', 'Paste battle']);
    await chooseRow(app, 'Paste battle');
    await heardText(app, 'Battle 2 pasted into Stage 1.');

    await tab(app, 'Sprites');
    const cell = (id) => `//section[contains(@class,'sprites-tab')]//button[contains(@class,'sprite-cell')][@data-tip-id='${id}']`;
    await click(app, cell(0), 'sprite 0');
    await app.driver.actions().keyDown(Key.SHIFT).click(await find(app, cell(2), 'sprite 2')).keyUp(Key.SHIFT).perform();
    await heardText(app, '3 selected');

    await press(app, Key.CONTROL, 's');
    await heardText(app, 'Project saved.');

    assert.deepEqual(await app.exec('return window.heard'), [
      'Showing 1 of 4',
      'Monster #4 added.',
      'New Monster moved to #3.',
      'Battle 2 pasted into Stage 1.',
      '3 selected',
      'Project saved.'
    ]);
  });
});
