// Seeded runs of random edits over linked monsters, eggs and quest stages, with undo and redo in
// between. Steps share what they did not change with the live document's past, so an edit that
// reached a shared object in place would show here as a document no step ever held.
import { expect, test } from 'vitest';
import { ProjectStore } from './projectStore.svelte';
import { seededRandom } from './seededRandom';
import type { MoveDirection } from './schema';

const directions: MoveDirection[] = ['top', 'up', 'down', 'bottom'];

type Edit = (store: ProjectStore, pick: (n: number) => number) => void;

const edits: Edit[] = [
  (s) => void s.addMonster(),
  (s, pick) => s.deleteMonster(pick(s.data.monster.length)),
  (s, pick) => void s.moveMonster(pick(s.data.monster.length), directions[pick(4)]),
  (s, pick) => s.setMonsterName(pick(s.data.monster.length), `Name ${pick(1000)}`),
  (s, pick) => s.setMonsterStat(pick(s.data.monster.length), 'power', pick(200)),
  (s, pick) => s.addEvoLink(pick(s.data.monster.length), pick(s.data.monster.length)),
  (s, pick) => s.deleteEvoLink(pick(s.data.monster.length), 0),
  (s, pick) => s.setDefaultEvolution(pick(s.data.monster.length), pick(2) ? pick(s.data.monster.length) : null),
  (s, pick) => s.addConditionSet(pick(s.data.monster.length), 0),
  (s, pick) => void s.addCondition(pick(s.data.monster.length), 0, 0),
  (s, pick) => s.setConditionValue(pick(s.data.monster.length), 0, 0, 0, pick(15)),
  (s, pick) => s.setMonsterEnemyOnly(pick(s.data.monster.length), pick(2) === 1, true),
  (s) => void s.addEgg(),
  (s, pick) => s.setEggHatchMonster(pick(s.data.eggs.length), pick(s.data.monster.length)),
  (s, pick) => void s.moveEgg(pick(s.data.eggs.length), directions[pick(4)]),
  (s) => void s.addQuestStage(),
  (s, pick) => void s.addQuestBattle(pick(s.data.questStages.length)),
  (s, pick) => s.setQuestBattleEnemy(pick(s.data.questStages.length), 0, pick(s.data.monster.length))
];

test.each(Array.from({ length: 60 }, (_, i) => i + 1))('seed %i: undo and redo show only documents the store held', (seed) => {
  const random = seededRandom(seed);
  const pick = (n: number) => Math.floor(random() * Math.max(n, 1));
  const clock = { t: 1_000_000 };
  const store = new ProjectStore({ now: () => clock.t, random: () => 0.5 });
  for (let i = 0; i < 6; i++) store.addMonster(`M${i}`);
  // Opened as a file would be: no steps, nothing unsaved.
  store.load(JSON.parse(store.serialize()), null);
  // Steps may join (typing into one field does), so which document a step holds is not foretold:
  // every document undo and redo show must be one the store has shown before, and a redo must
  // come back to exactly where its undo started.
  const saved = store.serialize();
  const seen = new Set([saved]);
  const undoRedo = (redoToo: boolean) => {
    const before = store.serialize();
    store.undo();
    expect(seen.has(store.serialize())).toBe(true);
    if (!redoToo) return;
    store.redo();
    expect(store.serialize()).toBe(before);
  };

  for (let round = 0; round < 40; round++) {
    const roll = random();
    if (roll < 0.7) {
      clock.t += 1000;
      edits[pick(edits.length)](store, pick);
      seen.add(store.serialize());
    } else if (store.canUndo) undoRedo(roll < 0.85);
  }
  const redoAll = () => {
    while (store.canRedo) {
      store.redo();
      expect(seen.has(store.serialize())).toBe(true);
    }
  };
  redoAll();
  const last = store.serialize();
  while (store.canUndo) undoRedo(false);
  expect([store.serialize(), store.dirty]).toEqual([saved, false]);
  redoAll();
  expect(store.serialize()).toBe(last);
  expect(store.saveText().json).toBe(last);
});
