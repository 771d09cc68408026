// The Evolutions tab on a tree of hundreds of members in the real program: each monster evolves
// into the next three, round the roster, all of one stage, as the realistic roster's trees do. At
// the smallest zoom the tree's edges run tens of thousands of pixels across the graph.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sleep, startApp } from './harness.mjs';
import { bigTreeColumns, eggRecord, linkRecord, monsterRecord, openSeededProject, stagedTree } from './seededProject.mjs';
import { Key, graphReady, tab, until, withEvidence } from './page.mjs';
import { webProcessMemory } from '../bench/common/webProcess.mjs';

const members = 300;

function seedRing(doc) {
  doc.monster = Array.from({ length: members }, (_, id) =>
    monsterRecord(doc, {
      id,
      name: `Member ${id}`,
      color: '#336699',
      evoLinks: [1, 2, 3].map((step) => linkRecord((id + step) % members)),
      defaultEvolutionId: (id + 1) % members
    })
  );
  doc.eggs = [eggRecord({ id: 0, name: 'Ring', hatchMonsterId: 0 })];
}

// The page notes how many sidebar rows each change of the page adds, in window[name].
const watchRowsAdded = (name, root) => `window.${name} = [];
  new MutationObserver((records) => window.${name}.push(records.flatMap((r) => [...r.addedNodes]).reduce((rows, n) => rows + (n.matches?.('[role=option]') ? 1 : (n.querySelectorAll?.('[role=option]').length ?? 0)), 0)))
    .observe(${root}, { childList: true, subtree: true });`;

async function rowsAddedInSteps(app, name, all) {
  const added = (await app.exec(`return window.${name}`)).filter((count) => count > 0);
  assert.ok(added.length > 1 && Math.max(...added) < all, `the rows came in steps of ${added.join(', ')}`);
}

test('a tree of hundreds of members in one stage column is drawn within a bounded memory, its edges in their saturated colours; one egg and all eggs build their rows in steps', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'evolutions-ring-tree', async () => {
    await openSeededProject(app, 'Ring', seedRing);
    const before = await webProcessMemory(app);
    let peak = before;
    const sampler = setInterval(() => webProcessMemory(app).then((bytes) => (peak = Math.max(peak, bytes))), 100);
    const held = `document.querySelectorAll('.evolution-graph .svelte-flow__node').length`;
    await app.exec(watchRowsAdded('treeRowsAdded', 'document.body'));
    try {
      await tab(app, 'Evolutions');
      await until(app, `return ${held} === arguments[0]`, 'the whole tree', members + 1);
      await graphReady(app);
      peak = Math.max(peak, await webProcessMemory(app));
    } finally {
      clearInterval(sampler);
    }
    // Painted as one picture under the graph's zoom, these edges took the web process 1.8 GB more.
    assert.ok(peak - before < 2 ** 30, `the web process grew by ${((peak - before) / 2 ** 20).toFixed(0)} MiB while the tree was shown`);
    // #336699 through CSS saturate(1.2), as the edges were drawn before.
    const strokes = await app.exec(`
      const channels = (stroke) => /color\\(srgb ([\\d.]+) ([\\d.]+) ([\\d.]+)\\)/.exec(stroke).slice(1).map((c) => Math.round(c * 255)).join();
      return [...new Set([...document.querySelectorAll('.evolution-graph .evo-edge .edge-stroke')].map((p) => channels(getComputedStyle(p).stroke)))];`);
    assert.deepEqual(strokes, ['42,103,165']);
    await rowsAddedInSteps(app, 'treeRowsAdded', members);

    // All eggs: the sidebar's rows of the tree come in slices too, never all in one step, and the
    // graph is drawn again.
    await app.exec(`${watchRowsAdded('rowsAdded', `document.querySelector('.evo-sidebar')`)}
      const select = document.querySelector('#evo-egg-select');
      select.value = 'all';
      select.dispatchEvent(new Event('change', { bubbles: true }));`);
    await until(app, `return document.querySelectorAll('.evo-sidebar [role=option]').length === arguments[0]`, 'every row of all eggs', members);
    await until(app, `return ${held} === arguments[0]`, 'the whole tree under all eggs', members + 1);
    await graphReady(app);
    await rowsAddedInSteps(app, 'rowsAdded', members);
  });
});

test('while a tree of nearly nine hundred members is first drawn the page handles key presses as its nodes fill in and as its edges come, and the tree ends drawn and fitted', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, 'evolutions-first-draw', async () => {
    await openSeededProject(app, 'Staged', (doc) => {
      doc.monster = stagedTree(doc, 0, bigTreeColumns.map((size, column) => (column === 0 ? size : size * 4))).monsters;
      doc.eggs = [eggRecord({ id: 0, name: 'Staged', hatchMonsterId: 0 })];
    });
    // The page notes what the view holds whenever a key's handler runs: its nodes, the monster
    // nodes whose names are in, and its edges. A key is pressed again and again from the first
    // nodes on until the tree is drawn and fitted.
    const held = `['.svelte-flow__node', '.vexi-node .node-name', '.graph-edge'].map((part) => document.querySelectorAll('.evolution-graph ' + part).length)`;
    await app.exec(`window.heldAtKey = []; window.addEventListener('keydown', () => window.heldAtKey.push(${held}), true);`);
    await tab(app, 'Evolutions');
    for (;;) {
      const [nodes, fitted] = await app.exec(`return [${held}[0], document.querySelector('.evolution-graph')?.dataset.fitting === 'false']`);
      if (nodes > 0 && fitted) break;
      if (nodes > 0) await app.driver.actions().sendKeys(Key.SHIFT).perform();
      else await sleep(50);
    }
    const [nodes, names, edges] = await app.exec(`return ${held}`);
    const atKeys = await app.exec('return window.heldAtKey');
    const seen = atKeys.map((counts) => counts.join('/')).join(', ') || 'no key pressed';
    assert.ok(
      atKeys.some(([n, m]) => n === nodes && m < names),
      `no key was handled while the nodes stood with some names not yet in: nodes/names/edges at the keys ${seen} of ${nodes}/${names}/${edges}`
    );
    assert.ok(
      atKeys.some(([, , e]) => e > 0 && e < edges),
      `no key was handled while the tree's edges were drawn: nodes/names/edges at the keys ${seen} of ${nodes}/${names}/${edges}`
    );
    await graphReady(app);
  });
});
