// What the web process keeps of a closed project: its resident memory on the launch page before a
// project of 65,536 sprites (real 48 × 48 images) and the realistic roster is opened, against the
// same after the project was opened, its Sprites grid scrolled through and its tabs shown, and
// closed again (goal: within 25 MiB). Each figure is the lowest of several readings a moment
// apart, so a collection that has not run yet does not count against either side.
// Usage: scripts/build.sh bench nimbrel-app && node bench/files/closed-project-memory.mjs [build folder, default build/bench]
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { processesWithEnv, sleep, startApp } = await import('../../e2e/harness.mjs');
const { find, hasText, menu, until } = await import('../../e2e/page.mjs');
const { createBlankProject, openProjectFile, writeSeededProject } = await import('../../e2e/seededProject.mjs');
const { importRealSprites, realisticJson } = await import('../common/realisticProject.mjs');

const SPRITES = 65536;
const CYCLES = Number(process.env.BENCH_CYCLES ?? 2);

async function webProcessKib(app) {
  const [web] = (await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`)).filter((p) => p.command.includes('WebKitWebProcess'));
  if (!web) throw new Error('no web process');
  const status = await readFile(`/proc/${web.pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

/** The lowest of ten readings, half a second apart. */
async function settledMib(app) {
  let lowest = Infinity;
  for (let i = 0; i < 10; i++) {
    lowest = Math.min(lowest, await webProcessKib(app));
    await sleep(500);
  }
  return lowest / 1024;
}

async function showTab(app, name) {
  await app.exec(`[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.trim() === arguments[0]).click(); return null;`, name);
  await until(app, `return document.querySelector('[role=tab][aria-selected=true]')?.textContent.trim() === arguments[0]`, name, name);
}

/** Scrolls the Sprites grid from top to bottom a screenful at a time, so its images are drawn. */
const scrollGrid = `
  const done = arguments[arguments.length - 1];
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  (async () => {
    const g = document.querySelector('.main-tab-panel:not([hidden]) .sprite-grid');
    const steps = 40;
    for (let k = 0; k <= steps; k++) {
      g.scrollTop = Math.round(((g.scrollHeight - g.clientHeight) * k) / steps);
      g.dispatchEvent(new Event('scroll'));
      await frame(); await frame();
    }
    done(null);
  })();`;

const work = await mkdtemp(join(tmpdir(), 'nimbrel-memory-bench-'));
const app = await startApp();
try {
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const blank = await createBlankProject(app);
  await importRealSprites(app, work, 0, SPRITES);
  const roster = JSON.parse(await realisticJson(join(work, 'roster.json'), 613));
  const project = await writeSeededProject(app, blank, 'Memory Bench', (doc) => {
    doc.monster = roster.monster;
    doc.eggs = roster.eggs;
    doc.backgrounds = roster.backgrounds;
    doc.questStages = roster.questStages;
  });
  await menu(app, 'File', 'Close Project');
  await until(app, `return location.pathname !== '/project'`, 'the launch page');
  const before = await settledMib(app);
  const after = [];
  for (let cycle = 0; cycle < CYCLES; cycle++) {
    await openProjectFile(app, project, 'Memory Bench');
    for (const tab of ['Monsters', 'Eggs', 'Backgrounds', 'Quest', 'Sprites']) await showTab(app, tab);
    await app.driver.executeAsyncScript(scrollGrid);
    await menu(app, 'File', 'Close Project');
    await until(app, `return location.pathname !== '/project'`, 'the launch page');
    after.push(await settledMib(app));
  }
  console.log(`web process on the launch page, ${SPRITES} sprites and 1,000 monsters opened, shown and closed:`);
  console.log(`  before the first open ${before.toFixed(1)} MiB`);
  after.forEach((mib, i) =>
    console.log(`  after close ${i + 1}          ${mib.toFixed(1)} MiB   kept ${(mib - before).toFixed(1)} MiB (goal at most 25 MiB)`)
  );
} finally {
  await app.stop();
  await rm(work, { recursive: true, force: true });
}
