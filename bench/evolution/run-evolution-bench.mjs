// Evolutions tab in the real window: a 220-member tree (about 600 edges) against a 10-member tree
// in the same run and the same project, each shown through the page's own controls.
// - show: choosing the egg in the tab's selector until the new view has measured its nodes, fitted
//   the graph and drawn two frames;
// - tab: coming back to the Evolutions tab from the Overview until two frames are drawn;
// - pan and zoom frames at zoom 0.66, 1 and 1.2: one drag step (pan) or one wheel step (zoom) over
//   the pane per animation frame; a frame is the time between two painted frames;
// - a real pointer drag through the driver, its frames measured the same way;
// - "+ Add evolution": from the click until the picker is painted; adding the link: from the
//   picker's Select until the new edge is painted (then undone).
// Goal: the big tree at most 1.5 times its peer. Figures in milliseconds (median and 90th
// percentile of frames), printed only.
// Usage: scripts/build.sh test nimbrel-app && node bench/evolution/run-evolution-bench.mjs [build folder, default build/test]
// NIMBREL_BENCH_SHOTS=folder also keeps a screenshot of each tree at zoom 1.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { Key, find, hasText, press, until } = await import('../../e2e/page.mjs');
const { bigTreeColumns, eggRecord, openSeededProject, stagedTree } = await import('../../e2e/seededProject.mjs');

const ROUNDS = Number(process.env.BENCH_RUNS ?? 3);
const WARMUP = Number(process.env.BENCH_WARMUP ?? 3);
const FRAMES = 30;
const ZOOMS = [0.66, 1, 1.2];
const SHOTS = process.env.NIMBREL_BENCH_SHOTS;

const trees = {};

function seed(doc) {
  trees[0] = stagedTree(doc, 0, bigTreeColumns);
  trees[1] = stagedTree(doc, trees[0].monsters.length, [1, 3, 3, 3]);
  doc.monster = [...trees[0].monsters, ...trees[1].monsters];
  doc.eggs = [
    eggRecord({ id: 0, name: 'Big', hatchMonsterId: 0 }),
    eggRecord({ id: 1, name: 'Small', hatchMonsterId: trees[0].monsters.length })
  ];
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p90 = (values) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * 0.9))];

/** In the page: frame helpers, and waiting until the view has settled. */
const helpers = `
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const frames = () => frame().then(frame);
  const pane = () => document.querySelector('.evolution-graph .svelte-flow__pane');
  const zoomNow = () => new DOMMatrix(getComputedStyle(document.querySelector('.svelte-flow__viewport')).transform).a;
  const drawn = () => {
    const nodes = document.querySelectorAll('.evolution-graph .svelte-flow__node');
    const fitted = document.querySelector('.evolution-graph')?.dataset.fitting === 'false';
    return fitted && nodes.length > 0 && [...nodes].every((n) => n.style.visibility !== 'hidden');
  };
  const waitDrawn = async () => {
    for (;;) {
      await frames();
      if (drawn()) return;
    }
  };
  const wheel = (deltaY) => {
    const r = pane().getBoundingClientRect();
    pane().dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));
  };
  /** Runs one step per frame and gives the time between painted frames. */
  const perFrame = async (count, step) => {
    const times = [];
    let last = await frame();
    for (let i = 0; i < count; i++) {
      step(i);
      const now = await frame();
      times.push(now - last);
      last = now;
    }
    return times;
  };`;

async function inPage(app, body, ...args) {
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; ${helpers} (async () => { ${body} })().then(done, (e) => done({ error: String(e) }));`,
    ...args
  );
  if (result?.error) throw new Error(result.error);
  return result;
}

async function showEgg(app, egg) {
  return inPage(
    app,
    `const select = document.querySelector('#evo-egg-select');
     const start = performance.now();
     select.value = arguments[0];
     select.dispatchEvent(new Event('change', { bubbles: true }));
     await waitDrawn();
     return { ms: performance.now() - start, nodes: document.querySelectorAll('.svelte-flow__node').length, edges: document.querySelectorAll('.svelte-flow__edge').length };`,
    String(egg)
  );
}

async function showTab(app) {
  return inPage(
    app,
    `const tab = (name) => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === name);
     tab('Overview').click();
     await frames();
     const start = performance.now();
     tab('Evolutions').click();
     await frames();
     return performance.now() - start;`
  );
}

/** Zooms about the pane's centre to the zoom asked for; one wheel step moves by 2^(−deltaY × 0.002). */
async function zoomTo(app, zoom) {
  return inPage(
    app,
    `wheel(-Math.log2(arguments[0] / zoomNow()) / 0.002);
     await frames();
     return zoomNow();`,
    zoom
  );
}

/** Drag steps of 8 px, 15 frames one way and 15 back, as the pane's own pointer handling reads them. */
async function panFrames(app) {
  return inPage(
    app,
    `const r = pane().getBoundingClientRect();
     let x = r.left + r.width / 2;
     const y = r.top + r.height / 2;
     const mouse = (type, target) => target.dispatchEvent(new MouseEvent(type, { view: window, bubbles: true, cancelable: true, button: 0, buttons: 1, clientX: x, clientY: y }));
     mouse('mousedown', pane());
     const before = document.querySelector('.svelte-flow__viewport').style.transform;
     let moved = false;
     const times = await perFrame(arguments[0], (i) => {
       x += i < arguments[0] / 2 ? 8 : -8;
       mouse('mousemove', window);
       if (i === 2) queueMicrotask(() => (moved = document.querySelector('.svelte-flow__viewport').style.transform !== before));
     });
     mouse('mouseup', window);
     await frames();
     return { times, moved };`,
    FRAMES
  );
}

async function zoomFrames(app) {
  return inPage(app, `return { times: await perFrame(arguments[0], (i) => wheel(i % 2 ? 15 : -15)) };`, FRAMES);
}

/** A drag through the driver's own pointer, frames recorded in the page meanwhile. */
async function realDrag(app) {
  await inPage(
    app,
    `window.benchFrames = [];
     window.benchRecording = true;
     let last = await frame();
     (async () => {
       while (window.benchRecording) {
         const now = await frame();
         window.benchFrames.push(now - last);
         last = now;
       }
     })();
     return null;`
  );
  const pane = await app.driver.findElement({ css: '.evolution-graph .svelte-flow__pane' });
  const rect = await pane.getRect();
  const before = await app.exec(`return document.querySelector('.svelte-flow__viewport').style.transform`);
  let actions = app.driver.actions().move({ x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) }).press();
  for (let i = 0; i < 20; i++) actions = actions.move({ x: 12, y: 0, origin: 'pointer', duration: 16 });
  await actions.release().perform();
  const after = await app.exec(`return document.querySelector('.svelte-flow__viewport').style.transform`);
  const times = await inPage(app, `window.benchRecording = false; await frames(); return window.benchFrames;`);
  return { times, moved: before !== after };
}

/** Drills into a monster of the tree's third column, then clicks "+ Add evolution" and picks a target of the fourth. */
async function addEvolution(app, egg) {
  const { columns } = trees[egg];
  const source = columns[2][0];
  // A monster of the next column that the source does not link to yet.
  const linked = trees[egg].monsters.find((m) => m.id === source).evoLinks.map((link) => link.targetId);
  const target = columns[3].find((id) => !linked.includes(id));
  await inPage(
    app,
    `document.querySelector('.vexi-node[data-monster-id="' + arguments[0] + '"]').click();
     while (!document.querySelector('.links-panel')) await frame();
     await frames();
     return null;`,
    source
  );
  const open = await inPage(
    app,
    `const button = [...document.querySelectorAll('.links-panel button')].find((b) => b.textContent.trim() === '+ Add evolution');
     const start = performance.now();
     button.click();
     while (!document.querySelector('[role=dialog] [role=listbox]')) await frame();
     await frames();
     return performance.now() - start;`
  );
  const added = await inPage(
    app,
    `const edges = () => document.querySelectorAll('.evolution-graph .svelte-flow__edge').length;
     const count = edges();
     // The list draws only the rows in view: the search brings the target's row up.
     const search = document.querySelector('[role=dialog] input');
     search.value = 'Member ' + arguments[0];
     search.dispatchEvent(new Event('input', { bubbles: true }));
     const rowOf = () => [...document.querySelectorAll('[role=dialog] [role=option]')].find((r) => r.querySelector('.row-meta')?.textContent.startsWith('#' + arguments[0] + ' '));
     while (!rowOf()) await frame();
     rowOf().click();
     await frame();
     const select = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.startsWith('Select #'));
     const start = performance.now();
     select.click();
     while (edges() === count) await frame();
     await waitDrawn();
     return performance.now() - start;`,
    target
  );
  await press(app, Key.CONTROL, 'z');
  await until(app, `return document.querySelectorAll('.links-panel [data-link-index]').length === arguments[0]`, 'the added link undone', trees[egg].monsters.find((m) => m.id === source).evoLinks.length);
  await inPage(app, `document.querySelector('.links-panel button[title=Close]').click(); await frames(); return null;`);
  return { open, added };
}

const app = await startApp();
try {
  await openSeededProject(app, 'Evolution Bench', seed);
  await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab')).click();
  await until(app, `return document.querySelector('.evolution-graph .svelte-flow__node') !== null`, 'the graph');
  const figures = {};
  const add = (egg, key, values) => ((figures[egg] ??= {})[key] ??= []).push(...[values].flat());
  const sizes = {};
  // Warm-up rounds, not counted: both trees have been laid out, measured and drawn before any
  // figure is taken, so neither side pays for the first compile of the code they share. The
  // counted rounds then alternate which tree goes first.
  for (let round = 0; round < WARMUP; round++) {
    for (const egg of [0, 1]) {
      await showEgg(app, egg);
      await showTab(app);
    }
  }
  for (let round = 0; round < ROUNDS; round++) {
    for (const egg of round % 2 ? [1, 0] : [0, 1]) {
      const shown = await showEgg(app, egg);
      sizes[egg] = shown;
      add(egg, 'show', shown.ms);
      add(egg, 'tab', await showTab(app));
      for (const zoom of ZOOMS) {
        await showEgg(app, egg);
        const reached = await zoomTo(app, zoom);
        if (Math.abs(reached - zoom) > 0.01) throw new Error(`zoom ${reached} instead of ${zoom}`);
        if (SHOTS && round === 0 && zoom === 1) await app.screenshot(join(SHOTS, `evolution-bench-egg${egg}-zoom1.png`));
        const pan = await panFrames(app);
        if (!pan.moved) throw new Error('the drag steps did not pan the view');
        add(egg, `pan ${zoom}`, pan.times);
        add(egg, `zoom ${zoom}`, (await zoomFrames(app)).times);
      }
      await showEgg(app, egg);
      await zoomTo(app, 1);
      const drag = await realDrag(app);
      if (!drag.moved) throw new Error('the real drag did not pan the view');
      add(egg, 'real drag', drag.times);
      const { open, added } = await addEvolution(app, egg);
      add(egg, 'add open', open);
      add(egg, 'add link', added);
    }
  }
  console.log(`trees: ${sizes[0].nodes} nodes / ${sizes[0].edges} edges against ${sizes[1].nodes} nodes / ${sizes[1].edges} edges; medians of ${ROUNDS} alternating rounds after ${WARMUP} warm-up rounds`);
  const line = (name, key, framesToo) => {
    const [big, small] = [figures[0][key], figures[1][key]];
    const tail = framesToo ? `   p90 ${p90(big).toFixed(1)} / ${p90(small).toFixed(1)} ms` : '';
    console.log(
      `${name.padEnd(26)} 220-member ${median(big).toFixed(1).padStart(7)} ms   10-member ${median(small).toFixed(1).padStart(7)} ms   ratio ${(median(big) / median(small)).toFixed(2)} (goal ≤ 1.5)${tail}`
    );
  };
  line('show the tree', 'show');
  line('show the tab', 'tab');
  for (const zoom of ZOOMS) {
    line(`pan frame at zoom ${zoom}`, `pan ${zoom}`, true);
    line(`zoom frame at zoom ${zoom}`, `zoom ${zoom}`, true);
  }
  line('real drag frame, zoom 1', 'real drag', true);
  line('"+ Add evolution" to paint', 'add open');
  line('add a link to paint', 'add link');
} finally {
  await app.stop();
}
