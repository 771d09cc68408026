import { describe, expect, test } from 'vitest';
import type { EggImportPlan } from './eggImportPlan';
import { createEgg, createEvoLink, createMonster, createQuestBattle } from './factories';
import { ProjectStore } from './projectStore.svelte';

const me = 'c'.repeat(64);

function store() {
  const s = new ProjectStore({ random: () => 0.5 });
  s.connectAuthor({ publicId: me, name: 'Me' });
  return s;
}

/** Whether the call recorded exactly the given number of steps and changed the document accordingly. */
function steps(s: ProjectStore, run: () => unknown): { result: unknown; steps: number } {
  const before = s.serialize();
  let depth = 0;
  while (s.canUndo) {
    s.undo();
    depth++;
  }
  for (let i = 0; i < depth; i++) s.redo();
  expect(s.serialize()).toBe(before);
  const result = run();
  let after = 0;
  while (s.canUndo) {
    s.undo();
    after++;
  }
  for (let i = 0; i < after; i++) s.redo();
  return { result, steps: after - depth };
}

describe('adds at the caps', () => {
  test.each<[string, (s: ProjectStore) => void, (s: ProjectStore) => unknown]>([
    ['egg', (s) => Array.from({ length: 16 }, () => s.addEgg()), (s) => s.addEgg()],
    ['background', (s) => Array.from({ length: 16 }, () => s.addBackground()), (s) => s.addBackground()],
    ['quest stage', (s) => Array.from({ length: 50 }, () => s.addQuestStage()), (s) => s.addQuestStage()],
    [
      'battle',
      (s) => {
        s.addQuestStage();
        Array.from({ length: 10 }, () => s.addQuestBattle(0));
      },
      (s) => s.addQuestBattle(0)
    ],
    ['battle of a missing stage', () => {}, (s) => s.addQuestBattle(3)]
  ])('%s: refused with null, no step', (_name, fill, add) => {
    const s = store();
    fill(s);
    expect(steps(s, () => add(s))).toEqual({ result: null, steps: 0 });
  });

  test('below the cap each add is one step with the next id and the default name', () => {
    const s = store();
    s.addEgg();
    expect(steps(s, () => s.addEgg())).toEqual({ result: { ...createEgg(1), authors: [me] }, steps: 1 });
    expect(s.addMonster()).toMatchObject({ id: 0, name: 'New Monster', authors: [me] });
    expect(s.data.monster[0].color).toMatch(/^#[0-9a-f]{6}$/);
    expect(s.addQuestStage()).toEqual({ id: 0, backgroundId: null, timeOfDay: null, battles: [] });
    expect(s.addQuestBattle(0)).toEqual(createQuestBattle());
  });
});

describe('default background', () => {
  test('the first added background becomes the default, later ones do not', () => {
    const s = store();
    s.addBackground();
    s.addBackground();
    expect(s.data.settings.defaultBackgroundId).toBe(0);
  });

  test('setting the same default again records nothing', () => {
    const s = store();
    s.addBackground();
    s.addBackground();
    expect(steps(s, () => s.setDefaultBackground(0)).steps).toBe(0);
    expect(steps(s, () => s.setDefaultBackground(1)).steps).toBe(1);
  });

  test('a default that gains an unlock is no longer the default; another background keeps it', () => {
    const s = store();
    s.addBackground();
    s.addBackground();
    s.setBackgroundUnlock(1, { type: 'connectionBattles', value: 1 });
    expect(s.data.settings.defaultBackgroundId).toBe(0);
    const unlock = { type: 'connectionBattles' as const, value: 2 };
    expect(steps(s, () => s.setBackgroundUnlock(0, unlock)).steps).toBe(1);
    expect(s.data.settings.defaultBackgroundId).toBeNull();
    expect(s.data.backgrounds[0].unlockCondition).toEqual(unlock);
    expect(s.data.backgrounds[0].unlockCondition).not.toBe(unlock);
    expect(steps(s, () => s.setBackgroundUnlock(0, { ...unlock })).steps).toBe(0);
  });
});

describe('field edits', () => {
  function roster() {
    const s = store();
    s.addMonster('A');
    s.addEgg('E');
    s.addBackground('B');
    s.addQuestStage();
    s.addQuestBattle(0);
    return s;
  }

  test.each<[string, (s: ProjectStore, v: number) => void, (s: ProjectStore) => unknown, (s: ProjectStore) => void]>([
    ['monster name', (s, v) => s.setMonsterName(0, `M${v}`), (s) => s.data.monster[0].name, (s) => s.setMonsterName(5, 'x')],
    ['monster stat', (s, v) => s.setMonsterStat(0, 'power', v), (s) => s.data.monster[0].stats.power, (s) => s.setMonsterStat(0, 'nope', 1)],
    ['egg sprite', (s, v) => s.setEggBaseSprite(0, v), (s) => s.data.eggs[0].baseSpriteId, (s) => s.setEggBaseSprite(1, 3)],
    ['egg unlock', (s, v) => s.setEggUnlock(0, { type: 'questBeaten', value: v }), (s) => s.data.eggs[0].unlockCondition, (s) => s.setEggUnlock(3, null)],
    ['background sprite', (s, v) => s.setBackgroundSprite(0, v), (s) => s.data.backgrounds[0].spriteId, (s) => s.setBackgroundSprite(2, 1)],
    ['battle power', (s, v) => s.setQuestBattlePower(0, 0, v), (s) => s.data.questStages[0].battles[0].power, (s) => s.setQuestBattlePower(0, 1, 1)]
  ])('%s: a burst of edits is one step back to the start; a missing target or an unchanged value records none', (_name, set, read, noop) => {
    const s = roster();
    const start = read(s);
    expect(
      steps(s, () => {
        for (let v = 1; v <= 3; v++) set(s, v);
      }).steps
    ).toBe(1);
    const last = read(s);
    expect(steps(s, () => set(s, 3)).steps).toBe(0);
    expect(steps(s, () => noop(s)).steps).toBe(0);
    expect(read(s)).toEqual(last);
    s.undo();
    expect(read(s)).toEqual(start);
  });

  test('different fields of one record are separate steps', () => {
    const s = roster();
    expect(
      steps(s, () => {
        s.setMonsterName(0, 'Renamed');
        s.setMonsterColor(0, '#123456');
        s.setMonsterEnemyOnly(0, true);
      }).steps
    ).toBe(3);
  });

  test('credits: trimmed, cut to 64 characters, once per text, under the user; removal by position', () => {
    const s = store();
    expect(s.addCredit('  Sprites by Jo ')).toBe(true);
    expect(s.addCredit('Sprites by Jo')).toBe(false);
    for (const nothing of ['', ' \t  ']) expect(steps(s, () => expect(s.addCredit(nothing)).toBe(false)).steps).toBe(0);
    s.connectAuthor(null);
    expect(s.addCredit('x'.repeat(80))).toBe(true);
    expect(s.data.meta.credits).toEqual([
      { text: 'Sprites by Jo', authorId: me },
      { text: 'x'.repeat(64), authorId: null }
    ]);
    expect(steps(s, () => s.removeCredit(2)).steps).toBe(0);
    s.removeCredit(0);
    expect(s.data.meta.credits.map((c) => c.text)).toEqual(['x'.repeat(64)]);
  });
});

describe('evolution edits', () => {
  function withLink() {
    const s = store();
    s.addMonster('A');
    s.addMonster('B');
    s.addEvoLink(0, 1);
    s.addConditionSet(0, 0);
    expect(s.addCondition(0, 0, 0)).toBe(true);
    return s;
  }

  test.each<[string, number, number]>([
    ['careMistakes', 50, 5],
    ['injured', 50, 0],
    ['currentBackground', 50, 0],
    ['stamina', 50, 0],
    ['age', 150, 99],
    ['age', -4, 0]
  ])('changing the variable to %s fits %i to %i', (variableId, value, fitted) => {
    const s = withLink();
    for (let i = 0; i < 3; i++) s.addBackground();
    s.updateConditionVariable(0, 0, 0, 0, 'age');
    s.setConditionValue(0, 0, 0, 0, value);
    s.setConditionOperator(0, 0, 0, 0, '≥');
    s.updateConditionVariable(0, 0, 0, 0, variableId);
    expect(s.data.monster[0].evoLinks[0].conditionSets[0].conditions[0]).toEqual({ variableId, op: '≥', value: fitted });
  });

  test('a background value in range and a boolean 1 stay; an unknown variable changes nothing', () => {
    const s = withLink();
    for (let i = 0; i < 3; i++) s.addBackground();
    const condition = () => s.data.monster[0].evoLinks[0].conditionSets[0].conditions[0];
    s.setConditionValue(0, 0, 0, 0, 2);
    s.updateConditionVariable(0, 0, 0, 0, 'currentBackground');
    expect(condition().value).toBe(2);
    s.setConditionValue(0, 0, 0, 0, 1);
    s.updateConditionVariable(0, 0, 0, 0, 'traited');
    expect(condition().value).toBe(1);
    expect(steps(s, () => s.updateConditionVariable(0, 0, 0, 0, 'nothing')).steps).toBe(0);
    expect(condition().variableId).toBe('traited');
  });

  // A condition naming no background would be dropped by the next open: the user's own edit never makes one.
  test('without a background, a condition cannot take the background variable until one is added', () => {
    const s = withLink();
    const condition = () => s.data.monster[0].evoLinks[0].conditionSets[0].conditions[0];
    expect(steps(s, () => s.updateConditionVariable(0, 0, 0, 0, 'currentBackground')).steps).toBe(0);
    expect(condition().variableId).toBe('careMistakes');
    s.addBackground();
    s.updateConditionVariable(0, 0, 0, 0, 'currentBackground');
    expect(condition()).toEqual({ variableId: 'currentBackground', op: '=', value: 0 });
    const reopened = new ProjectStore();
    reopened.load(JSON.parse(s.serialize()), null);
    expect(reopened.serialize()).toBe(s.serialize());
  });

  test('a new condition passes over a first variable that is the background one until a background exists', () => {
    const s = withLink();
    const doc = JSON.parse(s.serialize());
    const isBackground = (variable: { kind?: string }) => variable.kind === 'background';
    doc.conditionVariables = [...doc.conditionVariables.filter(isBackground), { id: 'x', name: 'X', kind: 'number', min: 3, max: 9 }];
    doc.monster[0].evoLinks[0].conditionSets[0].conditions = [];
    s.load(doc, null);
    s.addCondition(0, 0, 0);
    s.addBackground();
    s.addCondition(0, 0, 0);
    expect(s.data.monster[0].evoLinks[0].conditionSets[0].conditions).toEqual([
      { variableId: 'x', op: '=', value: 3 },
      { variableId: 'currentBackground', op: '=', value: 0 }
    ]);
  });

  test('out-of-range targets change nothing and record nothing', () => {
    const s = withLink();
    for (const run of [
      () => s.addEvoLink(9, 0),
      () => s.deleteEvoLink(0, 3),
      () => s.addConditionSet(0, 1),
      () => s.deleteConditionSet(0, 0, 1),
      () => expect(s.addCondition(0, 0, 4)).toBe(false),
      () => s.deleteCondition(0, 0, 0, 1),
      () => s.setDefaultEvolution(7, 0),
      () => s.setEggHatchMonster(0, 1),
      () => expect(s.pasteConditionsInto(0, 0, 2, [])).toBe(false),
      () => expect(s.pasteConditionSetNew(1, 0, { conditions: [] })).toBe(false),
      () => s.pasteMonsterStats(4, {}),
      () => s.setConditionOperator(0, 0, 0, 1, '='),
      () => s.setConditionValue(0, 1, 0, 0, 3)
    ]) {
      expect(steps(s, run).steps).toBe(0);
    }
  });

  test('without condition variables addCondition adds nothing', () => {
    // Documents of this program always carry the catalog; only an operation-free arrangement lacks it.
    class WithoutVariables extends ProjectStore {
      dropVariables() {
        this.doc.conditionVariables = [];
        this.commit();
      }
    }
    const s = new WithoutVariables();
    s.addMonster();
    s.addEvoLink(0, 0);
    s.addConditionSet(0, 0);
    s.dropVariables();
    expect(steps(s, () => expect(s.addCondition(0, 0, 0)).toBe(false)).steps).toBe(0);
  });

  test("a condition's operator and value: same-field edits join, the link is stamped, an equal value records nothing", () => {
    const s = withLink();
    s.removeOwnCredit();
    expect(s.data.monster[0].evoLinks[0].authors).toEqual([]);
    expect(
      steps(s, () => {
        s.setConditionValue(0, 0, 0, 0, 3);
        s.setConditionValue(0, 0, 0, 0, 4);
      }).steps
    ).toBe(1);
    expect(s.data.monster[0].evoLinks[0].authors).toEqual([me]);
    expect(steps(s, () => s.setConditionOperator(0, 0, 0, 0, '≠')).steps).toBe(1);
    expect(steps(s, () => s.setConditionOperator(0, 0, 0, 0, '≠')).steps).toBe(0);
    expect(s.data.monster[0].evoLinks[0].conditionSets[0].conditions[0]).toMatchObject({ op: '≠', value: 4 });
  });

  test('detaching cuts every evolution and hatch of the monster, one step even when nothing changed', () => {
    const s = withLink();
    s.addMonster('C');
    s.addEvoLink(2, 0);
    s.setDefaultEvolution(1, 0);
    s.setDefaultEvolution(0, 1);
    s.addEgg();
    s.setEggHatchMonster(0, 0);
    expect([0, 1, 2].map((id) => s.hasEvolutionInteractions(id))).toEqual([true, true, true]);
    s.detachFromEvolutions(0);
    const doc = s.data;
    expect(doc.monster.map((m) => [m.evoLinks.length, m.defaultEvolutionId])).toEqual([[0, null], [0, null], [0, null]]);
    expect(doc.eggs[0].hatchMonsterId).toBeNull();
    expect([0, 1, 2].map((id) => s.hasEvolutionInteractions(id))).toEqual([false, false, false]);
    expect(steps(s, () => s.detachFromEvolutions(0)).steps).toBe(1);
  });
});

describe('pastes', () => {
  test('monster stats: only keys the monster has, never its sprite, null copied', () => {
    const s = store();
    s.addMonster();
    s.setMonsterStat(0, 'spriteId', 40);
    s.pasteMonsterStats(0, { spriteId: 99, power: 12, attackId: null, stage: 3, unknown: 1 });
    const stats = s.data.monster[0].stats;
    expect([stats.spriteId, stats.power, stats.attackId, stats.stage, 'unknown' in stats]).toEqual([40, 12, null, 3, false]);
    expect(Object.keys(stats)).toEqual(Object.keys(createMonster(0, '', '', s.data.statCatalog).stats));
  });

  test.each([
    ['an enemy onto a normal monster keeps the normal stage', false, 7, 2],
    ['a normal monster onto an enemy keeps the enemy stage', true, 3, 7],
    ['a normal monster onto a normal one takes its stage', false, 3, 3],
    ['a stage read as null onto a normal monster is copied', false, null, null]
  ])('monster stats: %s', (_name, targetEnemy, pastedStage, stage) => {
    const s = store();
    s.addMonster();
    s.setMonsterStat(0, 'stage', 2);
    if (targetEnemy) s.setMonsterEnemyOnly(0, true);
    s.pasteMonsterStats(0, { stage: pastedStage, power: 9 });
    const monster = s.data.monster[0];
    expect([monster.enemyOnly, monster.stats.stage, monster.stats.power]).toEqual([targetEnemy, stage, 9]);
  });

  test('battles into a stage: all or nothing within the battle cap', () => {
    const s = store();
    s.addQuestStage();
    for (let i = 0; i < 8; i++) s.addQuestBattle(0);
    const battle = { monsterId: null, power: 7 };
    expect(s.pasteQuestBattlesInto(0, [battle, battle, battle])).toBe(false);
    expect(s.data.questStages[0].battles).toHaveLength(8);
    expect(s.pasteQuestBattlesInto(0, [battle, battle])).toBe(true);
    expect(s.data.questStages[0].battles).toHaveLength(10);
    expect(s.data.questStages[0].battles[9]).not.toBe(battle);
    expect(s.pasteQuestBattle(0, battle)).toBe(false);
  });

  test('a new stage and a new condition set are copies with their own keys in order', () => {
    const s = store();
    const pasted = { backgroundId: 1, timeOfDay: 'day' as const, battles: [{ monsterId: 2, power: 3 }] };
    const stage = s.pasteQuestStageNew(pasted)!;
    expect(JSON.stringify(stage)).toBe('{"id":0,"backgroundId":1,"timeOfDay":"day","battles":[{"monsterId":2,"power":3}]}');
    expect(stage.battles[0]).not.toBe(pasted.battles[0]);

    s.addMonster();
    s.addEvoLink(0, 0);
    const set = { conditions: [{ variableId: 'age', op: '≤' as const, value: 4 }], name: 'Set' };
    expect(s.pasteConditionSetNew(0, 0, set)).toBe(true);
    expect(s.pasteConditionSetNew(0, 0, { conditions: [] })).toBe(true);
    const sets = s.data.monster[0].evoLinks[0].conditionSets;
    expect(sets).toEqual([set, { conditions: [] }]);
    expect(sets[0].conditions[0]).not.toBe(set.conditions[0]);
    expect(s.pasteConditionsInto(0, 0, 1, set.conditions)).toBe(true);
    expect(sets[1].conditions).toEqual(set.conditions);
  });
});

describe('applyEggImport', () => {
  test('appends records, grafts without overriding a default, adds only unknown author names, one step', () => {
    const s = store();
    s.connectAuthor(null);
    s.addMonster('Existing');
    s.addMonster('With default');
    s.setDefaultEvolution(1, 0);
    const known = JSON.parse(s.serialize());
    known.meta.authorNames = { ['d'.repeat(64)]: 'Known' };
    s.load(known, null);
    const imported = { ...createMonster(2, 'Imported', '#abcdef', s.data.statCatalog), authors: ['e'.repeat(64)] };
    const plan: EggImportPlan = {
      newMonsters: [imported],
      newEggs: [{ ...createEgg(0, 'Imported egg'), hatchMonsterId: 2 }],
      grafts: [
        { existingId: 0, links: [createEvoLink(2)], setDefault: 2, authors: ['e'.repeat(64)] },
        { existingId: 1, links: [], setDefault: 2, authors: [] },
        { existingId: 9, links: [createEvoLink(2)], setDefault: null, authors: [] }
      ],
      spriteMappings: [],
      warnings: {
        monstersCreated: 1, monstersReused: 2, eggsCreated: 1, monstersRenamed: [], eggsRenamed: [],
        droppedStatKeys: [], defaultedStatKeys: [], notes: []
      },
      authorNames: { ['d'.repeat(64)]: 'Other', ['e'.repeat(64)]: 'Importer' }
    };
    expect(steps(s, () => s.applyEggImport(plan))).toEqual({ result: true, steps: 1 });
    const doc = s.data;
    expect(doc.monster.map((m) => [m.id, m.name, m.defaultEvolutionId])).toEqual([
      [0, 'Existing', 2],
      [1, 'With default', 0],
      [2, 'Imported', null]
    ]);
    expect(doc.monster[0].evoLinks.map((l) => l.targetId)).toEqual([2]);
    expect(doc.monster[0].authors).toEqual(['e'.repeat(64)]);
    expect(doc.eggs).toHaveLength(1);
    expect(doc.meta.authorNames).toEqual({ ['d'.repeat(64)]: 'Known', ['e'.repeat(64)]: 'Importer' });
  });

  test.each<[string, (s: ProjectStore) => void]>([
    ['a monster was added meanwhile', (s) => s.addMonster()],
    ['an egg was deleted meanwhile', (s) => s.deleteEgg(0)]
  ])('refuses a plan whose ids no longer continue the lists: %s', (_name, meanwhile) => {
    const s = store();
    s.addMonster();
    s.addEgg();
    const plan: EggImportPlan = {
      newMonsters: [createMonster(1, 'Imported', '#abcdef', s.data.statCatalog)],
      newEggs: [{ ...createEgg(1, 'Imported egg'), hatchMonsterId: 1 }],
      grafts: [],
      spriteMappings: [],
      warnings: {
        monstersCreated: 1, monstersReused: 0, eggsCreated: 1, monstersRenamed: [], eggsRenamed: [],
        droppedStatKeys: [], defaultedStatKeys: [], notes: []
      },
      authorNames: {}
    };
    meanwhile(s);
    expect(steps(s, () => s.applyEggImport(plan))).toEqual({ result: false, steps: 0 });
  });

  test('refuses a plan that would pass the egg cap', () => {
    const s = store();
    for (let i = 0; i < 15; i++) s.addEgg();
    const plan: EggImportPlan = {
      newMonsters: [],
      newEggs: [createEgg(15), createEgg(16)],
      grafts: [],
      spriteMappings: [],
      warnings: {
        monstersCreated: 0, monstersReused: 0, eggsCreated: 2, monstersRenamed: [], eggsRenamed: [],
        droppedStatKeys: [], defaultedStatKeys: [], notes: []
      },
      authorNames: {}
    };
    expect(steps(s, () => s.applyEggImport(plan))).toEqual({ result: false, steps: 0 });
    plan.newEggs.pop();
    expect(steps(s, () => s.applyEggImport(plan))).toEqual({ result: true, steps: 1 });
  });
});

describe('field edits that bring a rule with them', () => {
  test('enemy-only sets stage 7 and back to 0; with detach the monster leaves every tree in the same step', () => {
    const s = store();
    s.addMonster();
    s.addMonster();
    s.addEgg();
    s.setEggHatchMonster(0, 1);
    s.addEvoLink(0, 1);
    s.setDefaultEvolution(0, 1);
    s.setMonsterEnemyOnly(0, true);
    expect(s.data.monster[0]).toMatchObject({ enemyOnly: true, stats: { stage: 7 } });
    s.setMonsterEnemyOnly(0, false);
    expect(s.data.monster[0]).toMatchObject({ enemyOnly: false, stats: { stage: 0 } });
    expect(steps(s, () => s.setMonsterEnemyOnly(1, true, true)).steps).toBe(1);
    expect(s.data.monster[1]).toMatchObject({ enemyOnly: true, stats: { stage: 7 } });
    expect(s.data.monster[0]).toMatchObject({ evoLinks: [], defaultEvolutionId: null });
    expect(s.data.eggs[0].hatchMonsterId).toBeNull();
  });

  test('a stage background brings the time-of-day rule with it', () => {
    const s = store();
    s.addBackground();
    s.addBackground();
    s.setBackgroundMode(0, 'timeShifted');
    s.setBackgroundMode(1, 'timeShifted');
    s.addQuestStage();
    s.setQuestStageBackground(0, 0);
    expect(s.data.questStages[0].timeOfDay).toBe('day');
    s.setQuestStageTime(0, 'twilight');
    s.setQuestStageBackground(0, 1);
    expect(s.data.questStages[0].timeOfDay).toBe('twilight');
    s.setBackgroundMode(1, 'static');
    s.setQuestStageBackground(0, 1);
    expect(s.data.questStages[0]).toMatchObject({ backgroundId: 1, timeOfDay: null });
    s.setQuestStageBackground(0, 0);
    s.setQuestStageBackground(0, null);
    expect(s.data.questStages[0]).toMatchObject({ backgroundId: null, timeOfDay: null });
  });

  test('a new enemy brings its power; the same enemy again keeps a hand-set power', () => {
    const s = store();
    s.addMonster();
    s.addMonster();
    s.setMonsterStat(0, 'power', 40);
    s.setMonsterStat(1, 'power', null);
    s.addQuestStage();
    s.addQuestBattle(0);
    s.setQuestBattleEnemy(0, 0, 0);
    expect(s.data.questStages[0].battles[0]).toEqual({ monsterId: 0, power: 40 });
    s.setQuestBattlePower(0, 0, 99);
    s.setQuestBattleEnemy(0, 0, 0);
    expect(s.data.questStages[0].battles[0].power).toBe(99);
    s.setQuestBattleEnemy(0, 0, 1);
    expect(s.data.questStages[0].battles[0]).toEqual({ monsterId: 1, power: 0 });
  });
});

// A catalog read from a file may bound its stats and variables otherwise than the built-in one:
// what an operation writes by itself must lie within the document's own catalog.
describe('values an operation chooses by itself, within a catalog of its own', () => {
  test.each<[string, (s: ProjectStore) => void, (s: ProjectStore) => unknown, unknown]>([
    [
      'a new monster, on a number stat bounded only above, by -3',
      (s) => s.data.statCatalog.push({ key: 'chill', name: 'Chill', kind: 'number', max: -3 }),
      (s) => s.addMonster().stats.chill,
      -3
    ],
    [
      "a battle's new enemy that holds a power of 999, in a catalog without a power stat",
      (s) => {
        s.data.statCatalog = s.data.statCatalog.filter((def) => def.key !== 'power');
        s.data.monster = [{ ...createMonster(0, 'Old', '#336699', s.data.statCatalog), stats: { power: 999 } }];
        s.data.questStages = [{ id: 0, backgroundId: null, timeOfDay: null, battles: [createQuestBattle()] }];
      },
      (s) => (s.setQuestBattleEnemy(0, 0, 0), s.data.questStages[0].battles[0].power),
      250
    ],
    [
      'a new condition on a quest-stage variable whose minimum 3 lies above the 2 stages',
      (s) => {
        s.data.conditionVariables = s.data.conditionVariables.filter((variable) => variable.id === 'questStageBeaten');
        s.data.conditionVariables[0].min = 3;
        s.data.questStages = [0, 1].map((id) => ({ id, backgroundId: null, timeOfDay: null, battles: [] }));
        s.data.monster = [createMonster(0, 'A', '#336699', s.data.statCatalog)];
        s.data.monster[0].evoLinks = [{ ...createEvoLink(0), conditionSets: [{ conditions: [] }] }];
      },
      (s) => (s.addCondition(0, 0, 0), s.data.monster[0].evoLinks[0].conditionSets[0].conditions[0].value),
      2
    ]
  ])('%s', (_, catalog, operate, expected) => {
    const s = store();
    catalog(s);
    s.load(JSON.parse(s.serialize()), null);
    expect(operate(s)).toBe(expected);
  });
});
