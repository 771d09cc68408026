// The Monsters tab in the real window, every panel of the editor mounted as the user has it: the
// realistic roster of 1,000 monsters against the same roster of 50, opened in turn in the same
// window and run, with an unbound text input in the same window as the floor of a keystroke.
// - keystroke: one real key press in the selected monster's name field;
// - floor: the same key press in a bare <input> added to the page, bound to nothing;
// - search: one key press in the tab's search field (typing "monster 1", then clearing it);
// - move to bottom: the first monster's "Move to bottom" button, with the gallery shown.
// Each figure has two parts: the page's script (from the event to the end of the task and the
// updates it queued) and the wait to the next painted frame. Key presses come from WebDriver, so
// the browser's own key handling and text editing are in both sides.
// A first round of both sizes is run and not counted: the page's code is then as warm for the
// first counted round as for the others, whichever size goes first.
// Goals: 1,000 monsters at most 1.25 times 50 (move to bottom 1.5 times), and the script of a
// keystroke at 1,000 monsters at most 1.5 times the floor's. Figures are printed, never asserted.
// Usage: scripts/build.sh bench nimbrel-app && node bench/editors/run-monsters-tab-bench.mjs [build folder, default build/bench]
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { Key, find, hasText, until } = await import('../../e2e/page.mjs');
const { openProjectFile } = await import('../../e2e/seededProject.mjs');
const { closeProject, median, rosterProjects } = await import('../common/realisticProject.mjs');
const { pageTimers } = await import('../common/pageTimers.mjs');

const SPRITES = 613;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);
const WARMUP_ROUNDS = Number(process.env.BENCH_WARMUP ?? 1);
const KEYS = Number(process.env.BENCH_KEYS ?? 15);
const MOVES = Number(process.env.BENCH_MOVES ?? 9);
const SIZES = [1000, 50];

/**
 * In the page: notes the time of the next event of `kind` (its own time stamp), then resolves
 * with the script's share (to a task queued after that event's task, so after the updates its
 * handlers queued as microtasks) and the wait to the next painted frame (a task queued from the
 * frame's callback runs after that frame's style, layout and paint).
 */
const armScript = `
  const kind = arguments[0];
  ${pageTimers}
  window.__benchStep = new Promise((done) => {
    let start = null;
    document.addEventListener(kind, (e) => { start ??= e.timeStamp; }, { capture: true, once: true });
    window.addEventListener('input', async function measured() {
      if (start === null) return;
      window.removeEventListener('input', measured);
      await task();
      const script = performance.now() - start;
      await new Promise((r) => requestAnimationFrame(() => r()));
      await task();
      done({ script, frame: performance.now() - start });
    });
  });
  return null;`;

const stepResult = (app) => app.driver.executeAsyncScript('window.__benchStep.then(arguments[0]);');

/** Types `text` into the focused element one key at a time; answers each key's figures. */
async function typeMeasured(app, text) {
  const figures = [];
  for (const key of text) {
    await app.driver.executeScript(armScript, 'keydown');
    await app.driver.actions().sendKeys(key).perform();
    figures.push(await stepResult(app));
  }
  return figures;
}

async function focus(app, script, ...args) {
  await app.driver.executeScript(`const el = (() => { ${script} })(); el.focus(); return null;`, ...args);
}

const monstersTab = `//*[@role='tab'][${hasText('Monsters')}]`;
// Every tab's panel stays mounted; only the shown one counts.
const shownPanel = '.main-tab-panel:not([hidden])';
const shownPanelPath = `//*[contains(@class,'main-tab-panel')][not(@hidden)]`;
const searchField = `return document.querySelector('${shownPanel} .app-editor-sidebar input[type=search]');`;
const progress = (text) => process.stderr.write(`${text}\n`);

async function clearSearch(app) {
  await focus(app, searchField);
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys(Key.BACK_SPACE).perform();
  await until(app, `return document.querySelector('${shownPanel} .app-editor-sidebar input[type=search]').value === ''`, 'an empty search');
}

/** Selects the monster through the search and its row in the list, then clears the search. */
async function selectMonster(app, id) {
  await focus(app, searchField);
  await app.driver.actions().sendKeys(`Monster ${id}`).perform();
  const row = await find(app, `${shownPanelPath}//*[@role='listbox']//*[@role='option'][@data-record-id='${id}']`, `the row of monster ${id}`);
  await row.click();
  await until(app, `return document.querySelector('${shownPanel} .app-detail') !== null`, 'the monster detail');
  await clearSearch(app);
}

/** In the page: the first row's "Move to bottom", from the click to its task's end and to the next frame. */
const moveToBottom = `
  const done = arguments[arguments.length - 1];
  ${pageTimers}
  (async () => {
    const list = document.querySelector('${shownPanel} .app-editor-sidebar [role=listbox]');
    list.scrollTop = 0;
    list.dispatchEvent(new Event('scroll'));
    await task(); await frame(); await frame();
    // The reorder buttons stand beside their option, in the row's slot.
    const button = list.querySelector('[role=option][data-record-id="0"]').parentElement.querySelector('[aria-label="Move to bottom"]');
    const start = performance.now();
    button.click();
    await task();
    const script = performance.now() - start;
    await frame();
    await task();
    done({ script, frame: performance.now() - start });
  })();`;

async function measure(app, path, count) {
  progress(`${count} monsters: open`);
  await closeProject(app);
  await openProjectFile(app, path, `Bench ${count}`);
  await (await find(app, monstersTab, 'the Monsters tab')).click();
  await find(app, `${shownPanelPath}//*[contains(@class,'app-tile')][@data-record-id='0']`, 'the gallery');

  progress(`${count} monsters: search`);
  await focus(app, searchField);
  const search = await typeMeasured(app, 'monster 1');
  await clearSearch(app);

  progress(`${count} monsters: name field and floor`);
  await selectMonster(app, Math.floor(count / 2));
  await focus(app, `return document.querySelector('${shownPanel} .app-detail input[type=text]');`);
  const keystroke = await typeMeasured(app, 'abcdefghijklmnopqrstuvwxyz'.slice(0, KEYS));

  await app.driver.executeScript(`
    const input = document.createElement('input');
    input.id = 'bench-floor';
    input.style.cssText = 'position:fixed;left:8px;bottom:8px;z-index:9999';
    document.body.append(input);
    input.focus();
    return null;`);
  const floor = await typeMeasured(app, 'abcdefghijklmnopqrstuvwxyz'.slice(0, KEYS));
  await app.driver.executeScript(`document.getElementById('bench-floor').remove(); return null;`);

  // The gallery, not the detail, is the main pane while monsters move.
  await (await find(app, `${shownPanelPath}//*[contains(@class,'app-detail')]//button[${hasText('← Back')}]`, 'Back')).click();
  await find(app, `${shownPanelPath}//*[contains(@class,'app-tile')][@data-record-id='0']`, 'the gallery');
  progress(`${count} monsters: move to bottom`);
  const move = [];
  for (let i = 0; i < MOVES; i++) move.push(await app.driver.executeAsyncScript(moveToBottom));
  return { search, keystroke, floor, move };
}

const scratch = await mkdtemp(join(tmpdir(), 'nimbrel-monsters-bench-'));
const app = await startApp();
try {
  await app.driver.manage().setTimeouts({ script: 60_000 });
  const paths = await rosterProjects(app, scratch, SIZES, SPRITES);
  const figures = Object.fromEntries(SIZES.map((n) => [n, { search: [], keystroke: [], floor: [], move: [] }]));
  for (let round = 0; round < WARMUP_ROUNDS; round++) for (const count of SIZES) await measure(app, paths[count], count);
  for (let round = 0; round < ROUNDS; round++) {
    for (const count of round % 2 ? [...SIZES].reverse() : SIZES) {
      const got = await measure(app, paths[count], count);
      for (const [key, values] of Object.entries(got)) figures[count][key].push(...values);
    }
  }
  const [large, small] = SIZES.map((n) => figures[n]);
  const part = (values, which) => median(values.map((v) => v[which]));
  const ms = (v) => `${v.toFixed(2).padStart(7)} ms`;
  console.log(`Monsters tab in the real window, ${SIZES[0]} monsters against ${SIZES[1]}, every panel mounted; medians of ${ROUNDS} rounds after ${WARMUP_ROUNDS} not counted`);
  console.log(`${''.padEnd(30)} ${'script'.padEnd(34)} to the next painted frame`);
  const row = (label, key, goal) => {
    const cells = ['script', 'frame'].map((which) => {
      const a = part(large[key], which);
      const b = part(small[key], which);
      return `${ms(a)} vs ${ms(b)} ${(a / b).toFixed(2).padStart(5)}×`;
    });
    console.log(`${label.padEnd(30)} ${cells.join('   ')}   (goal ≤ ${goal}×)`);
  };
  row('one keystroke in a name field', 'keystroke', 1.25);
  row('one keystroke in the search', 'search', 1.25);
  row('move to bottom', 'move', 1.5);
  for (const count of SIZES) {
    const ours = part(figures[count].keystroke, 'script');
    const floor = part(figures[count].floor, 'script');
    console.log(
      `name-field keystroke at ${String(count).padStart(4)} monsters against an unbound input: script ${ms(ours)} vs ${ms(floor)} ${(ours / floor).toFixed(2)}× (goal ≤ 1.5× at ${SIZES[0]}); frame ${ms(part(figures[count].keystroke, 'frame'))} vs ${ms(part(figures[count].floor, 'frame'))}`
    );
  }
} finally {
  await app.stop();
  await rm(scratch, { recursive: true, force: true });
}
