// The monster picker in the real window, every panel of the editor mounted: a quest battle's
// "Pick…" for its enemy (the picker with no filter, so every monster is a row), opened on the
// realistic roster of 1,000 monsters against the same roster of 50, in the same window.
// - open: from the click on "Pick…" to the end of the task and the updates it queued (script),
//   and to the next painted frame, with the rows drawn.
// - floor: a class set on the page's body, which restyles the whole page, to the next painted frame.
// The peer is the 50-monster roster: a picker that draws only the rows in view costs the same at
// both sizes; the floor shows what the page itself costs to paint at each size. Goal: 1,000
// monsters at most 1.25 times 50. Figures are printed, never asserted.
// Usage: scripts/build.sh bench nimbrel-app && node bench/editors/run-monster-picker-bench.mjs [build folder, default build/bench]
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { find, hasText } = await import('../../e2e/page.mjs');
const { openProjectFile } = await import('../../e2e/seededProject.mjs');
const { closeProject, median, rosterProjects } = await import('../common/realisticProject.mjs');
const { pageTimers } = await import('../common/pageTimers.mjs');

const SPRITES = 613;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const OPENS = Number(process.env.BENCH_OPENS ?? 7);
const SIZES = [1000, 50];

const shownPanel = '.main-tab-panel:not([hidden])';
const shownPanelPath = `//*[contains(@class,'main-tab-panel')][not(@hidden)]`;
const progress = (text) => process.stderr.write(`${text}\n`);

/** In the page: one opening of the enemy picker, measured, then closed again with "Cancel". */
const openPicker = `
  const done = arguments[arguments.length - 1];
  ${pageTimers}
  const rowsDrawn = async () => { while (!document.querySelector('.app-picker [role=option]')) await task(); };
  (async () => {
    const pick = [...document.querySelectorAll('${shownPanel} .app-editor-main button')].find((b) => b.textContent.trim() === 'Pick…');
    const start = performance.now();
    pick.click();
    await task();
    await rowsDrawn();
    const script = performance.now() - start;
    await frame();
    await task();
    const painted = performance.now() - start;
    const rows = document.querySelectorAll('.app-picker [role=option]').length;
    [...document.querySelectorAll('.app-picker button')].find((b) => b.textContent.trim() === 'Cancel').click();
    while (document.querySelector('.app-picker, .app-dialog-overlay')) await frame();
    done({ script, frame: painted, rows });
  })();`;

/** In the page: the floor, a change that restyles the whole page (a class on the body), to the next painted frame. */
const restylePage = `
  const done = arguments[arguments.length - 1];
  ${pageTimers}
  (async () => {
    await frame();
    const start = performance.now();
    document.body.classList.toggle('bench-floor');
    await task();
    const script = performance.now() - start;
    await frame();
    await task();
    done({ script, frame: performance.now() - start });
  })();`;

async function measure(app, path, count) {
  progress(`${count} monsters: open the project`);
  await closeProject(app);
  await openProjectFile(app, path, `Bench ${count}`);
  await (await find(app, `//*[@role='tab'][${hasText('Quest')}]`, 'the Quest tab')).click();
  await (await find(app, `${shownPanelPath}//*[@role='listbox'][@aria-label='Quest stages']//*[@role='option'][@data-record-id='0']`, 'stage 0')).click();
  await (await find(app, `${shownPanelPath}//*[contains(@class,'battle-pane')]//*[@role='option'][@data-record-id='0']`, 'battle 0')).click();
  await find(app, `${shownPanelPath}//*[contains(@class,'app-editor-main')]//button[${hasText('Pick…')}]`, 'the enemy Pick…');
  progress(`${count} monsters: open the picker`);
  const opens = [];
  const floor = [];
  for (let i = 0; i < OPENS; i++) {
    opens.push(await app.driver.executeAsyncScript(openPicker));
    floor.push(await app.driver.executeAsyncScript(restylePage));
  }
  return { opens, floor };
}

const scratch = await mkdtemp(join(tmpdir(), 'nimbrel-picker-bench-'));
const app = await startApp();
try {
  await app.driver.manage().setTimeouts({ script: 60_000 });
  const paths = await rosterProjects(app, scratch, SIZES, SPRITES);
  const figures = Object.fromEntries(SIZES.map((n) => [n, []]));
  const floors = Object.fromEntries(SIZES.map((n) => [n, []]));
  for (let round = 0; round < ROUNDS; round++) {
    for (const count of round % 2 ? [...SIZES].reverse() : SIZES) {
      const { opens, floor } = await measure(app, paths[count], count);
      figures[count].push(...opens);
      floors[count].push(...floor);
    }
  }
  const part = (values, which) => median(values.map((v) => v[which]));
  const ms = (v) => `${v.toFixed(2).padStart(8)} ms`;
  const [large, small] = SIZES.map((n) => figures[n]);
  console.log(`Monster picker in the real window, ${SIZES[0]} monsters against ${SIZES[1]}, every panel mounted; medians of ${large.length} openings`);
  for (const which of ['script', 'frame']) {
    const a = part(large, which);
    const b = part(small, which);
    console.log(`open, ${which === 'script' ? 'script with the rows drawn' : 'to the next painted frame'}`.padEnd(40) + `${ms(a)} vs ${ms(b)} ${(a / b).toFixed(2).padStart(5)}×   (goal ≤ 1.25×)`);
  }
  const [a, b] = SIZES.map((n) => part(floors[n], 'frame'));
  console.log(`floor: the whole page restyled, to the next painted frame`.padEnd(40) + `${ms(a)} vs ${ms(b)} ${(a / b).toFixed(2).padStart(5)}×`);
  console.log(`rows put into the page: ${part(large, 'rows')} of ${SIZES[0]} vs ${part(small, 'rows')} of ${SIZES[1]}`);
} finally {
  await app.stop();
  await rm(scratch, { recursive: true, force: true });
}
