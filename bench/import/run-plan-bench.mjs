// The egg import's work on the page for sources built to make it slow, against reading the same
// file, in the real window and the same run. Two sources, each at the roster's caps:
// - chains: 16 eggs hatching at 16 places of one chain of 2,000 monsters, so that every tree is
//   long and the trees overlap (the picker counts each egg's tree; the plan walks them all);
// - conditions: one egg whose monster's link holds 6,000 conditions on the current background,
//   spread over 16 backgrounds (each looked up by id in the source).
// Figures (medians, ms):
// - picker: from the menu row's click until the picker is drawn with its counts (the open dialog's
//   answer, load_project, parsing and checking the document, the counts, the dialog drawn);
// - plan: from the eggs chosen until the plan is made (the flow's User Timing marks: the name
//   matches and the plan);
// - peer: load_project and JSON.parse of its reply, in the page, through the same channel.
// Goal: each at most 2 times the peer. Printed only.
// Usage: scripts/build.sh test nimbrel-app && node bench/import/run-plan-bench.mjs [build folder, default build/test]
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');
const { find, hasText, menu, until } = await import('../../e2e/page.mjs');
const { reopenEmptyTarget } = await import('./emptyTarget.mjs');
const { createBlankProject, eggRecord, linkRecord, monsterRecord, openProjectFile, writeSeededProject } = await import(
  '../../e2e/seededProject.mjs'
);
const { median } = await import('../common/realisticProject.mjs');

const ROUNDS = Number(process.env.BENCH_RUNS ?? 5);
const CHAIN = 2000;
const CONDITIONS = 6000;

function chains(doc) {
  doc.monster = Array.from({ length: CHAIN }, (_, id) =>
    monsterRecord(doc, { id, name: `Link ${id}`, evoLinks: id + 1 < CHAIN ? [linkRecord(id + 1)] : [] })
  );
  doc.eggs = Array.from({ length: 16 }, (_, id) => eggRecord({ id, name: `Chain ${id}`, hatchMonsterId: id * (CHAIN / 16) }));
}

function conditions(doc) {
  doc.backgrounds = Array.from({ length: 16 }, (_, id) => ({ id, name: `Place ${id}`, mode: 'static', spriteId: null, unlockCondition: null }));
  const link = linkRecord(1);
  link.conditionSets = [
    { conditions: Array.from({ length: CONDITIONS }, (_, i) => ({ variableId: 'currentBackground', op: '=', value: i % 16 })) }
  ];
  doc.monster = [monsterRecord(doc, { id: 0, name: 'Wanderer', evoLinks: [link] }), monsterRecord(doc, { id: 1, name: 'Settler' })];
  doc.eggs = [eggRecord({ id: 0, name: 'Roamer', hatchMonsterId: 0 })];
}

async function importRound(app, source, eggs) {
  // The menu row's click and the picker's arrival are noted in the page as they happen.
  await app.exec(`
    window.__bench = {};
    const noteClick = (event) => {
      if (!event.target.closest?.('[role=menuitem]')?.textContent.includes('Import from .nmbr')) return;
      window.__bench.clicked = performance.now();
      document.removeEventListener('click', noteClick, true);
    };
    document.addEventListener('click', noteClick, true);
    const watch = new MutationObserver(() => {
      if (document.querySelectorAll('[role=dialog] .import-meta').length === ${eggs}) {
        watch.disconnect();
        window.__bench.shown = performance.now();
        requestAnimationFrame(() => (window.__bench.drawn = performance.now()));
      }
    });
    watch.observe(document.body, { childList: true, subtree: true });`);
  await app.answerDialogs([source]);
  await menu(app, 'File', 'Import from .nmbr file…');
  const picker = await until(app, `const b = window.__bench; return b.drawn && b.clicked ? b.drawn - b.clicked : null`, 'the picker drawn');
  await app.exec(`for (const box of document.querySelectorAll('[role=dialog] .import-row')) box.click();`);
  await until(app, `return document.querySelector('.import-count')?.textContent === '${eggs} selected'`, 'the eggs ticked');
  await (await find(app, `//*[@role='dialog']//button[${hasText('Import')}]`, 'Import')).click();
  await until(app, `return performance.getEntriesByName('egg-import:planned').length > 0`, 'the plan');
  const plan = await app.exec(`const at = (name) => performance.getEntriesByName(name)[0].startTime;
    const ms = at('egg-import:planned') - at('egg-import:chosen');
    performance.clearMarks();
    return ms;`);
  await (await find(app, `//*[@role='dialog']//button[${hasText('OK')}]`, 'OK in the summary')).click();
  return { picker, plan };
}

function readRound(app, source) {
  return app.driver.executeAsyncScript(
    `const [path, done] = arguments;
     const t0 = performance.now();
     window.__NIMBREL__.invoke('load_project', { path }).then((text) => {
       JSON.parse(text);
       done(performance.now() - t0);
     }, (error) => done('failed: ' + error));`,
    source
  );
}

const app = await startApp();
try {
  const blank = await createBlankProject(app);
  const target = await writeSeededProject(app, blank, 'Empty Target', (doc) => {
    doc.monster = [];
    doc.eggs = [];
  });
  const sources = [
    { name: 'chains', eggs: 16, path: await writeSeededProject(app, blank, 'Chains Source', chains) },
    { name: 'conditions', eggs: 1, path: await writeSeededProject(app, blank, 'Conditions Source', conditions) }
  ];
  await openProjectFile(app, target, 'Empty Target');
  console.log(`egg import on sources at the caps, against reading the source (medians of ${ROUNDS}, ms):`);
  for (const source of sources) {
    const rounds = [];
    const reads = [];
    for (let round = 0; round < ROUNDS; round++) {
      rounds.push(await importRound(app, source.path, source.eggs));
      await reopenEmptyTarget(app, target);
      const read = await readRound(app, source.path);
      if (typeof read !== 'number') throw new Error(read);
      reads.push(read);
    }
    const read = median(reads);
    const picker = median(rounds.map((r) => r.picker));
    const plan = median(rounds.map((r) => r.plan));
    console.log(`  ${source.name}: picker drawn ${picker.toFixed(1)}, plan ${plan.toFixed(1)}; peer, load_project + JSON.parse ${read.toFixed(1)}`);
    console.log(`    ratio to the peer: picker ${(picker / read).toFixed(2)}x, plan ${(plan / read).toFixed(2)}x (goal at most 2x)`);
  }
} finally {
  await app.stop();
}
