import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import v8 from 'node:v8';
import vm from 'node:vm';
import { createProject } from './factories';
import { ProjectStore } from './projectStore.svelte';

// The document is plain data, not deep reactive state: readers must still see every commit,
// undo, redo, sprite list and new document.
test('readers of the document and its figures update after each kind of change', () => {
  const store = new ProjectStore();
  const seen: string[] = [];
  const cleanup = $effect.root(() => {
    $effect(() => {
      seen.push(`${store.data.meta.rosterTitle}|${store.monsterCount}|${store.spriteWordsUsed}|${store.canUndo}|${store.dirty}`);
    });
  });
  flushSync();
  store.setRosterTitle('T');
  flushSync();
  store.addMonster();
  flushSync();
  store.undo();
  flushSync();
  store.setSprites([{ id: 0, width: 10, height: 10 }]);
  flushSync();
  store.clear();
  flushSync();
  cleanup();
  expect(seen).toEqual([
    '|0|1839|false|false',
    'T|0|1839|true|true',
    'T|1|1839|true|true',
    'T|0|1839|true|true',
    'T|0|1938|true|true',
    '|0|1839|false|false'
  ]);
});

// Lists over records compare items by identity, so an edited record must come back as a new object.
test('every commit, undo and redo hands out fresh records', () => {
  const store = new ProjectStore();
  store.addMonster();
  store.addMonster();
  const first = store.data.monster[0];
  const untouched = store.data.monster[1];
  store.setMonsterName(0, 'Renamed');
  const afterCommit = store.data.monster[0];
  expect(afterCommit).not.toBe(first);
  // Only what changed is new: a list over a large roster redraws one row.
  expect(store.data.monster[1]).toBe(untouched);
  expect(afterCommit.name).toBe('Renamed');
  store.undo();
  expect(store.data.monster[0]).not.toBe(afterCommit);
  expect(store.data.monster[0].name).toBe('New Monster');
  store.redo();
  expect(store.data.monster[0].name).toBe('Renamed');
  // The id index follows the fresh records, never an earlier step's.
  expect(store.monstersById.get(0)).toBe(store.data.monster[0]);
  store.undo();
  expect(store.monstersById.get(0)).toBe(store.data.monster[0]);
});

// Views over a part the step did not touch must see the same objects, or every mounted panel
// redraws on a keystroke in one monster's name.
test.each<[string, (store: ProjectStore) => void, string[]]>([
  ['a monster name', (store) => store.setMonsterName(0, 'Renamed'), ['monster']],
  ['an egg name', (store) => store.setEggName(0, 'Sun'), ['eggs']],
  ['the roster title', (store) => store.setRosterTitle('Title'), ['meta']],
  ['a new quest stage', (store) => store.addQuestStage(), ['questStages']]
])('a step on %s renews that part alone', (_, step, renewed) => {
  const store = new ProjectStore();
  store.addMonster();
  store.addEgg();
  const before = { ...store.data } as Record<string, unknown>;
  const text = JSON.stringify(store.data);
  step(store);
  const after = store.data as unknown as Record<string, unknown>;
  const changed = Object.keys(after).filter((key) => after[key] !== before[key]);
  expect(changed).toEqual(renewed);
  store.undo();
  expect(JSON.stringify(store.data)).toBe(text);
});

// A move renumbers only the records after it; readers of the others, and of what a renumbered
// record kept within it, see the same objects.
test('a move renews the records it renumbered alone, and an undo renews them again', () => {
  const store = new ProjectStore();
  for (let i = 0; i < 5; i++) store.addMonster();
  store.addEvoLink(3, 4);
  const before = [...store.data.monster];
  store.moveMonster(2, 'bottom');
  const after = store.data.monster;
  expect(after.slice(0, 2)).toEqual(before.slice(0, 2));
  after.slice(0, 2).forEach((monster, index) => expect(monster).toBe(before[index]));
  after.slice(2).forEach((monster) => expect(before).not.toContain(monster));
  expect(after.map((monster) => monster.id)).toEqual([0, 1, 2, 3, 4]);
  expect(after[2].stats).toBe(before[3].stats);
  expect(after[2].evoLinks[0]).not.toBe(before[3].evoLinks[0]);
  expect(after[2].evoLinks[0].targetId).toBe(3);
  store.undo();
  expect(store.data.monster[0]).toBe(after[0]);
  store.data.monster.slice(2).forEach((monster) => expect(after).not.toContain(monster));
  expect(store.data.monster[3].evoLinks[0].targetId).toBe(4);
  expect(store.monstersById.get(3)).toBe(store.data.monster[3]);
});

// A new sprite list (an import's copy, a Sprites-tab action) is no change to the records: a view of
// the records must not be worked out again for it, while every sprite figure and the save follow it.
test('a new sprite list reaches the sprite figures and the save, and leaves the readers of the records alone', () => {
  const store = new ProjectStore();
  store.addMonster();
  store.markSaved();
  let recordReads = 0;
  const figures: string[] = [];
  const cleanup = $effect.root(() => {
    $effect(() => {
      void store.data.monster;
      recordReads++;
    });
    $effect(() => {
      figures.push(`${store.spriteCount}|${store.spritesById.get(700)?.width}|${store.maxSpriteId}|${store.dirty}`);
    });
  });
  flushSync();
  const list = [...store.data.sprites, { id: 700, width: 10, height: 12 }];
  store.setSprites(list);
  flushSync();
  cleanup();
  expect(recordReads).toBe(1);
  expect(figures).toEqual(['0|undefined|612|false', '1|10|700|true']);
  expect(JSON.parse(store.serialize()).sprites).toEqual(list);
});

// The store lives as long as the page: a figure that a closed project's views read last must not
// keep that project's records and sprites alive once another document is in place.
test('a closed project leaves its records and sprites to the collector', async () => {
  v8.setFlagsFromString('--expose_gc');
  const collect = vm.runInNewContext('gc') as () => void;
  const store = new ProjectStore();
  const kept = (() => {
    const doc = createProject();
    doc.sprites = Array.from({ length: 700 }, (_, id) => ({ id, width: 8, height: 8 }));
    store.load(doc, '/r/closed.nmbr');
    store.addMonster();
    const refs = [new WeakRef(store.data.monster[0]), new WeakRef(doc.sprites[0])];
    const view = $effect.root(() => {
      $effect(() => {
        void [store.monstersById.size, store.spritesById.size, store.spriteWordsUsed, store.brokenSpriteRuns.length];
      });
    });
    flushSync();
    view();
    return refs;
  })();
  store.clear();
  // A weak reference holds its target until the task that made it has ended.
  await new Promise((resolve) => setTimeout(resolve));
  collect();
  expect(kept.map((ref) => ref.deref() === undefined)).toEqual([true, true]);
});
