// The Evolutions tab in the real program: a roster with two eggs whose trees share a subtree,
// written as a real project file by the program and opened through the File menu. Selecting an
// egg, drilling into a monster, adding a link and a default evolution by picking nodes on the
// graph, condition sets and conditions, deleting a link, undo and redo of every step, and the
// all-eggs view, whose routes are checked to stay orthogonal and clear of every node box.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { startApp } from './harness.mjs';
import { bigTreeColumns, eggRecord, linkRecord, monsterRecord, openSeededProject, stagedTree } from './seededProject.mjs';
import { By, Key, find, graphReady, hasText, press, shots, tab, until, withEvidence } from './page.mjs';

const button = (app, text) => find(app, `//button[${hasText(text)}]`, `button "${text}"`);

async function shot(app, name) {
  await mkdir(shots, { recursive: true });
  await app.exec('return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(null))))');
  await app.screenshot(join(shots, `${name}.png`));
}

/**
 * Monsters 0–6: egg "Ember" hatches 0 (0 → 1, 0 → 2), egg "Frost" hatches 3 (3 → 1); both trees
 * share 1 → 4 → 5. Monster 6 is enemy-only.
 */
function seedRoster(doc) {
  const names = ['Emberling', 'Cinderpaw', 'Ashwing', 'Frostkit', 'Glacieron', 'Aurorath', 'Shade'];
  const colors = ['#e07a5f', '#f2cc8f', '#81b29a', '#3d85c6', '#9b5de5', '#52b788', '#888888'];
  const stages = [0, 1, 1, 0, 2, 3, 0];
  const links = { 0: [1, 2], 1: [4], 3: [1], 4: [5] };
  doc.monster = names.map((name, id) =>
    monsterRecord(doc, { id, name, color: colors[id], enemyOnly: id === 6, stats: { stage: stages[id] }, evoLinks: (links[id] ?? []).map(linkRecord) })
  );
  doc.eggs = [eggRecord({ id: 0, name: 'Ember', hatchMonsterId: 0 }), eggRecord({ id: 1, name: 'Frost', hatchMonsterId: 3 })];
}

async function waitLinks(app, links, defaultTarget, what) {
  return until(
    app,
    `const panel = document.querySelector('.links-panel');
     if (!panel) return false;
     const names = [...panel.querySelectorAll('[aria-label=Evolutions] .evo-row-name')].map((e) => e.textContent.trim());
     const fallback = panel.querySelector('.evo-default .evo-row-name')?.textContent.trim();
     return JSON.stringify(names) === arguments[0] && fallback === arguments[1];`,
    what,
    JSON.stringify(links),
    defaultTarget
  );
}

/**
 * The drilled monster's links ("name:sets"), its default, and the sets of the Ashwing link, read
 * with that link selected so its sets panel shows their conditions. After the edits below, from
 * the last one back to the seeded roster.
 */
const states = [
  'Ashwing:1 set | default Glacieron | Condition Set 1:2 conditions',
  'Glacieron:no conditions, Ashwing:1 set | default Glacieron | Condition Set 1:2 conditions',
  'Glacieron:no conditions, Ashwing:1 set | default No Evolution | Condition Set 1:2 conditions',
  'Glacieron:no conditions, Ashwing:1 set | default No Evolution | Condition Set 1:1 condition',
  'Glacieron:no conditions, Ashwing:1 set | default No Evolution | Condition Set 1:empty',
  'Glacieron:no conditions, Ashwing:no conditions | default No Evolution | ',
  'Glacieron:no conditions | default No Evolution | '
];


const stateScript = `const panel = document.querySelector('.links-panel');
  if (!panel) return null;
  const links = [...panel.querySelectorAll('[aria-label=Evolutions] [data-link-index]')].map((row) =>
    row.querySelector('.evo-row-name').textContent.trim() + ':' + row.querySelector('.evo-row-line').textContent.split('· ').at(-1).trim());
  const fallback = panel.querySelector('.evo-default .evo-row-name')?.textContent.trim();
  const sets = [...document.querySelectorAll('.sets-panel [data-set-index]')].map((row) =>
    row.querySelector('.evo-row-name').textContent.trim() + ':' + row.querySelector('.evo-row-line').textContent.trim());
  return links.join(', ') + ' | default ' + fallback + ' | ' + sets.join(', ');`;

async function waitState(app, expected, what) {
  const ashwing = `//*[@aria-label='Evolutions']//*[@role='option'][@data-link-index][.//*[${hasText('Ashwing')}]]`;
  const rows = await app.driver.findElements(By.xpath(ashwing));
  if (rows.length > 0 && !(await rows[0].getAttribute('class')).includes('selected')) await rows[0].click();
  return until(app, `return (() => { ${stateScript} })() === arguments[0]`, `${what}: ${expected}`, expected);
}

const node = (app, monsterId) => find(app, `//*[contains(@class,'vexi-node')][@data-monster-id='${monsterId}']//span[contains(@class,'node-name')]`, `node of monster ${monsterId}`);

const viewportTransform = (app) => app.exec(`return document.querySelector('.svelte-flow__viewport')?.style.transform`);

/**
 * Every edge route in flow coordinates, with every node box: segments must be horizontal or
 * vertical (the view measures the handles through the zoom, so their ends may be off by a trace) and no segment may pass through the inside of a box (the route ends sit 5 px inside
 * their own boxes, under the border, so the boxes are taken 6 px smaller).
 */
async function routeFaults(app) {
  return app.exec(`
    const boxes = [...document.querySelectorAll('.evolution-graph .svelte-flow__node')].map((n) => {
      const m = new DOMMatrix(getComputedStyle(n).transform);
      const x = m.m41, y = m.m42;
      return { id: n.dataset.id, x0: x + 6, y0: y + 6, x1: x + n.offsetWidth - 6, y1: y + n.offsetHeight - 6 };
    });
    const faults = [];
    for (const path of document.querySelectorAll('.evolution-graph .evo-edge path.edge-stroke, .evolution-graph .hatch-edge path.edge-stroke')) {
      const points = path.getAttribute('d').split(' ').map((p) => p.slice(1).split(',').map(Number));
      for (let i = 1; i < points.length; i++) {
        const [a, b] = [points[i - 1], points[i]];
        if (Math.abs(a[0] - b[0]) > 0.01 && Math.abs(a[1] - b[1]) > 0.01) faults.push('slanted ' + path.getAttribute('d'));
        const [x0, x1] = [Math.min(a[0], b[0]), Math.max(a[0], b[0])];
        const [y0, y1] = [Math.min(a[1], b[1]), Math.max(a[1], b[1])];
        for (const box of boxes) {
          if (x1 > box.x0 && x0 < box.x1 && y1 > box.y0 && y0 < box.y1) faults.push('through ' + box.id + ': ' + path.getAttribute('d'));
        }
      }
    }
    return faults;`);
}

async function evolutionsRoad(app) {
  await openSeededProject(app, 'Two Eggs', seedRoster);

  await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab')).click();
  // The first egg is shown at once, with its members in the sidebar.
  await until(app, `return document.querySelector('#evo-egg-select')?.selectedOptions[0]?.textContent === '#0 Ember'`, 'egg 0 chosen');
  await graphReady(app);
  const members = await app.exec(`return [...document.querySelectorAll('[aria-label="Evolution tree members"] .member-name')].map((e) => e.textContent)`);
  assert.deepEqual(members, ['Emberling', 'Cinderpaw', 'Ashwing', 'Glacieron', 'Aurorath']);

  // Select the other egg and back: each shows its own tree.
  await (await find(app, `//select[@id='evo-egg-select']/option[${hasText('#1 Frost')}]`)).click();
  await until(app, `return document.querySelector('.vexi-node[data-monster-id="3"]') && !document.querySelector('.vexi-node[data-monster-id="0"]')`, 'the Frost tree');
  await (await find(app, `//select[@id='evo-egg-select']/option[${hasText('#0 Ember')}]`)).click();
  await until(app, `return document.querySelector('.vexi-node[data-monster-id="0"]') && !document.querySelector('.vexi-node[data-monster-id="3"]')`, 'the Ember tree');
  await graphReady(app);

  // Pressing on a node's name and dragging does not pan the view.
  const before = await viewportTransform(app);
  const name = await node(app, 2);
  await app.driver.actions().move({ origin: name }).press().move({ origin: name, x: 25, y: 12 }).release().perform();
  assert.equal(await viewportTransform(app), before, 'a press on a node name must not pan');
  // The press and release on the node also make a click, which may have drilled into it.
  if (await app.exec(`return document.querySelector('.links-panel') !== null`)) {
    await (await find(app, `//*[contains(@class,'links-panel')]//button[@title='Close']`)).click();
    await until(app, `return document.querySelector('.links-panel') === null`, 'drill-down ended');
  }

  // Drill into Cinderpaw (monster 1) from the keyboard: Enter on its focused node.
  await app.exec(`document.querySelector('.svelte-flow__node[data-id="d:1"]').focus()`);
  await press(app, Key.ENTER);
  await waitLinks(app, ['Glacieron'], 'No Evolution', 'the links of Cinderpaw');
  await shot(app, 'evolutions-single-egg');

  // A click on an edge selects its link and keeps the drill-down.
  // That edge is one straight run, so the middle of its box lies on its stroke.
  const edgePoint = await app.exec(`
    const hit = [...document.querySelectorAll('.evo-edge .edge-hit')].find((p) => p.getAttribute('aria-label')?.includes('Aurorath'));
    const r = hit.getBoundingClientRect();
    return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
  await app.driver.actions().move({ x: edgePoint[0], y: edgePoint[1] }).click().perform();
  await until(app, `return document.querySelector('.links-panel .evo-panel-title')?.textContent === 'Glacieron'`, 'the edge click drilled into its source');
  await (await node(app, 1)).click();
  await waitLinks(app, ['Glacieron'], 'No Evolution', 'back on Cinderpaw');

  // 1. Add a link by picking Ashwing on the graph; an enemy-free tree, Glacieron is already linked.
  await (await button(app, '+ Add evolution')).click();
  await (await find(app, `//*[@role='dialog'][.//*[${hasText('Add evolution target')}]]//button[${hasText('Choose from graph')}]`, 'the add picker')).click();
  await find(app, `//*[@role='status'][contains(., 'Click a graph node to set the evolution target for')]`, 'the pick banner');
  assert.ok(await app.exec(`return document.querySelector('.vexi-node[data-monster-id="4"]').classList.contains('pick-disabled')`));
  await (await node(app, 2)).click();
  await waitLinks(app, ['Glacieron', 'Ashwing'], 'No Evolution', 'the picked link');

  // 2–4. A condition set and two conditions on the new link.
  await (await find(app, `//*[@aria-label='Evolutions']//*[@role='option'][@data-link-index='1']`)).click();
  await (await button(app, '+ Add condition set')).click();
  await find(app, `//*[contains(@class,'conditions-editor')]`, 'the conditions editor');
  await (await button(app, '+ Add condition')).click();
  await (await button(app, '+ Add condition')).click();
  await until(app, `return document.querySelectorAll('.condition-row').length === 2`, 'two conditions');
  await until(app, `return document.querySelector('[data-set-index="0"] .evo-row-line')?.textContent === '2 conditions'`, 'the set counting them');
  await shot(app, 'evolutions-conditions');
  await (await button(app, '← Back')).click();
  await graphReady(app);

  // 5. The default evolution, picked on the graph.
  await (await button(app, 'Set…')).click();
  await (await find(app, `//*[@role='dialog'][.//*[${hasText('Set default evolution')}]]//button[${hasText('Choose from graph')}]`, 'the default picker')).click();
  await find(app, `//*[@role='status'][contains(., 'default evolution')]`, 'the default pick banner');
  await (await node(app, 4)).click();
  await waitLinks(app, ['Glacieron', 'Ashwing'], 'Glacieron', 'the default evolution');

  // 6. Delete link 0 from its row's menu.
  await app.exec(`const row = document.querySelector('.links-panel [data-link-index="0"]');
    const r = row.getBoundingClientRect();
    row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: r.left + 20, clientY: r.top + 10 }));`);
  await (await find(app, `//*[@role='menu']//button[${hasText('Delete')}] | //button[@role='menuitem'][${hasText('Delete')}]`, 'the Delete row')).click();
  await waitLinks(app, ['Ashwing'], 'Glacieron', 'the link deleted');
  // Glacieron is still reached through the default evolution, so it stays in the tree.
  await app.exec('document.activeElement?.blur()');
  await waitState(app, states[0], 'the final state');

  // Undo all six steps, then redo them; the keys pressed on the way warn of nothing.
  await app.exec(`window.keyWarnings = [];
    const warn = console.warn;
    console.warn = (...args) => { window.keyWarnings.push(args.join(' ')); warn(...args); };`);
  for (let step = 1; step < states.length; step++) {
    await press(app, Key.CONTROL, 'z');
    await waitState(app, states[step], `undo ${step}`);
  }
  for (let step = states.length - 2; step >= 0; step--) {
    await press(app, Key.CONTROL, 'y');
    await waitState(app, states[step], `redo to ${step}`);
  }
  assert.deepEqual(await app.exec('return window.keyWarnings'), []);

  const single = await routeFaults(app);
  assert.deepEqual(single, []);

  // All eggs: the shared subtree stands in both trees.
  await (await find(app, `//select[@id='evo-egg-select']/option[${hasText('All eggs')}]`)).click();
  await until(app, `return document.querySelectorAll('.vexi-node[data-monster-id="1"]').length === 2`, 'Cinderpaw in both trees');
  await graphReady(app);
  const groups = await app.exec(`return [...document.querySelectorAll('.evo-group-head')].map((e) => e.textContent)`);
  assert.deepEqual(groups, ['#0 Ember', '#1 Frost']);
  assert.deepEqual(await routeFaults(app), []);
  await shot(app, 'evolutions-all-eggs');

  // From the monster detail: Ashwing's evolutions dialog, and on to the tab. Ashwing now stands in
  // both trees, so the tab shows all eggs, drilled into it.
  await (await find(app, `//*[@role='tab'][${hasText('Monsters')}]`, 'the Monsters tab')).click();
  await (await find(app, `//*[@role='tabpanel' and not(@hidden)]//*[@role='option'][@data-record-id='2']`, 'the Ashwing row')).click();
  await (await find(app, `//*[@role='tabpanel' and not(@hidden)]//button[${hasText('Evolutions')}]`, 'the detail\'s Evolutions button')).click();
  const dialog = `//*[@role='dialog'][.//*[${hasText('Evolutions — Ashwing')}]]`;
  await find(app, dialog, 'the evolutions dialog');
  const tiles = await app.exec(
    `return [...document.querySelectorAll('.evo-modal-column')].map((c) => [...c.querySelectorAll('.evo-tile-name')].map((t) => t.textContent))`
  );
  assert.deepEqual(tiles, [['Emberling', 'Cinderpaw'], []]);
  await (await find(app, `${dialog}//button[${hasText('Go to Evolutions…')}]`)).click();
  await until(app, `return document.querySelector('[role=tab][aria-selected=true]')?.textContent === 'Evolutions'`, 'the Evolutions tab');
  await until(app, `return document.querySelector('.links-panel .evo-panel-title')?.textContent === 'Ashwing'`, 'drilled into Ashwing');
  assert.equal(await app.exec(`return document.querySelector('#evo-egg-select').value`), 'all');
  assert.equal(await app.exec(`return document.querySelectorAll('.vexi-node.highlighted[data-monster-id="2"]').length`), 2);
}

test('the Evolutions tab edits a shared tree in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  try {
    await evolutionsRoad(app);
  } catch (error) {
    await shot(app, 'evolutions-failure').catch(() => {});
    const text = await app.exec('return document.body.innerText').catch(() => '');
    error.message += `\n--- page text ---\n${text}\n--- program output ---\n${await app.log()}`;
    throw error;
  }
});

/** True when every word of the text inside the element sits on one line. */
const wordsWhole = (selector) => `
  const el = document.querySelector(${JSON.stringify(selector)});
  const text = el.firstChild;
  const range = document.createRange();
  let at = 0;
  for (const word of text.textContent.split(/[\\s\\u3000]+/)) {
    const start = text.textContent.indexOf(word, at);
    at = start + word.length;
    if (!word) continue;
    range.setStart(text, start);
    range.setEnd(text, at);
    // Glyphs of another font may stand a little higher; a second line starts below the first.
    const [first, ...rest] = [...range.getClientRects()].filter((r) => r.width > 0);
    if (rest.some((r) => r.top >= first.bottom - 1)) return false;
  }
  return true;`;

/** The number of lines the element's text takes. */
const lineCount = (selector) => `
  const range = document.createRange();
  range.selectNodeContents(document.querySelector(${JSON.stringify(selector)}));
  return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;`;

/** "Zoom to" from the node's menu, until the view shows the node at zoom 1. */
async function zoomToNode(app, id) {
  await app.exec(
    `const n = document.querySelector('.svelte-flow__node[data-id="' + arguments[0] + '"]');
     const r = n.getBoundingClientRect();
     n.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: r.left + 20, clientY: r.top + 20 }));`,
    id
  );
  await (await find(app, `//button[@role='menuitem'][${hasText('Zoom to')}]`, 'Zoom to')).click();
  await until(
    app,
    `const r = document.querySelector('.svelte-flow__node[data-id="' + arguments[0] + '"]').getBoundingClientRect();
     return document.querySelector('.evolution-graph').dataset.fitting === 'false' && Math.abs(r.width - 120) < 0.5;`,
    `the view zoomed to ${id}`,
    id
  );
}

async function namedGraph(app) {
  await openSeededProject(app, 'Named Graph', (doc) => {
    seedRoster(doc);
    doc.monster[4].name = 'Grandmaster Thunderclaw Wyvern';
    doc.monster[5].name = 'ＦＲＯＳＴ　ＷＹＲＭ　ＫＩＮＧ';
    // Too long for its box even at the smallest size and broken inside words.
    doc.monster[2].name = 'Ｗ'.repeat(32);
    // A default evolution puts its thumbnail and dot beside the "Default evolution" label.
    doc.monster[1].defaultEvolutionId = 4;
  });
  await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab')).click();
  await graphReady(app);

  // Assistive tools read the author's words: a node by its monster, an edge by its two ends.
  const nodeWrapper = (id) => app.driver.findElement(By.css(`.svelte-flow__node[data-id="${id}"]`));
  const cinderpaw = await nodeWrapper('d:1');
  assert.equal(await cinderpaw.getAccessibleName(), 'Cinderpaw #1');
  assert.equal(await cinderpaw.getAriaRole(), 'treeitem');
  assert.equal(await cinderpaw.getAttribute('aria-selected'), 'false');
  const edge = await app.driver.findElement(By.css('.graph-edge[data-id="evo:1:0"]'));
  assert.equal(await edge.getAccessibleName(), 'Cinderpaw to Grandmaster Thunderclaw Wyvern');

  // Long names fit their box, clear of the corner button, broken between words only.
  for (const id of [4, 5]) {
    const selector = `.vexi-node[data-monster-id="${id}"] .node-name`;
    const fit = await app.exec(
      `const name = document.querySelector(arguments[0]);
       const range = document.createRange();
       range.selectNodeContents(name);
       const text = range.getBoundingClientRect();
       const button = name.parentElement.querySelector('.node-go').getBoundingClientRect();
       return { cut: name.scrollHeight > name.clientHeight || name.scrollWidth > name.clientWidth,
                underButton: text.right > button.left && text.top < button.bottom };`,
      selector
    );
    assert.deepEqual(fit, { cut: false, underButton: false }, `the name of monster ${id}`);
    assert.ok(await app.exec(wordsWhole(selector)), `the name of monster ${id} breaks between words`);
  }
  // A name that no size fits is cut at the foot of its box, not drawn over the sprite: nothing of
  // it stands at the spot of its last line below the box.
  const overflowing = await app.exec(
    `const name = document.querySelector('.vexi-node[data-monster-id="2"] .node-name');
     const box = name.getBoundingClientRect();
     const range = document.createRange();
     range.selectNodeContents(name);
     const last = [...range.getClientRects()].at(-1);
     const spot = document.elementsFromPoint(last.left + last.width / 2, (box.bottom + last.bottom) / 2);
     return { overflows: last.bottom > box.bottom + 1, spotIsName: spot.includes(name) };`
  );
  assert.deepEqual(overflowing, { overflows: true, spotIsName: false }, 'the name no size fits');
  await zoomToNode(app, 'd:4');
  await shot(app, 'evolutions-long-names');

  // The minimap stays on through another egg and the conditions editor.
  await (await button(app, '⊞ Minimap')).click();
  await until(app, `return document.querySelector('.evolution-graph .svelte-flow__minimap') !== null`, 'the minimap');
  await (await find(app, `//select[@id='evo-egg-select']/option[${hasText('#1 Frost')}]`)).click();
  await until(app, `return document.querySelector('.vexi-node[data-monster-id="3"]') !== null`, 'the Frost tree');
  await graphReady(app);
  assert.ok(await app.exec(`return document.querySelector('.evolution-graph .svelte-flow__minimap') !== null`), 'the minimap after another egg');
  await (await node(app, 1)).click();
  await until(
    app,
    `const line = document.querySelector('.links-panel .evo-default .evo-row-line');
     const range = document.createRange();
     range.selectNodeContents(line);
     const text = range.getBoundingClientRect();
     return (() => { ${lineCount('.links-panel .evo-default .evo-row-line')} })() === 1 &&
       text.right <= line.closest('.evo-default').querySelector('.app-button').getBoundingClientRect().left;`,
    '"Default evolution" on one line, clear of its button'
  );
  // Drilled into, the node is selected: a state, its name stays.
  assert.equal(await (await nodeWrapper('d:1')).getAccessibleName(), 'Cinderpaw #1');
  assert.equal(await (await nodeWrapper('d:1')).getAttribute('aria-selected'), 'true');
  await shot(app, 'evolutions-links-panel');
  await (await find(app, `//*[@aria-label='Evolutions']//*[@role='option'][@data-link-index='0']`)).click();
  await (await button(app, '+ Add condition set')).click();
  await find(app, `//*[contains(@class,'conditions-editor')]`, 'the conditions editor');
  await (await button(app, '← Back')).click();
  await graphReady(app);
  assert.ok(await app.exec(`return document.querySelector('.evolution-graph .svelte-flow__minimap') !== null`), 'the minimap back from the conditions');

  // With the links and sets panels floating over the graph, fitting keeps every node clear of them.
  const panelsRight = await app.exec(`return document.querySelector('.sets-column').getBoundingClientRect().right`);
  await (await app.driver.findElement(By.css('.svelte-flow__controls-fitview'))).click();
  await until(
    app,
    `const nodes = [...document.querySelectorAll('.evolution-graph .svelte-flow__node')];
     return nodes.every((n) => n.getBoundingClientRect().left >= arguments[0]);`,
    'the fitted graph clear of the panels',
    panelsRight
  );
  // And so does zooming to one node.
  await zoomToNode(app, 'd:3');
  const left = await app.exec(`return document.querySelector('.svelte-flow__node[data-id="d:3"]').getBoundingClientRect().left`);
  assert.ok(left >= panelsRight, `the node zoomed to stands beside the panels (${left} against ${panelsRight})`);

  // The pick banner's button keeps to one line.
  await (await button(app, '+ Add evolution')).click();
  await (await find(app, `//*[@role='dialog'][.//*[${hasText('Add evolution target')}]]//button[${hasText('Choose from graph')}]`, 'the add picker')).click();
  await find(app, `//*[@role='status']`, 'the pick banner');
  assert.equal(await app.exec(lineCount('.pick-banner .pick-cancel')), 1, '"Cancel (Esc)" on one line');
  await shot(app, 'evolutions-pick-banner');
  await press(app, Key.ESCAPE);

  // Shown anew, the tab starts without the minimap.
  await (await find(app, `//*[@role='tab'][${hasText('Overview')}]`, 'the Overview tab')).click();
  await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab')).click();
  await graphReady(app);
  assert.ok(await app.exec(`return document.querySelector('.evolution-graph .svelte-flow__minimap') === null`), 'no minimap when the tab is shown anew');
}

test('the Evolutions graph names its parts, fits its names and keeps its minimap in the real program', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());
  try {
    await namedGraph(app);
  } catch (error) {
    await shot(app, 'evolutions-named-failure').catch(() => {});
    error.message += `\n--- program output ---\n${await app.log()}`;
    throw error;
  }
});

/**
 * Runs `steps` in the real program on the seeded roster (or the one `seed` makes), its Evolutions
 * graph drawn and fitted.
 */
async function onRosterGraph(t, title, evidence, steps, seed = seedRoster) {
  const app = await startApp();
  t.after(() => app.stop());
  await withEvidence(app, evidence, async () => {
    await openSeededProject(app, title, seed);
    await tab(app, 'Evolutions');
    await graphReady(app);
    await steps(app);
  });
}

test('a drag of the Evolutions graph by the pointer turns the cursor of the pane alone, not of what the graph draws', (t) =>
  onRosterGraph(t, 'Drag Roster', 'evolutions-drag-cursor', async (app) => {
    // The pointer goes to an empty spot of the pane, where a press pans the view.
    const [x, y] = await app.exec(
      `const pane = document.querySelector('.evolution-graph .svelte-flow__pane');
       const r = pane.getBoundingClientRect();
       for (let y = r.top + 20; y < r.bottom - 20; y += 8)
         for (let x = r.left + 20; x < r.right - 80; x += 8) if (document.elementFromPoint(x, y) === pane) return [Math.round(x), Math.round(y)];
       return null;`
    );
    const cursors = `const pane = document.querySelector('.evolution-graph .svelte-flow__pane');
      const viewport = pane.querySelector('.svelte-flow__viewport');
      return { pane: getComputedStyle(pane).cursor, drawn: [viewport, ...viewport.querySelectorAll('*')].map((e) => getComputedStyle(e).cursor) };`;
    await app.driver.actions().move({ x, y }).perform();
    const before = await app.exec(cursors);
    await app.driver.actions().press().move({ x: 40, y: 0, origin: 'pointer', duration: 50 }).perform();
    try {
      await until(app, `return document.querySelector('.evolution-graph .svelte-flow__pane.dragging') !== null`, 'the drag');
      const during = await app.exec(cursors);
      assert.deepEqual([before.pane, during.pane], ['grab', 'grabbing']);
      // A cursor that follows the pane's would restyle every node and edge at each press and release.
      assert.deepEqual(during.drawn, before.drawn);
    } finally {
      await app.driver.actions().release().perform();
    }
  }));

test('a right click on a link or a default evolution of the Evolutions graph opens its menu, whose row removes it', (t) =>
  onRosterGraph(t, 'Edge Menu Roster', 'evolutions-edge-menu', async (app) => {
    const edgeShown = (id) => app.exec(`return document.querySelector('.evolution-graph [data-id="' + arguments[0] + '"]') !== null`, id);
    for (const [id, row, kept] of [
      ['evo:0:1', 'Delete', 'evo:0:0'],
      ['def:1', 'Remove default evolution', 'evo:1:0']
    ]) {
      // A spot of the edge's box where the pointer finds its stroke, not another edge's or a node.
      const point = await app.exec(
        `const hit = document.querySelector('.evolution-graph [data-id="' + arguments[0] + '"] .edge-hit');
         const r = hit.getBoundingClientRect();
         for (let y = Math.ceil(r.top); y < r.bottom; y += 2)
           for (let x = Math.ceil(r.left); x < r.right; x += 2) if (document.elementFromPoint(x, y) === hit) return [x, y];
         return null;`,
        id
      );
      assert.ok(point, `a spot of ${id} lies open to the pointer`);
      await app.driver.actions().move({ x: point[0], y: point[1] }).contextClick().perform();
      const rows = await until(app, `const rows = [...document.querySelectorAll('[role=menu] [role=menuitem]')].map((r) => r.textContent.trim());
        return rows.length > 0 ? rows : null`, `the menu of ${id}`);
      assert.deepEqual(rows, [row], `the menu of ${id}`);
      await (await find(app, `//*[@role='menuitem'][${hasText(row)}]`, row)).click();
      await until(app, `return !document.querySelector('.evolution-graph [data-id="' + arguments[0] + '"]')`, `${id} removed`, id);
      assert.ok(await edgeShown(kept), `${kept} stays`);
    }
  }, (doc) => {
    seedRoster(doc);
    doc.monster[1].defaultEvolutionId = 4;
  }));

test('a link pointed at on the Evolutions graph fades the other links at once, not over the frames of a press or drag that follows', (t) =>
  onRosterGraph(t, 'Fade Roster', 'evolutions-hover-fade', async (app) => {
    // Read in the same task as the hover is drawn: a fade that runs over several frames still
    // shows the strokes at full strength then, each of those frames restyling and painting every
    // edge of the tree again.
    const strokes = await app.exec(
      `const hits = [...document.querySelectorAll('.evolution-graph .edge-hit')];
       const pointed = hits.find((hit) => hit.getAttribute('aria-label')?.startsWith('Emberling'));
       const strokesOf = (hit) => [...hit.parentNode.querySelectorAll('.edge-stroke')];
       const faded = () => hits.every((hit) => hit === pointed || strokesOf(hit).every((s) => s.style.strokeOpacity === '0.1'));
       pointed.dispatchEvent(new PointerEvent('pointerenter', { buttons: 0 }));
       return (async () => {
         while (!faded()) await null;
         const read = (hit) => strokesOf(hit).map((s) => getComputedStyle(s).strokeOpacity);
         return { pointed: read(pointed), others: hits.filter((hit) => hit !== pointed).flatMap(read) };
       })();`
    );
    assert.ok(strokes.others.length > 0);
    assert.deepEqual([...new Set(strokes.others)], ['0.1'], 'the other links fade at once');
    assert.deepEqual([...new Set(strokes.pointed)], ['1'], 'the link pointed at stays whole');
  }));

test('zoomed out until the letters of the Evolutions graph are under a pixel and a half, the nodes leave them unpainted and keep their names', (t) =>
  onRosterGraph(t, 'Zoom Roster', 'evolutions-textless', async (app) => {
    // One wheel step over the pane zooms by 2^(−deltaY × 0.002) about the pointer.
    const zoomTo = (zoom) =>
      app.exec(
        `const pane = document.querySelector('.evolution-graph .svelte-flow__pane');
         const now = new DOMMatrix(getComputedStyle(pane.querySelector('.svelte-flow__viewport')).transform).a;
         const r = pane.getBoundingClientRect();
         pane.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: -Math.log2(arguments[0] / now) / 0.002, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));`,
        zoom
      );
    const drawn = (zoom) =>
      until(
        app,
        `const viewport = document.querySelector('.evolution-graph .svelte-flow__viewport');
         if (Math.abs(new DOMMatrix(getComputedStyle(viewport).transform).a - arguments[0]) > 0.002) return null;
         const texts = [...document.querySelectorAll('.evolution-graph :is(.node-name, .node-stage, .node-go)')];
         return {
           visibility: [...new Set(texts.map((e) => getComputedStyle(e).visibility))],
           names: [...document.querySelectorAll('.evolution-graph [role=treeitem]')].map((e) => e.getAttribute('aria-label'))
         };`,
        `the graph at zoom ${zoom}`,
        zoom
      );
    await zoomTo(1);
    const near = await drawn(1);
    assert.deepEqual(near.visibility, ['visible']);
    // 12 px letters at zoom 0.12 stand 1.44 px tall; the nodes are still 14 px wide.
    await zoomTo(0.12);
    const far = await drawn(0.12);
    assert.deepEqual(far.visibility, ['hidden']);
    assert.deepEqual(far.names, near.names);
    await zoomTo(0.13);
    assert.deepEqual((await drawn(0.13)).visibility, ['visible']);
  }));

/**
 * Egg 0 hatches a small tree; eggs 1–5 all hatch the root of a tree of 440 monsters (the big
 * tree's columns twice as tall), so all eggs together draw five copies of it.
 */
function seedBigTrees(doc) {
  const big = stagedTree(doc, 0, bigTreeColumns.map((size) => size * 2));
  const first = big.monsters.length;
  const small = stagedTree(doc, first, [1, 2, 2]);
  doc.monster = [...big.monsters, ...small.monsters.map((m) => ({ ...m, name: `Small ${m.id}` }))];
  doc.eggs = [eggRecord({ id: 0, name: 'Small', hatchMonsterId: first }), ...[1, 2, 3, 4, 5].map((id) => eggRecord({ id, name: `Big ${id}`, hatchMonsterId: 0 }))];
}

const drawnEggs = `return [...document.querySelectorAll('.evolution-graph .svelte-flow__node[data-id^="egg:"]')].map((n) => n.dataset.id)`;

test('stepping through the eggs with the arrow keys never waits for a large tree, and all eggs of a large roster ask for one egg', (t) =>
  onRosterGraph(t, 'Big Trees', 'evolutions-big-trees', async (app) => {
    await until(app, `${drawnEggs}.join() === 'egg:0'`, 'the small tree');

    // The page notes every egg node the view ever draws, and at each key press the eggs drawn then.
    await app.exec(`window.everDrawn = new Set();
      const note = () => { for (const n of document.querySelectorAll('.svelte-flow__node[data-id^="egg:"]')) window.everDrawn.add(n.dataset.id); };
      note();
      new MutationObserver(note).observe(document.querySelector('.evo-area'), { childList: true, subtree: true });
      window.atKeys = [];
      window.addEventListener('keydown', () => window.atKeys.push((() => { ${drawnEggs} })()), true);`);
    await app.exec(`document.querySelector('#evo-egg-select').focus()`);
    const chosen = (value) => until(app, `return document.querySelector('#evo-egg-select').value === arguments[0]`, `egg ${value} chosen`, value);
    const bigSidebar = `return [...document.querySelectorAll('[aria-label="Evolution tree members"] .member-name')].some((e) => e.textContent === 'Member 0')`;

    // Two steps in a row pass egg 1 on the way to egg 2, whose tree the tab then lays out.
    await app.driver.actions().sendKeys(Key.ARROW_DOWN).sendKeys(Key.ARROW_DOWN).perform();
    await chosen('2');
    await until(app, bigSidebar, 'the tab following egg 2');
    // While that tree is being built the keys still answer: the next step is taken at once.
    await press(app, Key.ARROW_DOWN);
    await chosen('3');
    const atStep = (await app.exec('return window.atKeys')).at(-1);
    assert.deepEqual(atStep, ['egg:0'], 'the step to egg 3 was taken while the view still showed egg 0');

    // The view ends on the last choice; the trees passed on the way were never drawn.
    await until(app, `${drawnEggs}.join() === 'egg:3'`, 'the tree of egg 3');
    await graphReady(app);
    assert.deepEqual(await app.exec('return [...window.everDrawn].sort()'), ['egg:0', 'egg:3']);

    // All eggs: five trees of 440 members are more than the view draws, and the tab says so.
    await press(app, Key.HOME);
    await chosen('all');
    await find(app, `//*[@role='status'][${hasText('This roster is too large to show all eggs at once; choose one egg.')}]`, 'the message');
    assert.deepEqual(await app.exec(drawnEggs), []);
    await press(app, Key.ARROW_DOWN);
    await chosen('0');
    await until(app, `${drawnEggs}.join() === 'egg:0'`, 'the small tree again');
    await graphReady(app);
  }, seedBigTrees));

test('the tree of a chosen egg is handed to the layout before the sidebar lists its members, so both are made at once', (t) =>
  onRosterGraph(t, 'Big Trees', 'evolutions-layout-first', async (app) => {
    await until(app, `${drawnEggs}.join() === 'egg:0'`, 'the small tree');
    // The sidebar's rows at each hand-over to the layout's worker.
    await app.exec(`window.rowsAtLayout = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (...args) {
        window.rowsAtLayout.push(document.querySelectorAll('[aria-label="Evolution tree members"] [role=option]').length);
        return post.apply(this, args);
      };`);
    await (await find(app, `//select[@id='evo-egg-select']/option[@value='2']`, 'egg 2')).click();
    await until(app, `${drawnEggs}.join() === 'egg:2'`, 'the tree of egg 2');
    await graphReady(app);
    const listed = await app.exec(`return document.querySelectorAll('[aria-label="Evolution tree members"] [role=option]').length`);
    assert.ok(listed > 400, `the big tree's ${listed} rows listed`);
    assert.deepEqual(await app.exec('return window.rowsAtLayout'), [5], 'the small tree\'s rows still listed when the big tree went to the layout');
  }, seedBigTrees));
