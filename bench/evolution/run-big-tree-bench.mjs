// The Evolutions tab in the real window on its largest trees, each in a program of its own, the
// rounds alternating: the realistic 1,000-monster roster's first egg (its tree holds every
// monster, about four links each) beside the synthetic 877-member tree of run-evolution-bench.mjs
// (the big tree's stage columns, each after the first four times as long).
// - show: from the click on the Evolutions tab until the tree's view has measured its nodes,
//   fitted the graph and drawn two frames;
// - memory: the web process's largest resident memory from the click until then (goal ≤ 2 GB);
// - answering: the longest the page went without running a timer task queued again as soon as
//   the last one ran (a key press waits that long for its handler; goal ≤ 1 s), and the longest
//   between two animation frames (the page shows nothing new meanwhile).
// Figures printed only (medians of the rounds).
// Usage: scripts/build.sh test nimbrel-app && node bench/evolution/run-big-tree-bench.mjs [build folder, default build/test]
// NIMBREL_BENCH_SHOTS=folder also keeps a screenshot of each tree once shown.
import { copyFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp, withTimeout } = await import('../../e2e/harness.mjs');
const { find, hasText } = await import('../../e2e/page.mjs');
const { bigTreeColumns, createBlankProject, eggRecord, openProjectFile, stagedTree, writeSeededProject } = await import('../../e2e/seededProject.mjs');
const { rosterProjects } = await import('../common/realisticProject.mjs');
const { sized } = await import('../common/smoke.mjs');
const { webProcessMemory } = await import('../common/webProcess.mjs');

const ROUNDS = Number(process.env.BENCH_RUNS ?? sized(3, 1));
const MONSTERS = sized(1000, 8);
const SYNTHETIC = sized(bigTreeColumns, [1, 3, 3, 3]).map((size, column) => (column === 0 ? size : size * 4));
const SHOTS = process.env.NIMBREL_BENCH_SHOTS;
// Past this the tree counts as not shown; the page may stop answering the driver meanwhile.
const SHOW_LIMIT = 180_000;

/** Both project files, written by a program of their own: answers { name: { path, title } }. */
async function writeProjects(scratch) {
  const app = await startApp();
  try {
    const realistic = (await rosterProjects(app, scratch, [MONSTERS], 613))[MONSTERS];
    const blank = await createBlankProject(app);
    const written = await writeSeededProject(app, blank, 'Synthetic', (doc) => {
      const tree = stagedTree(doc, 0, SYNTHETIC);
      doc.eggs = [eggRecord({ id: 0, name: 'Big', hatchMonsterId: 0 })];
      doc.monster = tree.monsters;
    });
    const synthetic = join(scratch, 'Synthetic.nmbr');
    await copyFile(written, synthetic);
    return {
      realistic: { path: realistic, title: `Bench ${MONSTERS}` },
      synthetic: { path: synthetic, title: 'Synthetic' }
    };
  } finally {
    await app.stop();
  }
}

/**
 * In the page: notes the longest gap between timer tasks and between frames until the tree is
 * shown, then clicks the Evolutions tab in a task of its own, so the driver answers at once.
 */
const startWatch = `
  const watch = (window.benchWatch = { task: 0, frame: 0, done: false, start: performance.now() });
  let lastTask = watch.start;
  let lastFrame = watch.start;
  const onTask = () => {
    const now = performance.now();
    watch.task = Math.max(watch.task, now - lastTask);
    lastTask = now;
    if (!watch.done) setTimeout(onTask);
  };
  const onFrame = () => {
    const now = performance.now();
    watch.frame = Math.max(watch.frame, now - lastFrame);
    lastFrame = now;
    if (!watch.done) requestAnimationFrame(onFrame);
  };
  setTimeout(onTask);
  requestAnimationFrame(onFrame);
  setTimeout(() => [...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === 'Evolutions').click());
  return null;`;

/** In the page: the figures once the tree is drawn and fitted (two frames after), else null. */
const shownProbe = `
  const watch = window.benchWatch;
  if (watch.end === undefined) {
    const graph = document.querySelector('.evolution-graph');
    const nodes = document.querySelectorAll('.evolution-graph .svelte-flow__node');
    const drawn = graph?.dataset.fitting === 'false' && nodes.length > 0 && [...nodes].every((n) => n.style.visibility !== 'hidden');
    if (!drawn) return null;
    watch.end = performance.now();
    watch.nodes = nodes.length;
    requestAnimationFrame(() => requestAnimationFrame(() => (watch.done = true)));
  }
  if (!watch.done) return null;
  return { ms: watch.end - watch.start, task: watch.task, frame: watch.frame, nodes: watch.nodes, edges: document.querySelectorAll('.evolution-graph .graph-edge').length };`;

/** Opens the project in a new program and shows its first egg's tree: answers the figures, or null past the limit. */
async function showTree({ path, title }, shot) {
  const app = await startApp();
  let peak = 0;
  let sampler;
  try {
    await openProjectFile(app, path, title);
    await find(app, `//*[@role='tab'][${hasText('Evolutions')}]`, 'the Evolutions tab');
    sampler = setInterval(() => webProcessMemory(app).then((bytes) => (peak = Math.max(peak, bytes))), 100);
    await app.exec(startWatch);
    const deadline = Date.now() + SHOW_LIMIT;
    for (;;) {
      const left = deadline - Date.now();
      if (left <= 0) return null;
      // A page that stops answering holds the driver's question: the wait is bounded as a whole.
      const figures = await withTimeout(app.driver.executeScript(shownProbe), left, 'the page').catch(() => undefined);
      if (figures === undefined) return null;
      if (figures) {
        if (shot) await app.screenshot(shot);
        return { ...figures, peak: Math.max(peak, await webProcessMemory(app)) };
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  } finally {
    clearInterval(sampler);
    await app.stop();
  }
}

const scratch = await mkdtemp(join(tmpdir(), 'nimbrel-big-tree-bench-'));
const figures = { realistic: [], synthetic: [] };
try {
  const projects = await writeProjects(scratch);
  for (let round = 0; round < ROUNDS; round++) {
    for (const name of round % 2 ? ['synthetic', 'realistic'] : ['realistic', 'synthetic']) {
      const shot = SHOTS && round === 0 ? join(SHOTS, `big-tree-bench-${name}.png`) : undefined;
      figures[name].push(await showTree(projects[name], shot));
    }
  }
} finally {
  await rm(scratch, { recursive: true, force: true });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const shown = (name) => figures[name].filter((f) => f !== null);
const figure = (name, key, format) => (shown(name).length === 0 ? 'not shown' : format(median(shown(name).map((f) => f[key]))));
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const gb = (bytes) => `${(bytes / 2 ** 30).toFixed(2)} GB`;
const size = (name) => (shown(name).length === 0 ? '' : ` (${shown(name)[0].nodes} nodes / ${shown(name)[0].edges} edges)`);
const limited = (name) => figures[name].length - shown(name).length;
console.log(`the Evolutions tab's first tree, medians of ${ROUNDS} rounds, each tree in a program of its own:`);
console.log(`  the realistic ${MONSTERS}-monster roster's first egg${size('realistic')} beside the synthetic tree${size('synthetic')}`);
for (const [label, key, format, goal] of [
  ['shown after', 'ms', seconds, ''],
  ['web process at most', 'peak', gb, ' (goal ≤ 2 GB)'],
  ['longest without a timer task', 'task', seconds, ' (goal ≤ 1 s)'],
  ['longest without a frame', 'frame', seconds, '']
]) {
  console.log(`  ${label.padEnd(30)} ${figure('realistic', key, format).padStart(10)}   synthetic ${figure('synthetic', key, format).padStart(10)}${goal}`);
}
for (const name of ['realistic', 'synthetic']) {
  if (limited(name) > 0) console.log(`  the ${name} tree was not shown within ${seconds(SHOW_LIMIT)} in ${limited(name)} of ${ROUNDS} rounds`);
}
