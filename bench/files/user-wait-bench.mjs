// Opening and saving as the user waits for them, in the real window: from the click on "Open
// Project…" (or the Ctrl+S key press) to the first frame drawn after the editor shows the opened
// project (or the unsaved-changes mark has gone), against the commands' own time in the back end
// during the same action (goal: at most 1.5 times). Beside the open's first frame, the time until
// the page is ready for the next action: every tab's panel built and painted, and the document's
// first undo step copied (the page's User Timing marks). A project of 613 sprites (64 × 64 PNGs)
// and the realistic roster of 1,000 monsters.
// Usage: scripts/build.sh bench && node bench/files/user-wait-bench.mjs [build folder, default build/bench]
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { By, Key, find, hasText, until } = await import('../../e2e/page.mjs');
const { makeProject, median, must, realisticJson } = await import('../common/realisticProject.mjs');
const { sized } = await import('../common/smoke.mjs');

const SPRITES = 613;
const MONSTERS = sized(1000, 20);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? sized(9, 1));
const READY_MARKS = ['editor:tabs-built', 'project:first-step'];

/**
 * Arms a watcher in the page: it notes the time of the next event of the kind, then checks the
 * condition every animation frame and resolves with the milliseconds from the event to the frame
 * in which the condition first held.
 */
function arm(app, eventKind, condition) {
  // The condition goes into the script's own text: the page's policy allows no evaluation of strings.
  return app.exec(
    `const [kind] = arguments;
     const holds = () => { ${condition} };
     window.__benchWait = new Promise((done) => {
       let start = null;
       document.addEventListener(kind, (e) => { start = window.__benchStart = e.timeStamp; }, { capture: true, once: true });
       const check = (now) => (start !== null && holds() ? done(now - start) : requestAnimationFrame(check));
       requestAnimationFrame(check);
     });
     return null;`,
    eventKind
  );
}

const waited = (app) => app.driver.executeAsyncScript('window.__benchWait.then(arguments[0]);');

/** Milliseconds from the last armed event until the page set every one of its ready marks since. */
const ready = (app) =>
  until(
    app,
    `const at = arguments[0].map((name) => performance.getEntriesByName(name).at(-1)?.startTime ?? -1);
     return at.every((t) => t >= window.__benchStart) ? Math.max(...at) - window.__benchStart : null;`,
    'the page ready for the next action',
    READY_MARKS
  );

/** The program commands' own milliseconds since the last call, by name. */
async function commandTimes(app) {
  const times = {};
  for (const { name, ms } of await must(app, 'plugin:test|command_times')) times[name] = (times[name] ?? 0) + ms;
  return times;
}

const total = (times) => Object.values(times).reduce((a, b) => a + b, 0);

const editorShown = `return location.pathname === '/project' && document.querySelector('.status-bar') !== null
  && document.body.innerText.includes('Benchmark Roster') && !document.querySelector('[aria-label="Unsaved changes"]')
  && !document.querySelector('[role=dialog]');`;
const saved = `return !document.querySelector('[aria-label="Unsaved changes"]');`;

async function run() {
  const scratch = await mkdtemp(join(tmpdir(), 'nimbrel-wait-bench-'));
  const app = await startApp();
  try {
    const json = await realisticJson(join(scratch, 'document.json'), SPRITES, MONSTERS);
    const project = join(scratch, 'Benchmark.nmbr');
    await makeProject(app, project, json, SPRITES);
    const figures = { open: [], ready: [], openCommands: [], save: [], saveCommands: [] };
    const detail = { open: {}, save: {} };
    const openButton = `//button[contains(normalize-space(.), 'Open Project')]`;
    for (let round = 0; round < ROUNDS; round++) {
      await find(app, openButton, 'the launch page');
      await commandTimes(app);
      await app.answerDialogs([project]);
      await arm(app, 'click', editorShown);
      await (await find(app, openButton)).click();
      figures.open.push(await waited(app));
      figures.ready.push(await ready(app));
      const openTimes = await commandTimes(app);
      figures.openCommands.push(total(openTimes));
      for (const [name, ms] of Object.entries(openTimes)) (detail.open[name] ??= []).push(ms);

      // One edit, so that there is something to save.
      const titleLabel = await find(app, `//label[${hasText('Title')}]`, 'the Title field');
      const title = await app.driver.findElement(By.id(await titleLabel.getAttribute('for')));
      await title.sendKeys('!');
      await until(app, 'return !!document.querySelector(\'[aria-label="Unsaved changes"]\')', 'the unsaved mark');
      await commandTimes(app);
      await arm(app, 'keydown', saved);
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
      figures.save.push(await waited(app));
      const saveTimes = await commandTimes(app);
      figures.saveCommands.push(total(saveTimes));
      for (const [name, ms] of Object.entries(saveTimes)) (detail.save[name] ??= []).push(ms);

      await (await find(app, `//button[contains(@class,'menu-trigger')][${hasText('File')}]`, 'menu File')).click();
      await (await find(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText('Close Project')}]]`)).click();
    }
    return { figures, detail, bytes: Buffer.byteLength(json) };
  } finally {
    await app.stop();
    await rm(scratch, { recursive: true, force: true });
  }
}

const { figures, detail, bytes } = await run();
const line = (what, wait, commands) =>
  console.log(
    `${what.padEnd(34)} ${wait.toFixed(1).padStart(7)} ms as the user waits   ${commands.toFixed(1).padStart(7)} ms in the commands   ratio ${(wait / commands).toFixed(2)} (goal ≤ 1.5)`
  );
console.log(`open and save in the real window, ${SPRITES} sprites, ${(bytes / 1e6).toFixed(2)} MB of roster JSON; medians of ${ROUNDS} rounds`);
line('open (click to editor drawn)', median(figures.open), median(figures.openCommands));
console.log(
  `${'  then ready for the next action'.padEnd(34)} ${median(figures.ready).toFixed(1).padStart(7)} ms after the click (every tab built, the undo copy made), ${(median(figures.ready) - median(figures.open)).toFixed(1)} ms after the first frame`
);
for (const [name, ms] of Object.entries(detail.open)) console.log(`  of which ${name.padEnd(24)} ${median(ms).toFixed(1).padStart(7)} ms`);
line('save (Ctrl+S to saved mark gone)', median(figures.save), median(figures.saveCommands));
for (const [name, ms] of Object.entries(detail.save)) console.log(`  of which ${name.padEnd(24)} ${median(ms).toFixed(1).padStart(7)} ms`);
