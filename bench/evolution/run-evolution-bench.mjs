// Evolutions tab in the real window: a 200-member tree (about 560 edges) against a 20-member tree
// in the same run and the same project, each shown through the page's own controls.
// - show: choosing the egg in the tab's selector until the new view has measured its nodes, fitted
//   the graph and drawn two frames;
// - tab: coming back to the Evolutions tab from the Overview until two frames are drawn;
// - pan/zoom frame: one wheel step over the pane until two frames are drawn.
// Goal: the big tree at most 5 times its peer. Figures are medians in milliseconds, printed only.
// Usage: scripts/build.sh test nimbrel-app && node bench/evolution/run-evolution-bench.mjs [build folder, default build/test]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { find, hasText, until } = await import('../../e2e/page.mjs');
const { eggRecord, linkRecord, monsterRecord, openSeededProject } = await import('../../e2e/seededProject.mjs');

const ROUNDS = Number(process.env.BENCH_RUNS ?? 15);
const WHEELS = 40;

/**
 * One tree in stage columns from `first`: every monster of a column links to two or three of the
 * next column (together reaching every monster of that column) and has a default evolution into
 * it, so a member has about 2.8 outgoing edges.
 */
function tree(doc, first, sizes) {
  const columns = [];
  let id = first;
  for (const size of sizes) columns.push(Array.from({ length: size }, () => id++));
  const monsters = [];
  columns.forEach((column, stage) => {
    const next = columns[stage + 1] ?? [];
    column.forEach((monsterId, i) => {
      const thirds = i % 3 === 0 ? [(i * 13 + 5) % next.length] : [];
      const targets = next.length === 0 ? [] : [i % next.length, (i * 7 + 3) % next.length, ...thirds];
      for (let j = i + column.length; j < next.length; j += column.length) targets.push(j);
      monsters.push(
        monsterRecord(doc, {
          id: monsterId,
          name: `Member ${monsterId}`,
          color: `hsl(${(monsterId * 47) % 360} 55% 60%)`,
          stats: { stage: Math.min(stage, 5) },
          evoLinks: [...new Set(targets)].map((t) => linkRecord(next[t])),
          defaultEvolutionId: next.length === 0 ? null : next[(i + 1) % next.length]
        })
      );
    });
  });
  return monsters;
}

function seed(doc) {
  const big = tree(doc, 0, [1, 8, 27, 50, 62, 52]);
  const small = tree(doc, big.length, [1, 3, 5, 6, 5]);
  doc.monster = [...big, ...small];
  doc.eggs = [eggRecord({ id: 0, name: 'Big', hatchMonsterId: 0 }), eggRecord({ id: 1, name: 'Small', hatchMonsterId: big.length })];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** In the page: starts a step, then waits for the view to settle and two frames. */
const settle = `
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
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
  };`;

async function showEgg(app, egg) {
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     ${settle}
     const select = document.querySelector('#evo-egg-select');
     const start = performance.now();
     select.value = arguments[0];
     select.dispatchEvent(new Event('change', { bubbles: true }));
     waitDrawn().then(() => done({ ms: performance.now() - start, nodes: document.querySelectorAll('.svelte-flow__node').length, edges: document.querySelectorAll('.svelte-flow__edge').length }));`,
    String(egg)
  );
}

async function showTab(app) {
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     const tab = (name) => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === name);
     tab('Overview').click();
     frames().then(() => {
       const start = performance.now();
       tab('Evolutions').click();
       return frames().then(() => done(performance.now() - start));
     });`
  );
}

async function wheelFrames(app) {
  return app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
     const pane = document.querySelector('.svelte-flow__pane');
     const r = pane.getBoundingClientRect();
     const times = [];
     (async () => {
       for (let i = 0; i < arguments[0]; i++) {
         const start = performance.now();
         pane.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, deltaY: i % 2 ? 60 : -60, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 }));
         await frames();
         times.push(performance.now() - start);
       }
       done(times);
     })();`,
    WHEELS
  );
}

const app = await startApp();
try {
  await openSeededProject(app, 'Evolution Bench', seed);
  await (await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab')).click();
  await until(app, `return document.querySelector('.evolution-graph .svelte-flow__node') !== null`, 'the graph');
  const figures = { 0: { show: [], tab: [], frame: [] }, 1: { show: [], tab: [], frame: [] } };
  const sizes = {};
  for (let round = 0; round < ROUNDS; round++) {
    for (const egg of round % 2 ? [1, 0] : [0, 1]) {
      const shown = await showEgg(app, egg);
      sizes[egg] = shown;
      figures[egg].show.push(shown.ms);
      figures[egg].tab.push(await showTab(app));
      figures[egg].frame.push(...(await wheelFrames(app)));
    }
  }
  const line = (name, key) => {
    const big = median(figures[0][key]);
    const small = median(figures[1][key]);
    console.log(`${name.padEnd(16)} 200-member ${big.toFixed(1).padStart(7)} ms   20-member ${small.toFixed(1).padStart(7)} ms   ratio ${(big / small).toFixed(2)} (goal ≤ 5)`);
  };
  console.log(`trees: ${sizes[0].nodes} nodes / ${sizes[0].edges} edges against ${sizes[1].nodes} nodes / ${sizes[1].edges} edges, ${ROUNDS} rounds`);
  line('show the tree', 'show');
  line('show the tab', 'tab');
  line('pan/zoom frame', 'frame');
} finally {
  await app.stop();
}
