// Seeded runs of random edits over linked monsters, eggs and quest stages, with undo and redo in
// between. Steps share what they did not change with the live document's past, so an edit that
// reached a shared object in place would show here as a document no step ever held.
import { expect, test } from 'vitest';
import { admitDocument, RefusedDocument } from './admit';
import { powerKey, stageKey } from './catalogs';
import { createMonster, createProject, offersVariable } from './factories';
import { connectionBattlesMax, connectionBattlesMin } from './limits';
import { battlePowerBounds, conditionValueBounds, questBeatenMax, statFieldBounds } from './readers';
import { sampleRoster } from './fixtures/roster';
import { ProjectStore } from './projectStore.svelte';
import { seededRandom } from './seededRandom';
import type { ConditionOp, MoveDirection, ProjectDocument, StatDef, TimeOfDay, UnlockCondition } from './schema';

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

// Seeded runs of the store's own operations, with the values the editors' controls write: the
// saved text of every document they build must pass the gate unchanged, or a user's own save
// would open as something else.
const times: TimeOfDay[] = ['day', 'twilight', 'night'];
const ops: ConditionOp[] = ['=', '≠', '≥', '≤'];

/** What a number field of these bounds keeps of a typed number: above `max` it snaps to `max`, below `min` to `min`. */
const typed = (value: number, min: number, max: number) => (value > max ? max : value < min ? min : value);
const anyNumber = (pick: (n: number) => number) => pick(140_000) - 70_000;

function unlockAsChosen(s: ProjectStore, pick: (n: number) => number): UnlockCondition {
  switch (pick(4)) {
    case 0:
      return null;
    case 1:
      return { type: 'monsterRaised', value: s.data.monster.length > 0 && pick(3) > 0 ? pick(s.data.monster.length) : null };
    case 2:
      return { type: 'connectionBattles', value: typed(anyNumber(pick), connectionBattlesMin, connectionBattlesMax) };
    default:
      return { type: 'questBeaten', value: typed(anyNumber(pick), 1, questBeatenMax(s.data.questStages.length)) };
  }
}

/** A stat value as the monster detail's field of that stat writes it. */
function statAsTyped(def: StatDef, pick: (n: number) => number): number | null {
  if (def.kind === 'enum') {
    const shown = (def.options ?? []).filter((option) => !option.hidden);
    return shown.length > 0 ? shown[pick(shown.length)].value : null;
  }
  if (def.kind === 'attackId') return pick(4) === 0 ? null : typed(anyNumber(pick), def.min ?? 0, def.max ?? 116);
  const bounds = statFieldBounds(def);
  return typed(anyNumber(pick), bounds.min, bounds.max);
}

/** One of the entries, mostly one that holds something, so that the edits reach the conditions. */
function pickFilled<T>(entries: readonly T[], filled: (entry: T) => boolean, pick: (n: number) => number): number {
  const full = entries.map((entry, index) => [entry, index] as const).filter(([entry]) => filled(entry));
  return full.length > 0 && pick(4) > 0 ? full[pick(full.length)][1] : pick(entries.length);
}

/** A place for a condition edit: a monster, one of its links, sets and conditions, where it has them. */
function conditionPlace(s: ProjectStore, pick: (n: number) => number) {
  const owner = s.data.monster[pickFilled(s.data.monster, (monster) => monster.evoLinks.length > 0, pick)];
  const links = owner?.evoLinks ?? [];
  const link = pickFilled(links, (entry) => entry.conditionSets.length > 0, pick);
  const sets = links[link]?.conditionSets ?? [];
  const set = pickFilled(sets, (entry) => entry.conditions.length > 0, pick);
  const condition = pick(sets[set]?.conditions.length ?? 0);
  return { monster: owner?.id ?? 0, link, set, condition, owner, held: sets[set]?.conditions[condition] };
}

const rosterOperations: Edit[] = [
  (s) => void s.addMonster(),
  // These pick among the monsters there are.
  ...editsInRange.map((edit): Edit => (s, pick) => void (s.data.monster.length > 0 && edit(s, pick))),
  (s, pick) => {
    const monster = s.data.monster[pick(s.data.monster.length)];
    const defs = s.data.statCatalog.filter((def) => def.kind !== 'sprite');
    if (!monster || defs.length === 0) return;
    const def = defs[pick(defs.length)];
    // An enemy-only monster shows no stage field.
    if (!(def.key === stageKey && monster.enemyOnly)) s.setMonsterStat(monster.id, def.key, statAsTyped(def, pick));
  },
  (s, pick) => {
    // Switching on asks first when the monster has evolutions, and then leaves them.
    const id = pick(s.data.monster.length);
    const on = pick(2) === 1;
    s.setMonsterEnemyOnly(id, on, on && s.hasEvolutionInteractions(id));
  },
  (s, pick) => s.setDefaultEvolution(pick(s.data.monster.length), pick(2) ? pick(s.data.monster.length) : null),
  (s, pick) => void s.moveEgg(pick(s.data.eggs.length), directions[pick(4)]),
  (s, pick) => void (s.data.eggs.length > 0 && s.deleteEgg(pick(s.data.eggs.length))),
  (s, pick) => s.setEggUnlock(pick(s.data.eggs.length), unlockAsChosen(s, pick)),
  (s) => void s.addBackground(),
  (s, pick) => void (s.data.backgrounds.length > 0 && s.deleteBackground(pick(s.data.backgrounds.length))),
  (s, pick) => void s.moveBackground(pick(s.data.backgrounds.length), directions[pick(4)]),
  (s, pick) => s.setBackgroundUnlock(pick(s.data.backgrounds.length), unlockAsChosen(s, pick)),
  (s, pick) => s.setBackgroundMode(pick(s.data.backgrounds.length), pick(2) ? 'static' : 'timeShifted'),
  (s, pick) => {
    // "Set default" is offered only on a background without an unlock.
    const free = s.data.backgrounds.filter((background) => background.unlockCondition === null);
    if (free.length > 0) s.setDefaultBackground(free[pick(free.length)].id);
  },
  (s) => void s.addQuestStage(),
  (s, pick) => void (s.data.questStages.length > 0 && s.deleteQuestStage(pick(s.data.questStages.length))),
  (s, pick) => void s.moveQuestStage(pick(s.data.questStages.length), directions[pick(4)]),
  (s, pick) => s.setQuestStageBackground(pick(s.data.questStages.length), pick(3) && s.data.backgrounds.length ? pick(s.data.backgrounds.length) : null),
  (s, pick) => {
    // The stage offers a time only on a time-shifted background.
    const stage = s.data.questStages[pick(s.data.questStages.length)];
    const background = stage?.backgroundId == null ? undefined : s.data.backgrounds[stage.backgroundId];
    if (stage && background?.mode === 'timeShifted') s.setQuestStageTime(stage.id, times[pick(3)]);
  },
  (s, pick) => s.setQuestBattleEnemy(pick(s.data.questStages.length), pick(3), pick(s.data.monster.length)),
  (s, pick) => {
    const power = battlePowerBounds(s.data.statCatalog);
    s.setQuestBattlePower(pick(s.data.questStages.length), pick(3), typed(anyNumber(pick), power.min, power.max));
  },
  (s, pick) => s.deleteQuestBattle(pick(s.data.questStages.length), pick(3)),
  (s, pick) => void s.moveQuestBattle(pick(s.data.questStages.length), pick(3), directions[pick(4)]),
  (s, pick) => {
    const at = conditionPlace(s, pick);
    s.deleteCondition(at.monster, at.link, at.set, at.condition);
  },
  (s, pick) => {
    const at = conditionPlace(s, pick);
    s.deleteConditionSet(at.monster, at.link, at.set);
  },
  (s, pick) => {
    const at = conditionPlace(s, pick);
    s.deleteEvoLink(at.monster, at.link);
  }
];

/** The edits that make and change conditions, which the runs take as often as all the others together. */
const conditionOperations: Edit[] = [
  (s, pick) => s.addEvoLink(pick(s.data.monster.length), pick(s.data.monster.length)),
  (s, pick) => {
    const at = conditionPlace(s, pick);
    s.addConditionSet(at.monster, at.link);
  },
  (s, pick) => {
    const at = conditionPlace(s, pick);
    void s.addCondition(at.monster, at.link, at.set);
  },
  (s, pick) => {
    const at = conditionPlace(s, pick);
    const offered = s.data.conditionVariables.filter((variable) => offersVariable(variable, s.data.backgrounds.length));
    if (offered.length > 0) s.updateConditionVariable(at.monster, at.link, at.set, at.condition, offered[pick(offered.length)].id);
  },
  (s, pick) => {
    const at = conditionPlace(s, pick);
    s.setConditionOperator(at.monster, at.link, at.set, at.condition, ops[pick(4)]);
  },
  (s, pick) => {
    // The value as the condition's own control writes it.
    const at = conditionPlace(s, pick);
    const variable = s.data.conditionVariables.find((entry) => entry.id === at.held?.variableId);
    if (!variable) return;
    let value: number;
    if (variable.kind === 'boolean') value = pick(2);
    else if (variable.kind === 'background') value = pick(s.data.backgrounds.length);
    else {
      const bounds = conditionValueBounds(variable, s.data, at.owner);
      value = typed(anyNumber(pick), bounds.min, bounds.max);
    }
    s.setConditionValue(at.monster, at.link, at.set, at.condition, value);
  }
];

/** The catalogs a run starts from: the built-in ones, and ones whose bounds meet at their edges. */
const catalogs: [string, (doc: ProjectDocument) => void][] = [
  ['the built-in catalogs', () => {}],
  [
    'a stamina condition whose minimum lies above every max stamina of a fresh monster',
    (doc) => {
      doc.conditionVariables.find((variable) => variable.id === 'stamina')!.min = 5;
      // First, so that new conditions start on it.
      doc.conditionVariables.sort((a, b) => Number(b.id === 'stamina') - Number(a.id === 'stamina'));
    }
  ],
  [
    'a quest-stage condition whose minimum is 3, first among the variables',
    (doc) => {
      doc.conditionVariables.find((variable) => variable.id === 'questStageBeaten')!.min = 3;
      doc.conditionVariables.sort((a, b) => Number(b.id === 'questStageBeaten') - Number(a.id === 'questStageBeaten'));
    }
  ],
  ['a number stat bounded only above, by -3', (doc) => doc.statCatalog.push({ key: 'chill', name: 'Chill', kind: 'number', order: 20, max: -3 })],
  [
    'no power stat, and a monster from the file that holds a power of 999 all the same',
    (doc) => {
      doc.statCatalog = doc.statCatalog.filter((def) => def.key !== powerKey);
      doc.monster = [{ ...createMonster(0, 'Old', '#336699', doc.statCatalog), stats: { power: 999 } }];
    }
  ]
];

const fixedPointSeeds = Array.from({ length: 30 }, (_, i) => i + 1);

test.each(catalogs.flatMap(([name, catalog]) => fixedPointSeeds.map((seed) => [name, seed, catalog] as const)))(
  '%s, seed %i: what the store builds opens again as it was saved',
  (_, seed, catalog) => {
    const random = seededRandom(seed);
    const pick = (n: number) => Math.floor(random() * Math.max(n, 1));
    const store = new ProjectStore({ now: () => 0, random: () => 0.5 });
    const start = createProject();
    catalog(start);
    store.load(start, null);
    for (let step = 1; step <= 400; step++) {
      const operations = pick(2) ? conditionOperations : rosterOperations;
      operations[pick(operations.length)](store, pick);
      if (step % 50 === 0) {
        const saved = store.saveText().json;
        expect(JSON.stringify(admitDocument(JSON.parse(saved))), `step ${step}`).toBe(saved);
      }
    }
  }
);
