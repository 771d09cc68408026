import { describe, expect, test } from 'vitest';
import { createEgg, createMonster, createProject } from './factories';
import { ProjectStore } from './projectStore.svelte';
import type { Condition, ProjectDocument, UnlockCondition } from './schema';

const cond = (variableId: string, value: number): Condition => ({ variableId, op: '=', value });
const link = (targetId: number, conditions?: Condition[]) => ({
  targetId,
  conditionSets: conditions ? [{ conditions }] : [],
  authors: []
});

/** Three of each kind, every kind of reference used at least once. */
function fixture(): ProjectDocument {
  const doc = createProject();
  const [a, b, c] = ['A', 'B', 'C'].map((name, id) => createMonster(id, name, '#000000', doc.statCatalog));
  a.evoLinks = [link(1), link(2, [cond('currentBackground', 2), cond('questStageBeaten', 3), cond('age', 1)])];
  a.defaultEvolutionId = 1;
  b.evoLinks = [link(0, [cond('currentBackground', 1)])];
  b.defaultEvolutionId = 2;
  c.evoLinks = [link(1, [cond('currentBackground', 0), cond('questStageBeaten', 2)])];
  c.defaultEvolutionId = 0;
  doc.monster = [a, b, c];
  doc.eggs = [
    { ...createEgg(0, 'E0'), hatchMonsterId: 0, unlockCondition: { type: 'monsterRaised', value: 1 } },
    { ...createEgg(1, 'E1'), hatchMonsterId: 1, unlockCondition: { type: 'questBeaten', value: 3 } },
    { ...createEgg(2, 'E2'), hatchMonsterId: 2, unlockCondition: { type: 'monsterRaised', value: 2 } }
  ];
  doc.backgrounds = [
    { id: 0, name: 'B0', mode: 'static', spriteId: null, unlockCondition: null },
    { id: 1, name: 'B1', mode: 'timeShifted', spriteId: null, unlockCondition: { type: 'monsterRaised', value: 2 } },
    { id: 2, name: 'B2', mode: 'static', spriteId: null, unlockCondition: { type: 'questBeaten', value: 2 } }
  ];
  doc.settings.defaultBackgroundId = 0;
  doc.questStages = [
    { id: 0, backgroundId: 1, timeOfDay: 'night', battles: [{ monsterId: 2, power: 5 }, { monsterId: 0, power: 0 }] },
    { id: 1, backgroundId: 0, timeOfDay: null, battles: [{ monsterId: 1, power: 0 }] },
    { id: 2, backgroundId: null, timeOfDay: null, battles: [] }
  ];
  return doc;
}

const unlockText = (u: UnlockCondition) => (u ? `${u.type === 'monsterRaised' ? 'raised' : 'beaten'}:${u.value}` : null);

/** Every reference of the document in a form that a table can state. */
function references(doc: ProjectDocument) {
  // Keyed by the owner's name, so the values can be followed through moves.
  const conditionValues = (variableId: string) =>
    Object.fromEntries(
      doc.monster.map((m) => [
        m.name,
        m.evoLinks.flatMap((l) => l.conditionSets.flatMap((s) => s.conditions.filter((c) => c.variableId === variableId).map((c) => c.value)))
      ])
    );
  return {
    monsters: doc.monster.map((m) => m.name),
    links: doc.monster.map((m) => m.evoLinks.map((l) => l.targetId)),
    defaults: doc.monster.map((m) => m.defaultEvolutionId),
    eggs: doc.eggs.map((e) => e.name),
    hatch: doc.eggs.map((e) => e.hatchMonsterId),
    eggUnlocks: doc.eggs.map((e) => unlockText(e.unlockCondition)),
    backgrounds: doc.backgrounds.map((b) => b.name),
    bgUnlocks: doc.backgrounds.map((b) => unlockText(b.unlockCondition)),
    defaultBg: doc.settings.defaultBackgroundId,
    stageBgs: doc.questStages.map((s) => [s.backgroundId, s.timeOfDay]),
    battles: doc.questStages.map((s) => s.battles.map((b) => b.monsterId)),
    bgConds: conditionValues('currentBackground'),
    beatenConds: conditionValues('questStageBeaten'),
    ageConds: conditionValues('age')
  };
}

type Case = [string, (store: ProjectStore) => unknown, unknown, Partial<ReturnType<typeof references>>];

const cases: Case[] = [
  [
    'delete monster 1',
    (s) => s.deleteMonster(1),
    undefined,
    {
      monsters: ['A', 'C'],
      links: [[1], []],
      defaults: [null, 0],
      hatch: [0, null, 1],
      eggUnlocks: [null, 'beaten:3', 'raised:1'],
      bgUnlocks: [null, 'raised:1', 'beaten:2'],
      battles: [[1, 0], [null], []],
      bgConds: { A: [2], C: [] },
      beatenConds: { A: [3], C: [] },
      ageConds: { A: [1], C: [] }
    }
  ],
  [
    'move monster 0 to the bottom',
    (s) => s.moveMonster(0, 'bottom'),
    2,
    {
      monsters: ['B', 'C', 'A'],
      links: [[2], [0], [0, 1]],
      defaults: [1, 2, 0],
      hatch: [2, 0, 1],
      eggUnlocks: ['raised:0', 'beaten:3', 'raised:1'],
      bgUnlocks: [null, 'raised:1', 'beaten:2'],
      battles: [[1, 2], [0], []]
    }
  ],
  [
    'move monster 1 up',
    (s) => s.moveMonster(1, 'up'),
    0,
    {
      monsters: ['B', 'A', 'C'],
      links: [[1], [0, 2], [0]],
      defaults: [2, 0, 1],
      hatch: [1, 0, 2],
      eggUnlocks: ['raised:0', 'beaten:3', 'raised:2'],
      battles: [[2, 1], [0], []]
    }
  ],
  [
    'delete egg 0',
    (s) => s.deleteEgg(0),
    undefined,
    { eggs: ['E1', 'E2'], hatch: [1, 2], eggUnlocks: ['beaten:3', 'raised:2'] }
  ],
  [
    'move egg 2 to the top',
    (s) => s.moveEgg(2, 'top'),
    0,
    { eggs: ['E2', 'E0', 'E1'], hatch: [2, 0, 1], eggUnlocks: ['raised:2', 'raised:1', 'beaten:3'] }
  ],
  [
    'delete background 1',
    (s) => s.deleteBackground(1),
    undefined,
    {
      backgrounds: ['B0', 'B2'],
      bgUnlocks: [null, 'beaten:2'],
      stageBgs: [[null, null], [0, null], [null, null]],
      bgConds: { A: [1], B: [], C: [0] },
      defaultBg: 0
    }
  ],
  [
    'delete the default background',
    (s) => s.deleteBackground(0),
    undefined,
    {
      backgrounds: ['B1', 'B2'],
      bgUnlocks: ['raised:2', 'beaten:2'],
      stageBgs: [[0, 'night'], [null, null], [null, null]],
      bgConds: { A: [1], B: [0], C: [] },
      defaultBg: null
    }
  ],
  [
    'move background 0 to the bottom',
    (s) => s.moveBackground(0, 'bottom'),
    2,
    {
      backgrounds: ['B1', 'B2', 'B0'],
      bgUnlocks: ['raised:2', 'beaten:2', null],
      stageBgs: [[0, 'night'], [2, null], [null, null]],
      bgConds: { A: [1], B: [0], C: [2] },
      defaultBg: 2
    }
  ],
  [
    'delete quest stage 0',
    (s) => s.deleteQuestStage(0),
    undefined,
    {
      stageBgs: [[0, null], [null, null]],
      battles: [[1], []],
      beatenConds: { A: [], B: [], C: [2] },
      eggUnlocks: ['raised:1', null, 'raised:2']
    }
  ],
  [
    'move quest stage 2 to the top: counts of beaten stages stay',
    (s) => s.moveQuestStage(2, 'top'),
    0,
    {
      stageBgs: [[null, null], [1, 'night'], [0, null]],
      battles: [[], [2, 0], [1]]
    }
  ],
  ['delete battle 0 of stage 0', (s) => s.deleteQuestBattle(0, 0), undefined, { battles: [[0], [1], []] }],
  ['move battle 0 of stage 0 down', (s) => s.moveQuestBattle(0, 0, 'down'), 1, { battles: [[0, 2], [1], []] }]
];

describe('renumbering after deletes and moves', () => {
  test.each(cases)('%s', (_name, operation, returned, expected) => {
    const store = new ProjectStore();
    store.load(fixture(), null);
    const before = references(store.data);
    expect(operation(store)).toBe(returned);
    const doc = store.data;
    expect(references(doc)).toEqual({ ...before, ...expected });
    for (const list of [doc.monster, doc.eggs, doc.backgrounds, doc.questStages]) {
      expect(list.map((r) => r.id)).toEqual(list.map((_, i) => i));
    }
    store.undo();
    expect(references(store.data)).toEqual(before);
    expect(store.canUndo).toBe(false);
  });

  test.each<[string, (s: ProjectStore) => number | null]>([
    ['first monster up', (s) => s.moveMonster(0, 'up')],
    ['first monster to the top', (s) => s.moveMonster(0, 'top')],
    ['last egg down', (s) => s.moveEgg(2, 'down')],
    ['last background to the bottom', (s) => s.moveBackground(2, 'bottom')],
    ['missing quest stage', (s) => s.moveQuestStage(7, 'up')],
    ['battle of a missing stage', (s) => s.moveQuestBattle(9, 0, 'down')],
    ['battle index past the end', (s) => s.moveQuestBattle(0, 2, 'up')],
    ['negative battle index', (s) => s.moveQuestBattle(0, -1, 'down')]
  ])('a move that goes nowhere (%s) returns null and records no step', (_name, move) => {
    const store = new ProjectStore();
    store.load(fixture(), null);
    const text = store.serialize();
    expect(move(store)).toBeNull();
    expect(store.serialize()).toBe(text);
    expect(store.canUndo).toBe(false);
  });

  test('load repairs ids that do not equal positions, a later duplicate winning', () => {
    const doc = fixture();
    doc.monster[0].id = 7;
    doc.monster[1].id = 2;
    doc.eggs[0].hatchMonsterId = 7;
    const store = new ProjectStore();
    store.load(doc, null);
    // Old ids 7 → 0 and 2 → 2 (the later record); 0 and 1 are gone.
    expect(references(store.data)).toMatchObject({
      links: [[2], [], []],
      defaults: [null, 2, null],
      hatch: [0, null, 2]
    });
  });

  test('deleting the last quest stage drops a quest-beaten unlock of 1, which asks for a stage no longer there', () => {
    const store = new ProjectStore();
    store.load(fixture(), null);
    store.setEggUnlock(0, { type: 'questBeaten', value: 1 });
    for (const id of [2, 1, 0]) store.deleteQuestStage(id);
    expect(store.data.eggs[0].unlockCondition).toBeNull();
  });

  test('a beaten-stage condition on an unknown variable stays when stages go', () => {
    const store = new ProjectStore();
    store.load(fixture(), null);
    // An open drops a condition on a variable the document lacks, so it is put in afterwards.
    store.data.monster[0].evoLinks[1].conditionSets[0].conditions.push(cond('ghost', 99));
    store.deleteQuestStage(0);
    expect(store.data.monster[0].evoLinks[1].conditionSets[0].conditions.map((c) => c.variableId)).toEqual([
      'currentBackground',
      'age',
      'ghost'
    ]);
  });
});
