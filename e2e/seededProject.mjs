// A project with a prepared roster, opened in the running program the way a user opens one: the
// program creates a blank project, the test edits its roster document, the program's own save
// command seals it into a new project file, and File ▸ Open Project… opens that file.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { find, hasText, until } from './page.mjs';

/** A monster record with the catalog's default stats and the given fields. */
export function monsterRecord(doc, fields) {
  const stats = {};
  for (const def of doc.statCatalog) stats[def.key] = def.kind === 'sprite' ? null : (def.default ?? def.min ?? 0);
  return {
    name: '',
    color: '#888888',
    enemyOnly: false,
    evoLinks: [],
    defaultEvolutionId: null,
    authors: [],
    ...fields,
    stats: { ...stats, ...fields.stats }
  };
}

export function eggRecord(fields) {
  return { name: '', baseSpriteId: null, hatchMonsterId: null, unlockCondition: null, authors: [], ...fields };
}

export function linkRecord(targetId) {
  return { targetId, conditionSets: [], authors: [] };
}

/**
 * One tree in stage columns from `first`: every monster of a column links to two or three of the
 * next column (together reaching every monster of that column) and has a default evolution into
 * it, so a member has about 2.8 outgoing edges.
 */
export function stagedTree(doc, first, sizes) {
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
  return { monsters, columns };
}

/** The column sizes of the big tree of the Evolutions tests and benchmark: 220 members. */
export const bigTreeColumns = [1, 8, 30, 55, 68, 58];

/** From the launch page: creates a blank project through "+ New Project"; answers its path. */
export async function createBlankProject(app) {
  const folder = join(app.xdg.root, 'rosters');
  await mkdir(folder, { recursive: true });
  const blank = join(folder, 'Blank.nmbr');
  await app.answerDialogs([blank]);
  await (await find(app, `//button[${hasText('+ New Project')}]`, 'button "+ New Project"')).click();
  await until(app, `return document.body.innerText.includes('Untitled Roster')`, 'the new project');
  return blank;
}

/**
 * Writes a project file through the program's own save command: the blank project's roster as
 * `edit` changes it, with the sprites of the working folder as they are now; `finish` changes its
 * text, for what no JSON writer writes. Answers its path.
 */
export async function writeSeededProject(app, blank, name, edit, finish = (text) => text) {
  const json = await app.invoke('load_project', { path: blank });
  assert.ok(json.ok, json.error);
  const doc = JSON.parse(json.value);
  edit(doc);
  doc.meta.rosterTitle = name;
  const seeded = join(dirname(blank), `${name}.nmbr`);
  const saved = await app.invoke('save_project', { path: seeded, projectJson: finish(JSON.stringify(doc)) });
  assert.ok(saved.ok, saved.error);
  return seeded;
}

/** Opens a project file through File ▸ Open Project… and waits for its roster title. */
export async function openProjectFile(app, path, title) {
  await app.answerDialogs([path]);
  await (await find(app, `//button[contains(@class,'menu-trigger')][${hasText('File')}]`, 'menu File')).click();
  await (await find(app, `//*[@role='menuitem'][.//span[contains(@class,'menu-label')][${hasText('Open Project…')}]]`, 'Open Project…')).click();
  // The launch page's recent list may name the project too: the editor page must show it.
  await until(
    app,
    `return document.querySelector('.editor-page:not([aria-busy=true])')?.innerText.includes(arguments[0])`,
    `the project ${title}`,
    title
  );
  await until(app, `return !document.querySelector('[role=dialog]')`, 'no dialog');
}

/** From the launch page: opens a project whose roster `edit` prepared from a blank one. */
export async function openSeededProject(app, name, edit) {
  const blank = await createBlankProject(app);
  await openProjectFile(app, await writeSeededProject(app, blank, name, edit), name);
}
