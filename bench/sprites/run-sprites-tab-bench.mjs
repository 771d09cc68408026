// The Sprites tab in the real window with 65,536 sprites, against the same tab with the built-in
// 613, measured in the same run and the same window; every sprite of both pools is a real 48 × 48
// image. Goal: at most 1.5 times (the grid draws only
// the rows in view, so its cost must not grow with the pool).
// - show: from the click on the tab to the tab laid out (script, style and layout; the frame the
//   compositor then shows is the same for both), and to the next painted frame;
// - jump: the grid scrolled from its top to its bottom in one move, to the bottom rows laid out;
// - step: scrolling on by one screenful, at 13 places spread from the top to the bottom (mean).
// Usage: scripts/build.sh bench nimbrel-app && node bench/sprites/run-sprites-tab-bench.mjs [build folder, default build/bench]
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { find, hasText, until } = await import('../../e2e/page.mjs');
const { createBlankProject, openProjectFile, writeSeededProject } = await import('../../e2e/seededProject.mjs');
const { importRealSprites } = await import('../common/realisticProject.mjs');

const ROUNDS = Number(process.env.BENCH_RUNS ?? 5);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** One measurement in the page; every figure in milliseconds. */
const SAMPLES = 12;
const measure = `
const SAMPLES = ${SAMPLES};
const done = arguments[arguments.length - 1];
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
// The page's updates run in microtasks; a message-channel task comes after them all, without the
// clamping that timers get.
const settle = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(); c.port2.postMessage(0); });
const tab = (name) => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.trim() === name);
const grid = () => document.querySelector('.sprites-tab .sprite-grid');
(async () => {
  tab('Overview').click();
  await settle(); await frame(); await frame();
  let t0 = performance.now();
  tab('Sprites').click();
  await settle();
  const g = grid();
  g.getBoundingClientRect();
  g.querySelector('.sprite-cell')?.offsetHeight;
  const show = performance.now() - t0;
  await frame();
  const showPainted = performance.now() - t0;

  g.scrollTop = 0;
  await settle(); await frame(); await frame();
  t0 = performance.now();
  g.scrollTop = g.scrollHeight;
  g.dispatchEvent(new Event('scroll'));
  await settle();
  g.querySelector('.sprite-row:last-child .sprite-cell')?.offsetHeight;
  const jump = performance.now() - t0;

  // From places spread evenly from the top to the bottom, a screenful on (or back, at the end),
  // so every move draws only new rows.
  let steps = 0;
  let busy = 0;
  const span = g.scrollHeight - g.clientHeight;
  for (let k = 0; k <= SAMPLES; k++) {
    g.scrollTop = Math.round((span * k) / SAMPLES);
    await settle(); await frame();
    const s0 = performance.now();
    const from = g.scrollTop;
    g.scrollTop = from + g.clientHeight <= span ? from + g.clientHeight : from - g.clientHeight;
    g.dispatchEvent(new Event('scroll'));
    await settle();
    g.querySelector('.sprite-row:last-child .sprite-cell')?.offsetHeight;
    busy += performance.now() - s0;
    steps++;
    await frame();
  }
  const cells = g.querySelectorAll('.sprite-cell').length;
  done({ show, showPainted, jump, step: busy / Math.max(1, steps), steps, cells });
})();`;

async function figures(app) {
  const runs = [];
  for (let i = 0; i < ROUNDS; i++) runs.push(await app.driver.executeAsyncScript(measure));
  const pick = (key) => median(runs.map((r) => r[key]));
  return { show: pick('show'), showPainted: pick('showPainted'), jump: pick('jump'), step: pick('step'), steps: runs[0].steps, cells: runs[0].cells };
}

const work = await mkdtemp(join(tmpdir(), 'nimbrel-sprites-bench-'));
const app = await startApp();
try {
  await app.driver.manage().setTimeouts({ script: 600_000 });
  // Both pools hold real images: the small one the built-in 613, the large one every id up to the
  // ceiling, each written into the working folder and sealed into a project of its own.
  const blank = await createBlankProject(app);
  const projects = {};
  for (const [name, from, to] of [['Sprites 613', 0, 613], ['Sprites 65536', 613, 65536]]) {
    await importRealSprites(app, work, from, to);
    projects[name] = await writeSeededProject(app, blank, name, () => {});
  }
  const measureProject = async (name, shown) => {
    await openProjectFile(app, projects[name], name);
    await (await find(app, `//*[@role='tab'][${hasText('Sprites')}]`)).click();
    await find(app, `//button[contains(@class,'sprite-cell')][.//span[${hasText('#0')}]]`, 'the grid');
    await until(app, `return document.body.innerText.includes(arguments[0])`, `the pool of ${shown}`, `${shown} sprites`);
    return figures(app);
  };
  const small = await measureProject('Sprites 613', 613);
  const large = await measureProject('Sprites 65536', 65536);

  const row = (name, key) =>
    `${name.padEnd(34)} ${large[key].toFixed(2).padStart(9)} ms  ${small[key].toFixed(2).padStart(9)} ms  ${(large[key] / small[key]).toFixed(2).padStart(6)} ×`;
  console.log(`Sprites tab, 65,536 sprites against 613 (median of ${ROUNDS}; goal: at most 1.5 ×)`);
  console.log(`${''.padEnd(34)} ${'65,536'.padStart(12)}  ${'613'.padStart(12)}  ${'ratio'.padStart(8)}`);
  console.log(row('show the tab (laid out)', 'show'));
  console.log(row('show the tab (next frame)', 'showPainted'));
  console.log(row('jump from top to bottom', 'jump'));
  console.log(row('scroll on by one screenful', 'step'));
  console.log(`cells in the page: ${large.cells} against ${small.cells}`);
} finally {
  await app.stop();
  await rm(work, { recursive: true, force: true });
}
