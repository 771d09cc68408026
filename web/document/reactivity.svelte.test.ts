import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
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
