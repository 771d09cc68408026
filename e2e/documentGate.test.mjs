// Project files are untrusted: anyone can seal one. A file that breaks the roster's rules must
// either open whole, its ids mended, or be refused leaving the open project exactly as it was,
// and the egg import must read the same file through the same gate and leave saving working.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';
import { startApp } from './harness.mjs';
import { By, Key, answer, choose, click, dialogText, dialogXpath, field, find, hasText, menu, noDialog, panel, press, selectRow, tab, until, waitFor, waitTitle, withEvidence } from './page.mjs';
import { createBlankProject, eggRecord, linkRecord, monsterRecord, openProjectFile, writeSeededProject } from './seededProject.mjs';

const titleField = `//input[@id=//label[${hasText('Title')}]/@for]`;

function roster(doc, names, eggs) {
  doc.monster = names.map((name, id) => monsterRecord(doc, { id, name }));
  doc.monster[0].evoLinks = [linkRecord(1)];
  doc.eggs = eggs;
}

test('a crafted project file with eggs that repeat an id, opened and imported in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'document-gate', async () => {
    const blank = await createBlankProject(app);
    const edited = await writeSeededProject(app, blank, 'Edited Roster', (doc) =>
      roster(doc, ['Pip', 'Pyre'], [eggRecord({ id: 0, name: 'Nest', hatchMonsterId: 0 })])
    );
    const crafted = await writeSeededProject(app, blank, 'Crafted Roster', (doc) =>
      roster(doc, ['Pip', 'Pyre'], [
        eggRecord({ id: 0, name: 'Alpha', hatchMonsterId: 0 }),
        eggRecord({ id: 0, name: 'Beta', hatchMonsterId: 1 })
      ])
    );
    const broken = await writeSeededProject(app, blank, 'Broken Roster', (doc) => {
      doc.eggs = Array.from({ length: 17 }, (_, id) => eggRecord({ id, name: `Egg ${id}` }));
    });

    await openProjectFile(app, edited, 'Edited Roster');
    // An edit that is not saved: a refused open must keep it.
    assert.deepEqual(await app.invoke('plugin:clipboard-manager|write_text', { text: ' draft' }), { ok: true, value: null });
    await (await find(app, titleField, 'the title field')).click();
    await press(app, Key.END);
    await press(app, Key.CONTROL, 'v');
    await waitTitle(app, '*Edited Roster draft - Nimbrel App');

    // The guard asks first; the edit is kept in the page whatever the open then does.
    await app.answerDialogs([broken]);
    await menu(app, 'File', 'Open Project…');
    await answer(app, 'Unsaved changes', "Don't Save");
    assert.match(await dialogText(app, 'Action failed'), /Could not open "Broken Roster"\. That file is not a valid Nimbrel project\./);
    await answer(app, 'Action failed', 'OK');
    await noDialog(app);
    await waitTitle(app, '*Edited Roster draft - Nimbrel App');
    assert.equal(await app.exec('return arguments[0].value', await find(app, titleField)), 'Edited Roster draft');

    // The crafted file opens whole: the eggs take the ids of their places, and every part of the
    // page shows the new project.
    await app.answerDialogs([crafted]);
    await menu(app, 'File', 'Open Project…');
    await answer(app, 'Unsaved changes', "Don't Save");
    await waitTitle(app, 'Crafted Roster - Nimbrel App');
    await noDialog(app);
    await tab(app, 'Eggs');
    await until(
      app,
      `const panel = document.querySelector('[role=tabpanel]:not([hidden])');
       return panel && panel.innerText.includes('Alpha') && panel.innerText.includes('Beta')`,
      'both eggs listed'
    );
    const status = await app.exec(`return document.querySelector('.status-bar').innerText.replace(/\\s+/g, ' ')`);
    assert.match(status, /Crafted Roster .*2 eggs 2 monsters/);

    // The same file as the import's source: both eggs offered, one imported, then saved.
    await app.answerDialogs([crafted]);
    await menu(app, 'File', 'Import from .nmbr file…');
    const picker = await dialogText(app, 'Import Eggs');
    assert.match(picker, /Alpha #0 · 2 monsters/);
    assert.match(picker, /Beta #1 · 1 monsters/);
    await click(app, `${dialogXpath('Import Eggs')}//*[@role='option'][.//*[${hasText('Beta')}]]`, 'egg Beta');
    await answer(app, 'Import Eggs', 'Import');
    await dialogText(app, 'Name match');
    await answer(app, 'Name match', 'Reuse existing');
    assert.match(await dialogText(app, 'Import complete'), /Imported 1 egg, 1 monster \(1 reused\)\./);
    await answer(app, 'Import complete', 'OK');
    await noDialog(app);
    await waitTitle(app, '*Crafted Roster - Nimbrel App');

    await press(app, Key.CONTROL, 's');
    await waitTitle(app, 'Crafted Roster - Nimbrel App');
    const saved = await waitFor(async () => {
      const read = await app.invoke('load_project', { path: crafted });
      return read.ok ? JSON.parse(read.value) : null;
    }, 'the saved file');
    assert.deepEqual(
      saved.eggs.map((egg) => [egg.id, egg.name]),
      [
        [0, 'Alpha'],
        [1, 'Beta'],
        [2, 'Beta (new)']
      ]
    );
  });
});

// An unknown key nested far deeper than the store copies, written where the monster's `mood` stands.
const nestedMood = (text) => text.replace('"mood":0', '"mood":' + '{"k":'.repeat(100_000) + '0' + '}'.repeat(100_000));

for (const [what, refusedFile, finish] of [
  [
    'a file that breaks the roster rules',
    (doc) => roster(doc, ['Crafted'], Array.from({ length: 17 }, (_, id) => eggRecord({ id, name: `Egg ${id}` })))
  ],
  [
    'a file nested 100,000 deep',
    (doc) => {
      roster(doc, ['Crafted', 'Deep'], []);
      doc.monster[1].mood = 0;
    },
    nestedMood
  ]
]) {
  test(`${what}, refused, keeps the open project whole, and Ctrl+S writes it to its own file`, async (t) => {
    const app = await startApp();
    t.after(() => app.stop());
    await withEvidence(app, 'refused-open-save', async () => {
      const blank = await createBlankProject(app);
      const kept = await writeSeededProject(app, blank, 'Kept Roster', (doc) => roster(doc, ['Pip', 'Pyre'], []));
      const refused = await writeSeededProject(app, blank, 'Refused Roster', refusedFile, finish);
      const refusedBytes = await readFile(refused);

      await openProjectFile(app, kept, 'Kept Roster');
      await (await find(app, titleField, 'the title field')).sendKeys(Key.END, ' draft');
      await waitTitle(app, '*Kept Roster draft - Nimbrel App');

      await app.answerDialogs([refused]);
      await menu(app, 'File', 'Open Project…');
      await answer(app, 'Unsaved changes', "Don't Save");
      assert.match(await dialogText(app, 'Action failed'), /Could not open "Refused Roster"\./);
      await answer(app, 'Action failed', 'OK');
      await noDialog(app);
      await waitTitle(app, '*Kept Roster draft - Nimbrel App');
      const status = await app.exec(`return document.querySelector('.status-bar').innerText.replace(/\\s+/g, ' ')`);
      assert.match(status, /Kept Roster draft .*0 eggs 2 monsters/);

      await press(app, Key.CONTROL, 's');
      await waitTitle(app, 'Kept Roster draft - Nimbrel App');
      const read = await app.invoke('load_project', { path: kept });
      assert.ok(read.ok, read.error);
      const saved = JSON.parse(read.value);
      assert.equal(saved.meta.rosterTitle, 'Kept Roster draft');
      assert.deepEqual(saved.monster.map((monster) => monster.name), ['Pip', 'Pyre']);
      assert.deepEqual(await readFile(refused), refusedBytes);
    });
  });
}

test('files that once hung the page or made its saves unopenable, opened in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'document-gate-ranges', async () => {
    const blank = await createBlankProject(app);
    const careMistakes = (doc) => doc.conditionVariables.find((variable) => variable.id === 'careMistakes');
    const linked = (doc, value) => {
      roster(doc, ['Pip', 'Pyre'], []);
      doc.monster[0].evoLinks[0].conditionSets = [{ conditions: [{ variableId: 'careMistakes', op: '=', value }] }];
    };
    // A sprite stat where adding one changes nothing, in a catalog without a sprite stat.
    const farSprite = await writeSeededProject(app, blank, 'Far Sprite', (doc) => {
      roster(doc, ['Pip', 'Pyre'], []);
      doc.statCatalog = doc.statCatalog.filter((def) => def.key !== 'spriteId');
      doc.monster[1].stats.spriteId = 1e300;
    });
    // A condition bounded by a member every object inherits.
    const inheritedBound = await writeSeededProject(app, blank, 'Inherited Bound', (doc) => {
      linked(doc, 2);
      careMistakes(doc).max = { stat: 'constructor' };
    });
    // A stat of the catalog named like such a member, which no monster holds.
    const oddStat = await writeSeededProject(app, blank, 'Odd Stat', (doc) => {
      linked(doc, 3);
      doc.statCatalog.push({ key: 'toString', name: 'Odd Stat', kind: 'number', order: 20, min: 0, max: 9, default: 0 });
      careMistakes(doc).max = { stat: 'toString' };
      doc.monster[1].stats.toString = 5;
    });

    await openProjectFile(app, oddStat, 'Odd Stat');
    for (const [path, name] of [
      [farSprite, 'Far Sprite'],
      [inheritedBound, 'Inherited Bound']
    ]) {
      await app.answerDialogs([path]);
      await menu(app, 'File', 'Open Project…');
      assert.match(await dialogText(app, 'Action failed'), new RegExp(`Could not open "${name}"\\. That file is not a valid Nimbrel project\\.`));
      await answer(app, 'Action failed', 'OK');
      await noDialog(app);
      await waitTitle(app, 'Odd Stat - Nimbrel App');
    }

    // The page answers: Pip's odd stat shows as empty, not as the member it would inherit, and
    // Pyre's, which it holds, takes a new value.
    const oddField = async () => {
      const label = await find(app, `${panel}//label[${hasText('Odd Stat')}]`, 'the field "Odd Stat"');
      return app.driver.findElement(By.id(await label.getAttribute('for')));
    };
    const pick = (id, name) => click(app, `${panel}//*[@role='listbox'][@aria-label='Monsters']//*[@role='option'][@data-record-id='${id}']`, name);
    const shown = async () => app.exec('return arguments[0].value', await oddField());
    await tab(app, 'Monsters');
    await pick(0, 'Pip');
    await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) .app-detail-title')?.textContent === 'Pip'`, 'Pip shown');
    assert.equal(await shown(), '');
    await pick(1, 'Pyre');
    await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) .app-detail-title')?.textContent === 'Pyre'`, 'Pyre shown');
    const input = await oddField();
    await input.click();
    await app.exec('arguments[0].select()', input);
    await input.sendKeys('4', Key.TAB);
    await waitTitle(app, '*Odd Stat - Nimbrel App');

    // Save writes the document shown, and the saved file opens again as it was saved.
    await press(app, Key.CONTROL, 's');
    await waitTitle(app, 'Odd Stat - Nimbrel App');
    const read = await app.invoke('load_project', { path: oddStat });
    assert.ok(read.ok, read.error);
    const saved = JSON.parse(read.value);
    assert.deepEqual([Object.hasOwn(saved.monster[0].stats, 'toString'), saved.monster[1].stats.toString], [false, 4]);
    assert.deepEqual(saved.monster[0].evoLinks[0].conditionSets[0].conditions, [{ variableId: 'careMistakes', op: '=', value: 3 }]);
    await app.answerDialogs([oddStat]);
    await menu(app, 'File', 'Open Project…');
    await until(app, `return document.querySelector('.editor-page:not([aria-busy=true])') !== null`, 'the reopened project');
    await noDialog(app);
    await waitTitle(app, 'Odd Stat - Nimbrel App');
    await tab(app, 'Monsters');
    await pick(1, 'Pyre');
    await until(app, `return document.querySelector('[role=tabpanel]:not([hidden]) .app-detail-title')?.textContent === 'Pyre'`, 'Pyre shown again');
    assert.equal(await shown(), '4');
  });
});

test('an unlock on the first quest stage, chosen in a roster without stages, saves and reopens as chosen', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'quest-beaten-unlock', async () => {
    const path = await createBlankProject(app);
    const tabs = [
      ['Eggs', 'Eggs'],
      ['Backgrounds', 'Backgrounds']
    ];
    const unlockShown = async () => {
      const type = await app.exec('return arguments[0].selectedOptions[0].text', await field(app, 'Unlock Condition'));
      return type === 'Quest stage beaten' ? [type, await app.exec('return arguments[0].value', await field(app, 'Quest stage'))] : [type];
    };
    for (const [name, list] of tabs) {
      await tab(app, name);
      await click(app, `${panel}//button[${hasText('+ Add')}]`, 'button "+ Add"');
      await selectRow(app, list, 0);
      await choose(app, 'Unlock Condition', 'Quest stage beaten');
      assert.deepEqual(await unlockShown(), ['Quest stage beaten', '1']);
    }
    await waitTitle(app, '*Untitled Roster - Nimbrel App');
    await press(app, Key.CONTROL, 's');
    await waitTitle(app, 'Untitled Roster - Nimbrel App');

    await app.answerDialogs([path]);
    await menu(app, 'File', 'Open Project…');
    await until(app, `return document.querySelector('.editor-page:not([aria-busy=true])') !== null`, 'the reopened project');
    await noDialog(app);
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    for (const [name, list] of tabs) {
      await tab(app, name);
      await selectRow(app, list, 0);
      assert.deepEqual(await unlockShown(), ['Quest stage beaten', '1'], name);
    }
    // Nothing changed on the way in, so the next save writes what the user chose.
    await press(app, Key.CONTROL, 's');
    await waitTitle(app, 'Untitled Roster - Nimbrel App');
    const read = await app.invoke('load_project', { path });
    assert.ok(read.ok, read.error);
    const saved = JSON.parse(read.value);
    assert.deepEqual(
      [...saved.eggs, ...saved.backgrounds].map((record) => record.unlockCondition),
      [
        { type: 'questBeaten', value: 1 },
        { type: 'questBeaten', value: 1 }
      ]
    );
  });
});
