// Clips and the egg import in the real program, between two project files that the program
// wrote: a condition set and a quest battle copied in one project and pasted in the other, with
// the reference question answered both ways; a clip with invalid fields; clips sealed outside the
// program, with this build's key and with another's; and two eggs whose trees share a subtree
// imported with their sprites, undone and redone in one step, saved, and read back after a restart.
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { startApp } from './harness.mjs';
import { pngBytes } from './images.mjs';
import { buildSettings, sealClipWith } from './outsideClip.mjs';
import { Key, answer, chooseRow, click, clickFree, closeMenu, contextMenuRows, dialogText, dialogXpath, find, graphReady, hasText, menu, noDialog, press, shot, tab, until, waitFor, withEvidence } from './page.mjs';
import { createBlankProject, eggRecord, linkRecord, monsterRecord, openProjectFile, writeSeededProject } from './seededProject.mjs';

const SOURCE = 'Sunward Roster';
const TARGET = 'Tidewater Roster';
const panel = `//*[@role='tabpanel' and not(@hidden)]`;

async function clipboardClip(app) {
  return waitFor(async () => {
    const r = await app.invoke('plugin:clipboard-manager|read_text');
    return r.ok && r.value.startsWith('NMBR1:') ? r.value : null;
  }, 'a clip on the clipboard');
}

async function setClipboard(app, text) {
  const r = await app.invoke('plugin:clipboard-manager|write_text', { text });
  assert.ok(r.ok, r.error);
}

/** File ▸ Save, waited for until the file on disk is the new one and the page is idle again. */
async function save(app, path) {
  const before = (await stat(path)).mtimeMs;
  await menu(app, 'File', 'Save');
  await waitFor(async () => {
    const r = await app.invoke('plugin:window|title');
    const idle = await app.exec(`return document.querySelector('.editor-page[aria-busy=true]') === null`);
    return r.ok && !r.value.startsWith('*') && idle && (await stat(path)).mtimeMs !== before;
  }, 'the project saved');
}

async function loadProject(app, path) {
  const r = await app.invoke('load_project', { path });
  assert.ok(r.ok, r.error);
  return JSON.parse(r.value);
}

const listNames = (app, list) =>
  app.exec(
    `return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) [role=listbox][aria-label="' + arguments[0] + '"] [role=option] .app-record-name')].map((n) => n.textContent.trim())`,
    list
  );

async function workspace(app) {
  const root = join(app.appCache, 'sprite-workspace');
  for (const name of await readdir(root)) {
    if ((await stat(join(root, name))).isDirectory()) return join(root, name);
  }
  throw new Error('no sprite working folder');
}

/** Sprite ids 613 onwards in the source: five monster runs of 15 (Shade has none), then two egg runs of 3. */
const firstSprite = 613;
const sourceRuns = { Emberling: 613, Cinderpaw: 628, Ashwing: 643, Frostkit: 658, Glacieron: 673, Aurorath: 688 };
const eggRuns = { Ember: 703, Frost: 706 };
const lastSprite = 708;

/** A sprite whose pixels tell its id apart from every other. */
const spritePng = (id) => pngBytes(16, 16, (x, y) => [id & 0xff, id >> 8, (x * 16 + y) & 0xff, 255]);

const background = (id, name) => ({ id, name, mode: 'static', spriteId: null, unlockCondition: null });

/**
 * Egg "Ember" hatches Emberling (→ Cinderpaw, → Ashwing), egg "Frost" hatches Frostkit
 * (→ Cinderpaw); both share Cinderpaw → Glacieron → Shade (enemy-only) → Aurorath. Background
 * #0 is "Sea"; Emberling's link to Cinderpaw has one set with a background condition on it.
 * Stage 1's battle is against Cinderpaw (#1).
 */
function sourceRoster(doc) {
  const names = ['Emberling', 'Cinderpaw', 'Ashwing', 'Frostkit', 'Glacieron', 'Shade', 'Aurorath'];
  const links = { 0: [1, 2], 1: [4], 3: [1], 4: [5], 5: [6] };
  doc.monster = names.map((name, id) =>
    monsterRecord(doc, {
      id,
      name,
      enemyOnly: name === 'Shade',
      stats: { spriteId: sourceRuns[name] ?? null },
      evoLinks: (links[id] ?? []).map(linkRecord)
    })
  );
  doc.monster[0].evoLinks[0].conditionSets = [
    { conditions: [{ variableId: 'careMistakes', op: '≤', value: 3 }, { variableId: 'currentBackground', op: '=', value: 0 }] }
  ];
  doc.eggs = [
    eggRecord({ id: 0, name: 'Ember', hatchMonsterId: 0, baseSpriteId: eggRuns.Ember }),
    eggRecord({ id: 1, name: 'Frost', hatchMonsterId: 3, baseSpriteId: eggRuns.Frost })
  ];
  doc.backgrounds = [background(0, 'Sea')];
  doc.questStages = [{ id: 0, backgroundId: null, timeOfDay: null, battles: [{ monsterId: 1, power: 40 }] }];
}

/** Cinderpaw is #0 here and #1 is Ashwing; "Sea" is background #1; Rockling → Cinderpaw has no set yet. */
function targetRoster(doc) {
  doc.monster = ['Cinderpaw', 'Ashwing', 'Rockling'].map((name, id) =>
    monsterRecord(doc, { id, name, evoLinks: name === 'Rockling' ? [linkRecord(0)] : [] })
  );
  doc.eggs = [eggRecord({ id: 0, name: 'Stone', hatchMonsterId: 2 })];
  doc.backgrounds = [background(0, 'Sky'), background(1, 'Sea')];
  doc.questStages = [{ id: 0, backgroundId: null, timeOfDay: null, battles: [] }];
}

async function writeProjects(app) {
  const blank = await createBlankProject(app);
  const target = await writeSeededProject(app, blank, TARGET, targetRoster);
  const folder = join(app.xdg.root, 'source-sprites');
  await mkdir(folder, { recursive: true });
  for (let id = firstSprite; id <= lastSprite; id++) await writeFile(join(folder, `${id}.png`), spritePng(id));
  const imported = await app.invoke('import_sprite_folder', { srcDir: folder });
  assert.ok(imported.ok, imported.error);
  const source = await writeSeededProject(app, blank, SOURCE, sourceRoster);
  return { source, target };
}

/** On the Evolutions tab: drills into the monster and selects its first link, whose sets then show. */
async function openSetsOf(app, monsterId) {
  await tab(app, 'Evolutions');
  await graphReady(app);
  await click(app, `//*[contains(@class,'vexi-node')][@data-monster-id='${monsterId}']//span[contains(@class,'node-name')]`, `node ${monsterId}`);
  await click(app, `//*[contains(@class,'links-panel')]//*[@role='option'][@data-link-index='0']`, 'the first link');
  await find(app, `//*[contains(@class,'sets-panel')]`, 'the sets panel');
}

const setLines = (app) =>
  app.exec(`return [...document.querySelectorAll('.sets-panel [data-set-index] .evo-row-line')].map((e) => e.textContent.trim())`);

/** The source's sprites as the program stored them (it re-encodes what it imports), by id. */
async function storedSprites(app) {
  const folder = await workspace(app);
  const sprites = new Map();
  for (let id = firstSprite; id <= lastSprite; id++) sprites.set(id, await readFile(join(folder, `${id}.png`)));
  assert.notDeepEqual(sprites.get(firstSprite), sprites.get(firstSprite + 1));
  return sprites;
}

async function conditionSetRoad(app, paths) {
  await openProjectFile(app, paths.source, SOURCE);
  paths.sourceSprites = await storedSprites(app);
  await openSetsOf(app, 0);
  await setClipboard(app, '');
  assert.deepEqual(await contextMenuRows(app, `//*[@data-set-index='0']`), ['Copy condition set', 'Delete']);
  await chooseRow(app, 'Copy condition set');
  await clipboardClip(app);

  await openProjectFile(app, paths.target, TARGET);
  await openSetsOf(app, 2);
  assert.deepEqual(await setLines(app), []);
  // Anywhere in the panel but a set row: paste as a new set.
  assert.deepEqual(await contextMenuRows(app, `//*[contains(@class,'sets-panel')]`, 'bottom'), ['Paste condition set']);
  await chooseRow(app, 'Paste condition set');
  assert.equal(
    await dialogText(app, 'Reference conflict'),
    "Reference conflict Resolve a reference in the pasted data that doesn't match this project. The copied data references Sea — copied as #0. Here that points to Sky (#0), but a matching entry exists at Sea (#1). Which should the paste use? Use matched Keep original Cancel"
  );
  await shot(app, 'clips-reference-conflict');
  await answer(app, 'Reference conflict', 'Use matched');
  await noDialog(app);
  await until(app, `return document.querySelector('.sets-panel [data-set-index="0"]')?.classList.contains('selected')`, 'the pasted set selected');
  assert.deepEqual(await setLines(app), ['2 conditions']);

  // A clip sealed by this program whose operator no build writes: asked about before pasting.
  const sealed = await app.invoke('seal_clip', {
    plaintext: JSON.stringify({
      app: 'nimbrel-app',
      kind: 'conditionSet',
      payload: { conditions: [{ variableId: 'careMistakes', op: '!=', value: 2, kind: 'number' }] }
    })
  });
  assert.ok(sealed.ok, sealed.error);
  await setClipboard(app, sealed.value);
  assert.deepEqual(await contextMenuRows(app, `//*[@data-set-index='0']`), ['Copy condition set', 'Paste condition set', 'Delete']);
  await chooseRow(app, 'Paste condition set');
  assert.equal(
    await dialogText(app, 'Invalid paste data'),
    'Invalid paste data Some of the pasted data was invalid and will be reset to defaults. Some of the pasted data was invalid and will be reset to defaults. Paste anyway? Paste anyway Cancel'
  );
  await shot(app, 'clips-invalid-paste');
  await answer(app, 'Invalid paste data', 'Paste anyway');
  await until(app, `return document.querySelector('.sets-panel [data-set-index="0"] .evo-row-line')?.textContent === '3 conditions'`, 'the set grown by one');
  await save(app, paths.target);
}

const battlePane = `//aside[contains(@class,'battle-pane')]`;

async function questStage(app) {
  await tab(app, 'Quest');
  const row = await find(app, `${panel}//*[@role='listbox'][@aria-label='Quest stages']//*[@role='option'][@data-record-id='0']`, 'stage 0');
  if ((await row.getAttribute('aria-selected')) !== 'true') await clickFree(app, row, 'stage 0');
  await find(app, battlePane, 'the battle pane');
}

async function battleRoad(app, paths) {
  await openProjectFile(app, paths.source, SOURCE);
  await questStage(app);
  await setClipboard(app, '');
  assert.deepEqual(await contextMenuRows(app, `${battlePane}//*[@role='option'][@data-record-id='0']`), ['Copy battle', 'Delete']);
  await chooseRow(app, 'Copy battle');
  await clipboardClip(app);

  await openProjectFile(app, paths.target, TARGET);
  await questStage(app);
  // Copied as #1 "Cinderpaw"; here #1 is Ashwing and Cinderpaw is #0: asked each time.
  for (const choice of ['Use matched', 'Keep original']) {
    assert.deepEqual(await contextMenuRows(app, battlePane, 'bottom'), ['Add battle', 'Paste battle']);
    await chooseRow(app, 'Paste battle');
    assert.match(
      await dialogText(app, 'Reference conflict'),
      /references Cinderpaw — copied as #1\. Here that points to Ashwing \(#1\), but a matching entry exists at Cinderpaw \(#0\)\./
    );
    await answer(app, 'Reference conflict', choice);
    await noDialog(app);
  }
  await until(app, `return document.querySelectorAll('.battle-pane [role=option]').length === 2`, 'two pasted battles');
  // A stage's own menu pastes the battle into that stage.
  const stageRow = `${panel}//*[@role='listbox'][@aria-label='Quest stages']//*[@role='option'][@data-record-id='0']`;
  assert.deepEqual(await contextMenuRows(app, stageRow), ['Copy stage', 'Paste battle', 'Delete']);
  await chooseRow(app, 'Paste battle');
  await answer(app, 'Reference conflict', 'Use matched');
  await noDialog(app);
  await until(app, `return document.querySelectorAll('.battle-pane [role=option]').length === 3`, 'the battle pasted from the stage menu');

  // Clips sealed outside the program: with this build's key material it opens like its own...
  const envelope = { app: 'nimbrel-app', kind: 'questBattle', payload: { monsterId: 2, monsterName: 'Rockling', power: 7 } };
  await setClipboard(app, sealClipWith(buildSettings.sealKeyMaterialHex, envelope));
  assert.deepEqual(await contextMenuRows(app, battlePane, 'bottom'), ['Add battle', 'Paste battle']);
  await closeMenu(app);
  // ...with another build's it does not open: no paste row, and nothing is said.
  const otherMaterial = 'f'.repeat(64);
  const foreign = sealClipWith(otherMaterial, envelope);
  assert.deepEqual(await app.invoke('open_clip', { blob: foreign }), { ok: false, error: '' });
  await setClipboard(app, foreign);
  assert.deepEqual(await contextMenuRows(app, battlePane, 'bottom'), ['Add battle']);
  await closeMenu(app);
  await setClipboard(app, 'NMBR1:not-a-clip');
  assert.deepEqual(await contextMenuRows(app, battlePane, 'bottom'), ['Add battle']);
  await closeMenu(app);
  assert.equal(await app.exec(`return document.querySelectorAll('[role=dialog]').length`), 0);
  await save(app, paths.target);
}

const expectedNames = ['Cinderpaw', 'Ashwing', 'Rockling', 'Emberling', 'Ashwing (new)', 'Glacieron', 'Aurorath', 'Frostkit'];

async function eggImportRoad(app, paths) {
  await tab(app, 'Monsters');
  await app.answerDialogs([paths.source]);
  await menu(app, 'File', 'Import from .nmbr file…');
  const picker = await dialogText(app, 'Import Eggs');
  assert.match(picker, /None selected/);
  assert.match(picker, /Ember #0 · 5 monsters/);
  assert.match(picker, /Frost #1 · 4 monsters/);
  for (const egg of ['Ember', 'Frost']) {
    await click(app, `${dialogXpath('Import Eggs')}//*[@role='option'][.//*[${hasText(egg)}]]`, `egg ${egg}`);
  }
  await until(app, `return document.querySelector('.import-count')?.textContent === '2 selected'`, 'two eggs ticked');
  await shot(app, 'import-picker');
  await answer(app, 'Import Eggs', 'Import');

  assert.equal(
    await dialogText(app, 'Name match'),
    'Name match Decide how to handle an imported item whose name matches something already in this project. Match 1 of 3 The imported monster Cinderpaw matches Cinderpaw (#0) already in this project. Reuse the existing monster, or create a new one? Apply to all remaining matches in this import Reuse existing Create new Cancel'
  );
  await shot(app, 'import-name-match');
  await answer(app, 'Name match', 'Reuse existing');
  await until(app, `return document.body.innerText.includes('Match 2 of 3')`, 'the second match');
  assert.match(await dialogText(app, 'Name match'), /The imported monster Ashwing matches Ashwing \(#1\)/);
  await answer(app, 'Name match', 'Create new');
  await until(app, `return document.body.innerText.includes('Match 3 of 3')`, 'the third match');
  assert.match(
    await dialogText(app, 'Name match'),
    /An imported evolution condition uses the background Sea, which matches Sea \(#1\) here\. .* Use matched Drop condition Cancel$/
  );
  await answer(app, 'Name match', 'Use matched');

  assert.equal(
    await dialogText(app, 'Import complete'),
    'Import complete A summary of what was imported and any adjustments made. Imported 2 eggs, 6 monsters (1 reused). Renamed on import: Ashwing → Ashwing (new). Check these before patching: Shade Not imported. Enemy-only monsters cannot take part in an evolution tree. OK'
  );
  await shot(app, 'import-summary');
  await answer(app, 'Import complete', 'OK');
  await noDialog(app);

  const names = () => listNames(app, 'Monsters');
  await until(app, `return document.querySelectorAll('[role=tabpanel]:not([hidden]) [aria-label=Monsters] [role=option]').length === 8`, 'the imported monsters');
  assert.deepEqual(await names(), expectedNames);
  // One undo takes the whole import back; redo brings it again.
  await tab(app, 'Overview');
  await press(app, Key.CONTROL, 'z');
  await tab(app, 'Monsters');
  await waitFor(async () => (await names()).length === 3, 'the import undone');
  assert.deepEqual(await names(), ['Cinderpaw', 'Ashwing', 'Rockling']);
  await tab(app, 'Overview');
  await press(app, Key.CONTROL, 'y');
  await tab(app, 'Monsters');
  await waitFor(async () => (await names()).length === 8, 'the import redone');
  await save(app, paths.target);
}

/** After a restart: the saved project holds everything pasted and imported, sprites included. */
async function readBack(app, paths) {
  await app.restart();
  await openProjectFile(app, paths.target, TARGET);
  const doc = await loadProject(app, paths.target);
  const byName = Object.fromEntries(doc.monster.map((m) => [m.name, m]));
  assert.deepEqual(doc.monster.map((m) => m.name), expectedNames);

  assert.deepEqual(byName.Rockling.evoLinks[0].conditionSets, [
    {
      conditions: [
        { variableId: 'careMistakes', op: '≤', value: 3 },
        { variableId: 'currentBackground', op: '=', value: 1 },
        { variableId: 'careMistakes', op: '=', value: 2 }
      ]
    }
  ]);
  assert.deepEqual(doc.questStages[0].battles, [
    { monsterId: 0, power: 40 },
    { monsterId: 1, power: 40 },
    { monsterId: 0, power: 40 }
  ]);

  const targets = (name) => byName[name].evoLinks.map((link) => doc.monster[link.targetId].name);
  assert.deepEqual(targets('Emberling'), ['Cinderpaw', 'Ashwing (new)']);
  assert.deepEqual(targets('Frostkit'), ['Cinderpaw']);
  // The reused Cinderpaw gained the imported link; Shade stayed behind, and so did its link.
  assert.deepEqual(targets('Cinderpaw'), ['Glacieron']);
  assert.deepEqual(targets('Glacieron'), []);
  // The condition set came along, its background the "Sea" of this project.
  assert.deepEqual(byName.Emberling.evoLinks[0].conditionSets, [
    { conditions: [{ variableId: 'careMistakes', op: '≤', value: 3 }, { variableId: 'currentBackground', op: '=', value: 1 }] }
  ]);
  assert.deepEqual(doc.eggs.map((e) => [e.name, e.hatchMonsterId === null ? null : doc.monster[e.hatchMonsterId].name]), [
    ['Stone', 'Rockling'],
    ['Ember', 'Emberling'],
    ['Frost', 'Frostkit']
  ]);

  // Sprites: each created monster's and egg's run now continues the pool, byte for byte the source's.
  const folder = await workspace(app);
  const runs = [
    ...['Emberling', 'Ashwing (new)', 'Glacieron', 'Aurorath', 'Frostkit'].map((name) => [
      byName[name].stats.spriteId,
      sourceRuns[name.replace(' (new)', '')],
      15
    ]),
    ...doc.eggs.slice(1).map((egg) => [egg.baseSpriteId, eggRuns[egg.name], 3])
  ];
  assert.deepEqual(
    runs.map(([dest]) => dest),
    [613, 628, 643, 658, 673, 688, 691]
  );
  assert.equal(byName.Cinderpaw.stats.spriteId, null, 'a reused monster keeps its own sprites');
  for (const [dest, src, length] of runs) {
    for (let i = 0; i < length; i++) {
      assert.deepEqual(await readFile(join(folder, `${dest + i}.png`)), paths.sourceSprites.get(src + i), `sprite #${dest + i}`);
    }
  }
  await tab(app, 'Eggs');
  await until(app, `return [...document.querySelectorAll('[role=tabpanel]:not([hidden]) img')].some((i) => i.src.includes('/688.png') && i.complete && i.naturalWidth === 16)`, 'the imported egg sprite drawn');
  await shot(app, 'import-eggs-tab');
}

test('clips and the egg import between two project files in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'clips', async () => {
    const paths = await writeProjects(app);
    await conditionSetRoad(app, paths);
    await battleRoad(app, paths);
    await eggImportRoad(app, paths);
    await readBack(app, paths);
  });
});

test('the egg picker at the egg cap, with the longest names', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  const longName = (i) => `${String(i).padStart(2, '0')} Egg of the Long Northern Reaches`.slice(0, 32);
  try {
    const blank = await createBlankProject(app);
    const source = await writeSeededProject(app, blank, SOURCE, (doc) => {
      doc.monster = [monsterRecord(doc, { id: 0, name: 'Emberling' })];
      doc.eggs = Array.from({ length: 16 }, (_, id) => eggRecord({ id, name: longName(id), hatchMonsterId: id % 2 === 0 ? 0 : null }));
    });
    const target = await writeSeededProject(app, blank, TARGET, (doc) => {
      doc.eggs = Array.from({ length: 14 }, (_, id) => eggRecord({ id, name: `Nest ${id}` }));
    });
    await openProjectFile(app, target, TARGET);
    await app.answerDialogs([source]);
    await menu(app, 'File', 'Import from .nmbr file…');
    assert.match(await dialogText(app, 'Import Eggs'), /^Import Eggs None selected ✕ Choose which eggs .* You can import up to 2 more eggs\. /);
    for (const id of [3, 0]) await click(app, `${dialogXpath('Import Eggs')}//*[@role='option'][.//*[${hasText(longName(id))}]]`, `egg ${id}`);
    await until(app, `return document.querySelector('.import-count')?.textContent === '2 selected'`, 'two eggs ticked');
    const locked = await app.exec(
      `return [...document.querySelectorAll('[role=dialog] [role=option]')].filter((row) => row.getAttribute('aria-disabled') === 'true')
         .map((row) => [row.title, getComputedStyle(row).opacity])`
    );
    assert.equal(locked.length, 14);
    assert.deepEqual(new Set(locked.map(([title, opacity]) => `${title} ${opacity}`)), new Set(['Egg cap (16) reached. 0.45']));
    await shot(app, 'import-picker-cap');
    await answer(app, 'Import Eggs', 'Cancel');
    await noDialog(app);
  } catch (error) {
    await shot(app, 'clips-cap-failure').catch(() => {});
    throw error;
  }
});
