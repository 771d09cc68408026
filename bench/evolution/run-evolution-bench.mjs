// Evolutions tab in the real window, in one run: trees of 220, 440 and 880 members (the big
// tree's stage columns, then each column after the first twice and four times as long; about
// 2.7 edges a member) and a 10-member tree in one project, each shown through the page's own
// controls, and "All eggs" on the realistic 1,000-monster roster.
// - show: choosing the egg in the tab's selector until the new view has measured its nodes, fitted
//   the graph and drawn two frames; every sample is a switch from a one-member egg, and apart
//   from those, the switch from the 880-member tree back to the 220-member one;
// - the 440- and 880-member trees against the 220-member one (goals: within 2.5 and 6 times);
// - tab: coming back to the Evolutions tab from the Overview until two frames are drawn;
// - pan and zoom frames at zoom 0.66, 1 and 1.2: one drag step (pan) or one wheel step (zoom) over
//   the pane per animation frame; a frame is the time between two painted frames;
// - pan and zoom frames at the zoom each tree is fitted to when shown (the 220-, 440- and
//   880-member trees here, the realistic roster's first tree below), against the 220-member tree
//   at zoom 1 (goal: within 1.5 times);
// - the real pointer through the driver, pressed on an empty spot of the pane and on an edge: its
//   press, each move and its release, each from the event until the frame after it is painted;
// - "+ Add evolution": from the click until the picker is painted; adding the link: from the
//   picker's Select until the new edge is painted (then undone);
// - "All eggs" on the realistic roster, in a program of its own: from the choice until the graph
//   (or the message that stands for it) is drawn, and the web process's largest resident memory
//   meanwhile (goals: within 30 s and 2 GB); past a time limit it is reported as not finished.
// Goal for the rest: the 220-member tree at most 1.5 times the 10-member one. Figures in
// milliseconds (median, and the 90th percentile of frames), printed only.
// Usage: scripts/build.sh test nimbrel-app && node bench/evolution/run-evolution-bench.mjs [build folder, default build/test]
// NIMBREL_BENCH_SHOTS=folder also keeps a screenshot of each tree at zoom 1 and of "All eggs".
// BENCH_ALL_EGGS_LIMIT=seconds (default 120) bounds the wait for "All eggs".
// BENCH_ONLY=pointer measures only the real pointer and the added link, on the 220- and 10-member trees.
// BENCH_ONLY=show measures only showing the trees and the switch back, so that many rounds
// (BENCH_RUNS) take minutes; each round's ratio to the same round's 220-member figure is printed
// beside the ratio of the medians, and their spread tells the machine's noise from growth.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp, withTimeout } = await import('../../e2e/harness.mjs');
const { Key, find, hasText, press, until } = await import('../../e2e/page.mjs');
const { bigTreeColumns, eggRecord, openProjectFile, openSeededProject, stagedTree } = await import('../../e2e/seededProject.mjs');
const { rosterProjects } = await import('../common/realisticProject.mjs');
const { pageTimers } = await import('../common/pageTimers.mjs');
const { webProcessCpu, webProcessMemory } = await import('../common/webProcess.mjs');
const { sized } = await import('../common/smoke.mjs');

const ROUNDS = Number(process.env.BENCH_RUNS ?? sized(3, 1));
const POINTER_ONLY = process.env.BENCH_ONLY === 'pointer';
const SHOW_ONLY = process.env.BENCH_ONLY === 'show';
const SHOW_ROUNDS = POINTER_ONLY ? 0 : ROUNDS;
// Rounds of everything measured on a tree once it is shown.
const VIEW_ROUNDS = SHOW_ONLY ? 0 : ROUNDS;
const WARMUP = Number(process.env.BENCH_WARMUP ?? sized(2, 0));
const FRAMES = sized(30, 4);
// The realistic roster's first tree drew a frame in seconds before its edges were saturated
// without a filter: fewer frames there keep the run bounded.
const FITTED_FRAMES = sized(10, 4);
const ZOOMS = sized([0.66, 1, 1.2], [1]);
const SHOTS = process.env.NIMBREL_BENCH_SHOTS;
const ALL_EGGS_LIMIT = Number(process.env.BENCH_ALL_EGGS_LIMIT ?? 120) * 1000;
const ALL_EGGS_MONSTERS = sized(1000, 8);
// The driver's own bound on one script in the page: a big tree's view may take long to show.
const SCRIPT_LIMIT = 600_000;

const BIG = sized(bigTreeColumns, [1, 3, 3, 3]);
const SMALL = [1, 3, 3, 3];
const SCALES = [1, 2, 4];
const scaled = (times) => BIG.map((size, column) => (column === 0 ? size : size * times));

// Egg 0 is the one-member egg every sample switches from; then the small tree; then the big ones.
const REST = 0;
const SMALL_EGG = 1;
const bigEgg = (times) => 2 + SCALES.indexOf(times);
const trees = {};

function seed(doc) {
  const shapes = [[1], SMALL, ...SCALES.map(scaled)];
  const names = ['Rest', 'Small', ...SCALES.map((times) => `Big ×${times}`)];
  let first = 0;
  doc.eggs = shapes.map((shape, egg) => {
    trees[egg] = stagedTree(doc, first, shape);
    const hatchMonsterId = first;
    first += trees[egg].monsters.length;
    return eggRecord({ id: egg, name: names[egg], hatchMonsterId });
  });
  doc.monster = Object.values(trees).flatMap((tree) => tree.monsters);
}

/** In the page: frame helpers, and waiting until the view has settled. */
const helpers = `
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const frames = () => frame().then(frame);
  const pane = () => document.querySelector('.evolution-graph .svelte-flow__pane');
  const zoomNow = () => new DOMMatrix(getComputedStyle(document.querySelector('.svelte-flow__viewport')).transform).a;
  // The view goes on showing the tree it has until the new one is laid out: a chosen egg's tree
  // is drawn once its egg's node is.
  const drawn = (egg) => {
    const nodes = document.querySelectorAll('.evolution-graph .svelte-flow__node');
    const fitted = document.querySelector('.evolution-graph')?.dataset.fitting === 'false';
    const chosen = egg === undefined || document.querySelector('.evolution-graph .svelte-flow__node[data-id="egg:' + egg + '"]') !== null;
    return fitted && chosen && nodes.length > 0 && [...nodes].every((n) => n.style.visibility !== 'hidden');
  };
  const waitDrawn = async (egg) => {
    for (;;) {
      await frames();
      if (drawn(egg)) return;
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
     await waitDrawn(arguments[0]);
     return { ms: performance.now() - start, nodes: document.querySelectorAll('.svelte-flow__node').length, edges: document.querySelectorAll('.graph-edge').length };`,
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
async function panFrames(app, count = FRAMES) {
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
    count
  );
}

async function zoomFrames(app, count = FRAMES) {
  return inPage(app, `return { times: await perFrame(arguments[0], (i) => wheel(i % 2 ? 15 : -15)) };`, count);
}

/** Pan and zoom frames at the zoom the view shows now, and that zoom. */
async function framesHere(app, count = FRAMES) {
  const zoom = await inPage(app, `return zoomNow();`);
  const pan = await panFrames(app, count);
  if (!pan.moved) throw new Error('the drag steps did not pan the view');
  return { zoom, pan: pan.times, zoomed: (await zoomFrames(app, count)).times };
}

/**
 * A drag of the real pointer through the driver, from the spot next to the pane's middle where a
 * press lands on `target` (the pane itself, an empty spot; or an edge, which lights up under the
 * pointer first): brought there, then pressed, 20 moves of 12 px, released. Each pointer event
 * from the press on costs the time from the event (its own time stamp) until the frame after it
 * is painted (a task queued from that frame's callback runs after its style, layout and paint).
 * Beside it, the processor time the web process spent from the press until the release's frame:
 * its main thread, and all its threads with the renderer's.
 */
async function pointerDrag(app, target) {
  const [x, y] = await inPage(
    app,
    `const pane = document.querySelector('.evolution-graph .svelte-flow__pane');
     const wanted = arguments[0] === 'pane' ? (e) => e === pane : (e) => e?.classList.contains('edge-hit');
     const r = pane.getBoundingClientRect();
     for (let dy = 0; dy < r.height / 2; dy += 4)
       for (const y of [r.top + r.height / 2 + dy, r.top + r.height / 2 - dy])
         for (let dx = 0; dx < r.width / 2 - 260; dx += 4)
           for (const x of [r.left + r.width / 2 - dx, r.left + r.width / 2 + dx])
             if (wanted(document.elementFromPoint(x, y))) return [Math.round(x), Math.round(y)];
     throw new Error('no spot on the pane where a press lands on the ' + arguments[0]);`,
    target
  );
  await app.driver.actions().move({ x, y }).perform();
  await inPage(
    app,
    `${pageTimers}
     const costs = (window.benchPointer = { pointerdown: [], pointermove: [], pointerup: [] });
     const note = (e) => {
       if (!e.isTrusted) return;
       const start = e.timeStamp;
       requestAnimationFrame(() => task().then(() => costs[e.type].push(performance.now() - start)));
     };
     for (const type of Object.keys(costs)) window.addEventListener(type, note, { capture: true });
     window.benchPointerStop = () => { for (const type of Object.keys(costs)) window.removeEventListener(type, note, { capture: true }); };
     await frames();
     return null;`
  );
  const before = await app.exec(`return document.querySelector('.svelte-flow__viewport').style.transform`);
  const processor = await webProcessCpu(app);
  let actions = app.driver.actions().press();
  for (let i = 0; i < 20; i++) actions = actions.move({ x: 12, y: 0, origin: 'pointer', duration: 16 });
  await actions.release().perform();
  const costs = await inPage(
    app,
    `const costs = window.benchPointer;
     // The release's frame is painted once its cost is noted.
     for (let waited = 0; costs.pointerup.length === 0 && waited < 600; waited++) await frame();
     window.benchPointerStop();
     return { press: costs.pointerdown, moves: costs.pointermove, release: costs.pointerup, transform: document.querySelector('.svelte-flow__viewport').style.transform };`
  );
  const used = await webProcessCpu(app);
  if (costs.press.length !== 1 || costs.release.length !== 1 || costs.moves.length === 0) throw new Error(`pointer events seen: ${JSON.stringify(costs)}`);
  return { ...costs, moved: costs.transform !== before, mainCpu: used.main - processor.main, allCpu: used.all - processor.all };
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
    `const edges = () => document.querySelectorAll('.evolution-graph .graph-edge').length;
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

/**
 * In the page: the Evolutions graph drawn and fitted with as many eggs' nodes as the argument
 * names, or the message that stands for it.
 */
const graphShown = (eggs) => `
  const graph = document.querySelector('.evolution-graph');
  const nodes = document.querySelectorAll('.evolution-graph .svelte-flow__node');
  const eggNodes = document.querySelectorAll('.evolution-graph .svelte-flow__node[data-id^="egg:"]').length;
  const drawn = graph?.dataset.fitting === 'false' && eggNodes === ${eggs} && [...nodes].every((n) => n.style.visibility !== 'hidden');
  const message = document.querySelector('.evolutions-tab')?.innerText.includes('choose one egg');
  return drawn || message ? { nodes: nodes.length, message: !!message } : null;`;

/**
 * Asks the page until `probe` answers, each question bounded by what is left until `deadline`:
 * a page that stops answering keeps the driver's question open, so a question that times out ends
 * the wait (the session cannot be used after it). Answers { ms, value } from `start`, or null.
 */
async function waitBounded(app, probe, start, deadline) {
  for (;;) {
    const left = deadline - Date.now();
    if (left <= 0) return null;
    const value = await withTimeout(app.driver.executeScript(probe), left, 'the page').catch(() => undefined);
    if (value === undefined) return null;
    if (value) return { ms: Date.now() - start, value };
    await new Promise((r) => setTimeout(r, 50));
  }
}

/**
 * The realistic roster in a program of its own: opened from the launch page, then the Evolutions
 * tab (which shows the first egg's tree), then "All eggs", each choice made in a task of its own
 * so that the driver answers at once. The web process's memory is sampled from outside meanwhile.
 * Every wait is bounded: past the limit the step is reported as not finished.
 */
async function allEggs(scratch) {
  const app = await startApp();
  const result = { firstEgg: null, fitted: null, all: null, peak: 0 };
  const sampler = setInterval(() => webProcessMemory(app).then((bytes) => (result.peak = Math.max(result.peak, bytes))), 200);
  try {
    const paths = await rosterProjects(app, scratch, [ALL_EGGS_MONSTERS], 613);
    await app.answerDialogs([paths[ALL_EGGS_MONSTERS]]);
    await (await find(app, `//button[contains(normalize-space(.), 'Open Project')]`, 'the launch page')).click();
    let start = Date.now();
    result.firstEgg = await waitBounded(
      app,
      `const tab = [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === 'Evolutions');
       if (!tab || location.pathname !== '/project') return null;
       if (tab.getAttribute('aria-selected') !== 'true') setTimeout(() => tab.click());
       ${graphShown('1')}`,
      start,
      start + ALL_EGGS_LIMIT
    );
    if (!result.firstEgg) return result;
    // Its pan and zoom at the fitted zoom, before "All eggs" replaces it.
    await app.driver.manage().setTimeouts({ script: SCRIPT_LIMIT });
    result.fitted = await framesHere(app, FITTED_FRAMES).catch((error) => ({ error: String(error.message ?? error) }));
    if (result.fitted.error) return result;
    start = Date.now();
    await app.exec(
      `setTimeout(() => {
         const select = document.querySelector('#evo-egg-select');
         select.value = 'all';
         select.dispatchEvent(new Event('change', { bubbles: true }));
       });
       return null;`
    );
    result.all = await waitBounded(app, `return document.querySelector('#evo-egg-select')?.value === 'all' && (() => { ${graphShown(`document.querySelectorAll('#evo-egg-select option').length - 1`)} })();`, start, start + ALL_EGGS_LIMIT);
    if (result.all && SHOTS) await app.screenshot(join(SHOTS, 'evolution-bench-all-eggs.png'));
    return result;
  } finally {
    clearInterval(sampler);
    await app.stop();
  }
}

const sorted = (values) => [...values].sort((a, b) => a - b);

const scratch = await mkdtemp(join(tmpdir(), 'nimbrel-evolution-bench-'));
const app = await startApp();
const figures = {};
const add = (egg, key, values) => ((figures[egg] ??= {})[key] ??= []).push(...[values].flat());
const sizes = {};
const fittedZoom = {};
// What the run was doing, for the message of a step that fails.
let step = 'opening the project';
try {
  await app.driver.manage().setTimeouts({ script: SCRIPT_LIMIT });
  await openSeededProject(app, 'Evolution Bench', seed);
  await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab')).click();
  await until(app, `return document.querySelector('.evolution-graph .svelte-flow__node') !== null`, 'the graph');
  const shownEggs = POINTER_ONLY ? [SMALL_EGG, bigEgg(1)] : [SMALL_EGG, ...SCALES.map(bigEgg)];
  step = 'showing the trees';
  // Warm-up rounds, not counted: every tree has been laid out, measured and drawn before any
  // figure is taken, so no side pays for the first compile of the code they share. The counted
  // rounds then turn which tree goes first.
  for (let round = 0; round < WARMUP; round++) {
    for (const egg of shownEggs) {
      await showEgg(app, REST);
      await showEgg(app, egg);
      await showTab(app);
    }
  }
  // Every sample is a real switch: from the one-member egg to the tree measured.
  for (let round = 0; round < SHOW_ROUNDS; round++) {
    for (const egg of [...shownEggs.slice(round % shownEggs.length), ...shownEggs.slice(0, round % shownEggs.length)]) {
      await showEgg(app, REST);
      const shown = await showEgg(app, egg);
      sizes[egg] = shown;
      add(egg, 'show', shown.ms);
      if (egg === bigEgg(4)) add(bigEgg(1), 'switch from 880', (await showEgg(app, bigEgg(1))).ms);
    }
  }
  // Each big tree at the zoom it is shown at, the rounds turning which tree goes first.
  for (let round = 0; round < Math.min(SHOW_ROUNDS, VIEW_ROUNDS); round++) {
    const bigEggs = SCALES.map(bigEgg);
    for (const egg of [...bigEggs.slice(round % bigEggs.length), ...bigEggs.slice(0, round % bigEggs.length)]) {
      step = `pan and zoom at the fitted zoom of egg ${egg}`;
      await showEgg(app, REST);
      await showEgg(app, egg);
      const fitted = await framesHere(app);
      fittedZoom[egg] = fitted.zoom;
      add(egg, 'pan fitted', fitted.pan);
      add(egg, 'zoom fitted', fitted.zoomed);
    }
  }
  for (let round = 0; round < VIEW_ROUNDS; round++) {
    for (const egg of round % 2 ? [SMALL_EGG, bigEgg(1)] : [bigEgg(1), SMALL_EGG]) {
      step = `the tab, pan and zoom of egg ${egg}`;
      await showEgg(app, REST);
      await showEgg(app, egg);
      if (!POINTER_ONLY) add(egg, 'tab', await showTab(app));
      for (const zoom of POINTER_ONLY ? [] : ZOOMS) {
        await showEgg(app, REST);
        await showEgg(app, egg);
        const reached = await zoomTo(app, zoom);
        if (Math.abs(reached - zoom) > 0.01) throw new Error(`zoom ${reached} instead of ${zoom}`);
        if (SHOTS && round === 0 && zoom === 1) await app.screenshot(join(SHOTS, `evolution-bench-egg${egg}-zoom1.png`));
        const pan = await panFrames(app);
        if (!pan.moved) throw new Error('the drag steps did not pan the view');
        add(egg, `pan ${zoom}`, pan.times);
        add(egg, `zoom ${zoom}`, (await zoomFrames(app)).times);
      }
      await showEgg(app, REST);
      sizes[egg] = await showEgg(app, egg);
      await zoomTo(app, 1);
      for (const target of ['pane', 'edge']) {
        step = `the real pointer on egg ${egg}, pressed on the ${target}`;
        const drag = await pointerDrag(app, target);
        if (!drag.moved) throw new Error('the real drag did not pan the view');
        add(egg, `press ${target}`, drag.press);
        add(egg, `move ${target}`, drag.moves);
        add(egg, `release ${target}`, drag.release);
        add(egg, `main thread ${target}`, drag.mainCpu);
        add(egg, `all threads ${target}`, drag.allCpu);
      }
      step = `adding a link on egg ${egg}`;
      const { open, added } = await addEvolution(app, egg);
      add(egg, 'add open', open);
      add(egg, 'add link', added);
    }
  }
} catch (error) {
  error.message = `while ${step}: ${error.message}`;
  throw error;
} finally {
  await app.stop();
}

const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p90 = (values) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * 0.9))];
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
const members = (egg) => trees[egg].monsters.length;
const shape = (egg) => `${members(egg)} members (${sizes[egg].nodes} nodes / ${sizes[egg].edges} edges)`;
console.log(`trees: ${Object.keys(sizes).map(shape).join(', ')}; medians of ${ROUNDS} rounds after ${WARMUP} warm-up rounds`);

const line = (name, key, framesToo) => {
  const [bigOnes, small] = [figures[bigEgg(1)][key], figures[SMALL_EGG][key]];
  const tail = framesToo ? `   p90 ${p90(bigOnes).toFixed(1)} / ${p90(small).toFixed(1)} ms` : '';
  console.log(
    `${name.padEnd(30)} ${members(bigEgg(1))}-member ${ms(median(bigOnes))}   ${members(SMALL_EGG)}-member ${ms(median(small))}   ratio ${(median(bigOnes) / median(small)).toFixed(2)} (goal ≤ 1.5)${tail}`
  );
};

/** The median of each round's figure over the same round's figure of `of`, and their range. */
const perRound = (values, of) => {
  const ratios = values.map((value, round) => value / of[round]);
  return `per round ${median(ratios).toFixed(2)}× (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`;
};

if (!POINTER_ONLY) {
  console.log('show the tree, a switch from a one-member egg:');
  const bigShows = figures[bigEgg(1)].show;
  const big = median(bigShows);
  console.log(`  ${members(bigEgg(1))} members ${ms(big)}   ${members(SMALL_EGG)} members ${ms(median(figures[SMALL_EGG].show))}`);
  for (const [times, goal] of [[2, 2.5], [4, 6]]) {
    const shows = figures[bigEgg(times)].show;
    const shown = median(shows);
    console.log(
      `  ${members(bigEgg(times))} members ${ms(shown)}   ${(shown / big).toFixed(2)}× the ${members(bigEgg(1))}-member tree (goal ≤ ${goal}×), ${perRound(shows, bigShows)}`
    );
  }
  const backs = figures[bigEgg(1)]['switch from 880'];
  const back = median(backs);
  console.log(
    `  from the ${members(bigEgg(4))}-member tree back to the ${members(bigEgg(1))}-member one ${ms(back)}   ${(back / big).toFixed(2)}× showing it from the one-member egg (goal ≤ 1×), ${perRound(backs, bigShows)}`
  );
}
if (SHOW_ONLY) {
  await rm(scratch, { recursive: true, force: true });
  process.exit(0);
}
if (!POINTER_ONLY) {
  line('show the tab', 'tab');
  for (const zoom of ZOOMS) {
    line(`pan frame at zoom ${zoom}`, `pan ${zoom}`, true);
    line(`zoom frame at zoom ${zoom}`, `zoom ${zoom}`, true);
  }
}
for (const [target, where] of [['pane', 'on an empty spot of the pane'], ['edge', 'on an edge']]) {
  console.log(`the real pointer at zoom 1 pressed ${where}, from each event until its frame is painted:`);
  line('  press', `press ${target}`, true);
  line('  each move', `move ${target}`, true);
  line('  release', `release ${target}`, true);
  line('  the drag, main thread CPU', `main thread ${target}`);
  line('  the drag, all threads CPU', `all threads ${target}`);
}
line('"+ Add evolution" to paint', 'add open');
line('add a link to paint', 'add link');

if (POINTER_ONLY) {
  await rm(scratch, { recursive: true, force: true });
  process.exit(0);
}

// A frame at the zoom a tree is fitted to, beside the 220-member tree's at zoom 1.
const atOne = (key) => median(figures[bigEgg(1)][`${key} 1`]);
const fittedLine = (name, frames, key) =>
  `${name.padEnd(30)} ${ms(median(frames))}   p90 ${p90(frames).toFixed(1)} ms   ${(median(frames) / atOne(key)).toFixed(2)}× the ${members(bigEgg(1))}-member tree at zoom 1 (goal ≤ 1.5)`;
console.log(`at the zoom each tree is fitted to, against the ${members(bigEgg(1))}-member tree at zoom 1 (pan ${ms(atOne('pan'))}, zoom ${ms(atOne('zoom'))}):`);
for (const egg of SCALES.map(bigEgg)) {
  console.log(`  ${members(egg)} members at zoom ${fittedZoom[egg].toFixed(2)}:`);
  console.log(`    ${fittedLine('pan frame', figures[egg]['pan fitted'], 'pan')}`);
  console.log(`    ${fittedLine('zoom frame', figures[egg]['zoom fitted'], 'zoom')}`);
}

const gb = (bytes) => `${(bytes / 2 ** 30).toFixed(2)} GB`;
const seconds = (ms) => `${(ms / 1000).toFixed(1)} s`;
const realistic = await allEggs(scratch).finally(() => rm(scratch, { recursive: true, force: true }));
const limit = `not finished after ${seconds(ALL_EGGS_LIMIT)}`;
console.log(`the realistic ${ALL_EGGS_MONSTERS}-monster roster, in a program of its own:`);
console.log(`  the Evolutions tab's first egg from the open ${realistic.firstEgg ? `${seconds(realistic.firstEgg.ms)}, ${realistic.firstEgg.value.nodes} nodes` : limit}`);
const fitted = realistic.fitted;
if (fitted?.error) console.log(`  its pan and zoom at the fitted zoom stopped: ${fitted.error}`);
else if (fitted) {
  console.log(`  at its fitted zoom ${fitted.zoom.toFixed(2)}, ${FITTED_FRAMES} frames each:`);
  console.log(`    ${fittedLine('pan frame', fitted.pan, 'pan')}`);
  console.log(`    ${fittedLine('zoom frame', fitted.zoomed, 'zoom')}`);
}
const all = realistic.all;
console.log(
  `  "All eggs" ${!realistic.firstEgg ? 'not tried' : !all ? limit : `${all.value.message ? 'the message instead of the graph' : `${all.value.nodes} nodes drawn`} after ${seconds(all.ms)}`} (goal ≤ 30 s); the web process at most ${gb(realistic.peak)} (goal ≤ 2 GB)`
);
