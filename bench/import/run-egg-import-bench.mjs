// Egg import in the real window: one egg whose tree has 200 monsters, 80 of them with a run of
// 15 sprites (1,200 sprites of 48 × 48), imported into an empty project, against the sprite copy
// alone (`import_sprites_from_nmbr` through the page's command channel, the entry the import
// itself uses) with the same number of copies from the same file, measured in the same run.
// - import: from the click on "Import" in the egg picker until the summary dialog is drawn (plan,
//   the store's one step, sprite copy, sprite list, the page redrawn with 200 more monsters, the
//   summary);
// - import's own work: from the eggs chosen until the step and the sprite list are both in place
//   (the flow's User Timing marks), split into plan, sprite copy (the store's step is made as the
//   copy starts, and the page redraws for it while the back end copies), and sprite list;
// - after that: the page's script until the summary is in the DOM (the views that read the sprites
//   updated, the summary mounted), then the wait for the next animation frame;
// - copy: from the command's call until its reply has been parsed.
// Both start from the same state: the empty project freshly opened, its working folder holding only
// the built-in pool (the import's changes are dropped by opening it again, the copy's files deleted).
// Goal: the import as the user waits for it at most 1.3 times the copy; the headline is that
// ratio, the import's own work is printed beside it. Medians in milliseconds, printed only.
// Usage: scripts/build.sh test nimbrel-app && node bench/import/run-egg-import-bench.mjs [build folder, default build/test]
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { pngBytes } = await import('../../e2e/images.mjs');
const { click, find, hasText, menu, until } = await import('../../e2e/page.mjs');
const { median } = await import('../common/realisticProject.mjs');
const { sized } = await import('../common/smoke.mjs');
const { reopenEmptyTarget } = await import('./emptyTarget.mjs');
const { createBlankProject, eggRecord, linkRecord, monsterRecord, openProjectFile, writeSeededProject } = await import(
  '../../e2e/seededProject.mjs'
);

const ROUNDS = Number(process.env.BENCH_RUNS ?? sized(5, 1));
const COLUMNS = sized([1, 8, 27, 50, 62, 52], [1, 2, 3]);
const MONSTERS = COLUMNS.reduce((a, b) => a + b);
const WITH_SPRITES = sized(80, 2);
const RUN = sized(15, 2);
const FIRST_SPRITE = 613;
const SPRITES = WITH_SPRITES * RUN;

/** Sprites with noisy pixels, so that they compress like drawn ones rather than flat colour. */
function spritePng(id) {
  let seed = id * 2654435761;
  const next = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) & 0xff;
  return pngBytes(48, 48, () => [next(), next(), next(), next() > 64 ? 255 : 0]);
}

/** Stage columns; each monster links to two of the next column, reaching all of it. */
function seedSource(doc) {
  const columns = [];
  let id = 0;
  for (const size of COLUMNS) columns.push(Array.from({ length: size }, () => id++));
  doc.monster = columns.flatMap((column, stage) => {
    const next = columns[stage + 1] ?? [];
    return column.map((monsterId, i) => {
      const targets = next.length === 0 ? [] : [i % next.length, (i * 7 + 3) % next.length];
      for (let j = i + column.length; j < next.length; j += column.length) targets.push(j);
      return monsterRecord(doc, {
        id: monsterId,
        name: `Member ${monsterId}`,
        stats: { stage: Math.min(stage, 5), spriteId: monsterId < WITH_SPRITES ? FIRST_SPRITE + monsterId * RUN : null },
        evoLinks: [...new Set(targets)].map((t) => linkRecord(next[t]))
      });
    });
  });
  doc.eggs = [eggRecord({ id: 0, name: 'Grove', hatchMonsterId: 0 })];
}

async function importRound(app, source) {
  await app.answerDialogs([source]);
  await menu(app, 'File', 'Import from .nmbr file…');
  // A row ticks its egg when clicked: the rows hold no check boxes of their own.
  await click(app, `//*[@role='dialog']//*[@role='option'][.//*[${hasText('Grove')}]]`, 'the egg');
  await until(app, `return document.querySelector('.import-count')?.textContent === '1 selected'`, 'the egg ticked');
  const { total, drawnAfter, shownAt } = await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const button = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'Import');
    const summary = () => [...document.querySelectorAll('[role=dialog]')].some((d) => d.textContent.includes('Import complete'));
    // The summary's arrival in the DOM is noted as it happens (the page's script after the store
    // step); the next animation frame follows.
    let shownAt = null;
    const watch = new MutationObserver(() => {
      if (shownAt === null && summary()) shownAt = performance.now();
    });
    watch.observe(document.body, { childList: true, subtree: true, characterData: true });
    const t0 = performance.now();
    button.click();
    const poll = () => {
      if (shownAt !== null) {
        watch.disconnect();
        requestAnimationFrame(() => done({ total: performance.now() - t0, drawnAfter: performance.now() - shownAt, shownAt }));
      } else requestAnimationFrame(poll);
    };
    poll();`);
  const text = await app.exec(`return [...document.querySelectorAll('[role=dialog]')].map((d) => d.textContent).join(' ')`);
  if (!text.includes(`Imported 1 egg, ${MONSTERS} monsters.`)) throw new Error(`unexpected summary: ${text}`);
  const marks = await app.exec(`const at = {};
    for (const mark of performance.getEntriesByType('mark')) if (mark.name.startsWith('egg-import:')) at[mark.name.slice(11)] = mark.startTime;
    performance.clearMarks();
    return at;`);
  await (await find(app, `//*[@role='dialog']//button[${hasText('OK')}]`, 'OK')).click();
  return {
    total,
    script: shownAt - marks.applied,
    draw: drawnAfter,
    work: marks.applied - marks.chosen,
    plan: marks.planned - marks.chosen,
    copy: marks.copied - marks.planned,
    apply: marks.applied - marks.copied
  };
}

async function copyRound(app, source, mappings) {
  return app.driver.executeAsyncScript(
    `const [srcNmbrPath, mappings, done] = arguments;
     const t0 = performance.now();
     window.__NIMBREL__.invoke('import_sprites_from_nmbr', { srcNmbrPath, mappings }).then((list) => {
       if (!Array.isArray(list) || list.length !== ${FIRST_SPRITE + SPRITES}) throw new Error('unexpected reply');
       done(performance.now() - t0);
     }, (error) => done('failed: ' + error));`,
    source,
    mappings
  );
}

const app = await startApp();
try {
  const blank = await createBlankProject(app);
  const target = await writeSeededProject(app, blank, 'Empty Target', (doc) => {
    doc.monster = [];
    doc.eggs = [];
  });
  const folder = join(app.xdg.root, 'bench-sprites');
  await mkdir(folder, { recursive: true });
  for (let i = 0; i < SPRITES; i++) await writeFile(join(folder, `${FIRST_SPRITE + i}.png`), spritePng(FIRST_SPRITE + i));
  const imported = await app.invoke('import_sprite_folder', { srcDir: folder });
  if (!imported.ok) throw new Error(imported.error);
  const source = await writeSeededProject(app, blank, 'Grove Source', seedSource);
  await openProjectFile(app, target, 'Empty Target');
  const copied = Array.from({ length: SPRITES }, (_, i) => FIRST_SPRITE + i);
  const mappings = copied.map((id) => ({ src: id, dest: id }));

  const rounds = [];
  const copyMs = [];
  for (let round = 0; round < ROUNDS; round++) {
    rounds.push(await importRound(app, source));
    await reopenEmptyTarget(app, target);
    const copy = await copyRound(app, source, mappings);
    if (typeof copy !== 'number') throw new Error(copy);
    copyMs.push(copy);
    const deleted = await app.invoke('delete_sprites', { ids: copied });
    if (!deleted.ok) throw new Error(deleted.error);
  }
  const copy = median(copyMs);
  const figure = (key) => median(rounds.map((round) => round[key]));
  const list = (values) => `[${values.map((v) => v.toFixed(0)).join(', ')}]`;
  console.log(`egg import, ${MONSTERS} monsters and ${SPRITES} sprites (medians of ${ROUNDS}, ms):`);
  console.log(
    `  as the user waits, "Import" clicked to summary drawn ${figure('total').toFixed(1)}   peer: import_sprites_from_nmbr alone ${copy.toFixed(1)}   ratio ${(figure('total') / copy).toFixed(2)}x (goal at most 1.3x)`
  );
  console.log(`    rounds: import ${list(rounds.map((r) => r.total))}, copy ${list(copyMs)}`);
  console.log(`  beside it, the import's own work, chosen to step and sprite list in place ${figure('work').toFixed(1)} (${(figure('work') / copy).toFixed(2)}x the peer)  ${list(rounds.map((r) => r.work))}`);
  console.log(`    plan ${figure('plan').toFixed(1)}, store step and sprite copy ${figure('copy').toFixed(1)}, sprite list ${figure('apply').toFixed(1)}`);
  console.log(`  after that: the page's script until the summary is in the DOM ${figure('script').toFixed(1)}  ${list(rounds.map((r) => r.script))}`);
  console.log(`    then until the next animation frame ${figure('draw').toFixed(1)}  ${list(rounds.map((r) => r.draw))}`);
} finally {
  await app.stop();
}
