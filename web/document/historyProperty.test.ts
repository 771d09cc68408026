// Seeded runs of random edits over linked monsters, eggs and quest stages, with undo and redo in
// between. Steps share what they did not change with the live document's past, so an edit that
// reached a shared object in place would show here as a document no step ever held.
import { expect, test } from 'vitest';
import { RefusedDocument } from './admit';
import { sampleRoster } from './fixtures/roster';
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

// Seeded runs of damage a crafted file may carry: every document the gate lets through must take
// one edit of each kind and then save and reopen as itself, and none may make the gate throw
// anything but a refusal.
type Loose = Record<string, any>;

/** Every object and list of the document, for mutations that pick one. */
function containers(root: Loose): Loose[] {
  const found: Loose[] = [];
  const pending: Loose[] = [root];
  while (pending.length > 0) {
    const value = pending.pop()!;
    found.push(value);
    for (const child of Object.values(value)) if (typeof child === 'object' && child !== null) pending.push(child);
  }
  return found;
}

const hugeNumbers = [1e300, -1e300, 2 ** 53, 2.5, -1, 70000, 65536];
const ownKeys = ['__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf'];

type Mutation = (doc: Loose, pick: (n: number) => number) => void;

const mutations: Mutation[] = [
  // A huge or odd number in a numeric field anywhere.
  (doc, pick) => {
    const slots = containers(doc).flatMap((owner) => Object.keys(owner).filter((key) => typeof owner[key] === 'number').map((key) => [owner, key] as const));
    if (slots.length === 0) return;
    const [owner, key] = slots[pick(slots.length)];
    owner[key] = hugeNumbers[pick(hugeNumbers.length)];
  },
  // A key that names a member every object inherits, as JSON.parse makes it: an own key.
  (doc, pick) => {
    const owners = containers(doc).filter((owner) => !Array.isArray(owner));
    Object.defineProperty(owners[pick(owners.length)], ownKeys[pick(ownKeys.length)], { value: pick(2) ? 7 : { x: 1 }, enumerable: true, writable: true, configurable: true });
  },
  // A stat bound or a variable bound by a key that names such a member.
  (doc, pick) => (doc.conditionVariables[pick(doc.conditionVariables.length)].max = { stat: ownKeys[pick(ownKeys.length)] }),
  // Nesting around the depth limit, under a key the program does not know.
  (doc, pick) => {
    let value: Loose = {};
    for (let i = 40 + pick(60); i > 0; i--) value = [value];
    const owners = containers(doc).filter((owner) => !Array.isArray(owner));
    owners[pick(owners.length)].future = value;
  },
  // Many stat definitions, sprite ones among them, with values on some monsters.
  (doc, pick) => {
    for (let i = 0; i < 200; i++) doc.statCatalog.push({ key: `extra${i}`, kind: ['sprite', 'number', 'enum', 'attackId'][pick(4)], min: 0, max: 99 });
    for (const monster of doc.monster) monster.stats[`extra${pick(200)}`] = hugeNumbers[pick(hugeNumbers.length)];
  },
  // Repeated names and ids.
  (doc, pick) => {
    const list = [doc.monster, doc.eggs, doc.backgrounds, doc.questStages][pick(4)];
    if (list.length < 2) return;
    const [a, b] = [pick(list.length), pick(list.length)];
    list[a].id = list[b].id;
    if ('name' in list[a]) list[a].name = list[b].name;
  },
  // A colour that is not one.
  (doc, pick) => (doc.monster[pick(doc.monster.length)].color = ['red; position:fixed', '#ABCDEF', '#abc', 12][pick(4)])
];

/** Edits as the editors make them, each with values inside the ranges the editors keep. */
const editsInRange: Edit[] = [
  (s) => void s.addMonster(),
  (s, pick) => s.setMonsterName(pick(s.data.monster.length), `Name ${pick(1000)}`),
  (s, pick) => s.setMonsterStat(pick(s.data.monster.length), 'power', 100),
  (s, pick) => s.addEvoLink(pick(s.data.monster.length), pick(s.data.monster.length)),
  (s, pick) => s.setDefaultEvolution(pick(s.data.monster.length), pick(s.data.monster.length)),
  (s, pick) => s.addConditionSet(pick(s.data.monster.length), 0),
  (s, pick) => void s.addCondition(pick(s.data.monster.length), 0, 0),
  (s, pick) => s.updateConditionVariable(pick(s.data.monster.length), 0, 0, 0, ['age', 'injured', 'stamina'][pick(3)]),
  (s, pick) => void s.moveMonster(pick(s.data.monster.length), directions[pick(4)]),
  (s) => void s.addEgg(),
  (s, pick) => s.setEggHatchMonster(pick(s.data.eggs.length), pick(s.data.monster.length)),
  (s) => void s.addQuestStage(),
  (s, pick) => void s.addQuestBattle(pick(s.data.questStages.length)),
  (s, pick) => s.setQuestBattleEnemy(pick(s.data.questStages.length), 0, pick(s.data.monster.length)),
  (s, pick) => s.deleteMonster(pick(s.data.monster.length))
];

test.each(Array.from({ length: 40 }, (_, i) => i + 1))('seed %i: a damaged file is refused, or edits, saves and reopens as itself', (seed) => {
  const random = seededRandom(seed);
  const pick = (n: number) => Math.floor(random() * Math.max(n, 1));
  const doc: Loose = JSON.parse(JSON.stringify(sampleRoster()));
  for (let i = 1 + pick(3); i > 0; i--) mutations[pick(mutations.length)](doc, pick);
  const store = new ProjectStore({ now: () => 0, random: () => 0.5 });
  try {
    store.load(JSON.parse(JSON.stringify(doc)), null);
  } catch (error) {
    expect(error).toBeInstanceOf(RefusedDocument);
    return;
  }
  for (const edit of editsInRange) if (store.data.monster.length > 0) edit(store, pick);
  const saved = store.serialize();
  const reopened = new ProjectStore({ random: () => 0.5 });
  reopened.load(JSON.parse(saved), null);
  expect(reopened.serialize()).toBe(saved);
});
