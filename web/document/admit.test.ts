import { describe, expect, it } from 'vitest';
import { admitDocument, admitImportSource, maxNestingDepth, RefusedDocument } from './admit';
import { createBackground, createEgg, createMonster, createQuestBattle, createQuestStage, newMonsterColor } from './factories';
import { resolveConditionMax } from './readers';
import { sampleRoster } from './fixtures/roster';
import type { ProjectDocument } from './schema';

type Loose = Record<string, any>;

/** The document as a file would carry it: a fresh parse, nothing shared with the fixture. */
function asRead(doc: unknown): Loose {
  return JSON.parse(JSON.stringify(doc));
}

/** A value `levels` objects deep. */
function nested(levels: number): Loose {
  let value: Loose = {};
  for (let i = 1; i < levels; i++) value = { deeper: value };
  return value;
}

const withoutSpriteStat = (doc: Loose) => (doc.statCatalog = doc.statCatalog.filter((def: Loose) => def.key !== 'spriteId'));

/** Sets a key as JSON.parse does, as an own key, even where plain assignment would not ("__proto__"). */
function ownKey(record: Loose, key: string, value: unknown): void {
  Object.defineProperty(record, key, { value, enumerable: true, writable: true, configurable: true });
}

function damaged(change: (doc: Loose) => void): Loose {
  const doc = asRead(sampleRoster());
  change(doc);
  return doc;
}

/** Saving writes the compact text; reopening must give that same text back. */
function expectRoundTrip(admitted: ProjectDocument): void {
  const saved = JSON.stringify(admitted);
  expect(JSON.stringify(admitDocument(JSON.parse(saved)))).toBe(saved);
}

describe('the document gate refuses damage it cannot mend', () => {
  it.each<[string, (doc: Loose) => void]>([
    ['a document that is a list', () => {}],
    ['no monster list', (doc) => delete doc.monster],
    ['no background list', (doc) => (doc.backgrounds = 'none')],
    ['more than 16 eggs', (doc) => (doc.eggs = Array.from({ length: 17 }, (_, i) => createEgg(i)))],
    ['more than 16 backgrounds', (doc) => (doc.backgrounds = Array.from({ length: 17 }, (_, i) => createBackground(i)))],
    ['more than 50 quest stages', (doc) => (doc.questStages = Array.from({ length: 51 }, (_, i) => createQuestStage(i)))],
    ['more than 10 battles in a stage', (doc) => (doc.questStages[1].battles = Array.from({ length: 11 }, createQuestBattle))],
    ['an egg that is not a record', (doc) => doc.eggs.push(7)],
    ['stats that are not an object', (doc) => (doc.monster[1].stats = [1, 2])],
    ['a stat value that is text', (doc) => (doc.monster[1].stats.power = '12')],
    ['a name that is not text', (doc) => (doc.monster[2].name = { first: 'Blaze' })],
    ['an egg name that is a number', (doc) => (doc.eggs[0].name = 5)],
    ['an id that is not a whole number', (doc) => (doc.eggs[1].id = 1.5)],
    ['a reference that is text', (doc) => (doc.eggs[0].hatchMonsterId = '0')],
    ['an object as a condition variable', (doc) => (doc.monster[0].evoLinks[0].conditionSets[0].conditions[0].variableId = { toString: 0 })],
    ['an object as an unlock value', (doc) => (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: { toString: 0 } })],
    ['an unknown unlock type', (doc) => (doc.eggs[1].unlockCondition = { type: 'hatched', value: 1 })],
    ['an unknown condition operator', (doc) => (doc.monster[0].evoLinks[0].conditionSets[0].conditions[0].op = '<')],
    ['a condition variable that is a number', (doc) => doc.conditionVariables.push(5)],
    ['two condition variables with one id', (doc) => doc.conditionVariables.push({ ...doc.conditionVariables[0] })],
    ['two stat definitions with one key', (doc) => doc.statCatalog.push({ ...doc.statCatalog[3] })],
    ['a stat definition of an unknown kind', (doc) => (doc.statCatalog[2].kind = 'colour')],
    ['a negative base sprite count', (doc) => (doc.settings.baseSpriteCount = -1)],
    ['a base sprite count that is text', (doc) => (doc.settings.baseSpriteCount = '613')],
    ['an egg sprite past the last sprite id', (doc) => (doc.eggs[0].baseSpriteId = 65536)],
    ['a monster sprite past the last sprite id', (doc) => (doc.monster[0].stats.spriteId = 70000)],
    ['an unknown background mode', (doc) => (doc.backgrounds[0].mode = 'animated')],
    ['an unknown time of day', (doc) => (doc.questStages[0].timeOfDay = 'dawn')],
    ['credits that are not a list', (doc) => (doc.meta.credits = { text: 'x' })],
    ['an author name that is not text', (doc) => (doc.meta.authorNames.x = 3)],
    ['a size table that is an object', (doc) => (doc.firmwareProfile.spritePack.sizeTable = {})],
    ['a key __proto__ among a monster\'s own keys', (doc) => ownKey(doc.monster[1], '__proto__', { x: 1 })],
    ['a key __proto__ among a monster\'s stats', (doc) => ownKey(doc.monster[1].stats, '__proto__', 5)],
    ['a key __proto__ deep inside a key the program does not know', (doc) => (doc.mods = [{ a: JSON.parse('{"__proto__":[]}') }])],
    ['a key nested 20,000 deep inside a monster', (doc) => (doc.monster[0].future = nested(20_000))],
    ['a key nested 20,000 deep inside the mods', (doc) => (doc.mods = [nested(20_000)])],
    ['a key one level deeper than the limit', (doc) => (doc.mods = [nested(maxNestingDepth)])],
    ['a sprite stat of 1e300 where the catalog has no sprite stat', (doc) => (withoutSpriteStat(doc), (doc.monster[1].stats.spriteId = 1e300))],
    ['a sprite stat of 2.5 where the catalog has no sprite stat', (doc) => (withoutSpriteStat(doc), (doc.monster[1].stats.spriteId = 2.5))],
    ['a stat bound that is not a whole number', (doc) => (doc.statCatalog[2].max = 99.5)],
    ['an option value that is not a whole number', (doc) => (doc.statCatalog[1].options[0].value = 0.5)],
    ['a stat whose lower bound is above its upper bound', (doc) => (doc.statCatalog[5].min = 30)],
    ['a stat whose default is outside its bounds', (doc) => (doc.statCatalog[2].default = 70000)],
    ['a condition variable whose lower bound is above its upper bound', (doc) => (doc.conditionVariables[0].min = 6)],
    ['a condition variable bound that is not a whole number', (doc) => (doc.conditionVariables[0].max = 1e300)],
    ['a stat definition keyed __proto__', (doc) => doc.statCatalog.push({ key: '__proto__', kind: 'number' })],
    ['a variable bounded by a list that is no bound', (doc) => (doc.conditionVariables[0].max = { bound: 'constructor' })],
    // The enemy-only switch writes the stages 7 and 0 whatever the catalog says.
    ['a stage stat of the numbers 0 to 5, which cannot hold the enemy stage', (doc) => Object.assign(doc.statCatalog[1], { kind: 'number', min: 0, max: 5 })],
    ['a stage stat of the numbers 1 to 9, which cannot hold stage 0', (doc) => Object.assign(doc.statCatalog[1], { kind: 'number', min: 1, max: 9, default: 1 })],
    ['a stage stat of attacks up to 5', (doc) => Object.assign(doc.statCatalog[1], { kind: 'attackId', max: 5 })],
    ...[{ bound: 'questStages', toString: 1 }, { bound: 'questStages', valueOf: 1 }, { stat: 'maxStamina', bound: 'questStages' }].map(
      (max): [string, (doc: Loose) => void] => [`a variable bounded by ${JSON.stringify(max)}`, (doc) => (doc.conditionVariables[0].max = max)]
    ),
    ...['constructor', '__proto__', 'toString', 'hasOwnProperty', 'noSuchStat'].map(
      (stat): [string, (doc: Loose) => void] => [
        `a variable bounded by the stat "${stat}", which the catalog lacks`,
        (doc) => (doc.conditionVariables[0].max = { stat })
      ]
    )
  ])('%s', (name, change) => {
    const doc = name === 'a document that is a list' ? [] : damaged(change);
    expect(() => admitDocument(doc)).toThrow(RefusedDocument);
  });

  it('refuses a bound of more than one key in its own words', () => {
    const doc = damaged((doc) => (doc.conditionVariables[5].max = { bound: 'questStages', toString: 1 }));
    expect(() => admitDocument(doc)).toThrow(
      expect.objectContaining({ reason: 'is neither a number nor a bound of one key', path: ['conditionVariables', 5, 'max'] })
    );
  });

  it('refuses more monsters than 16-bit ids can name', () => {
    const doc = asRead(sampleRoster());
    const pip = doc.monster[0];
    doc.monster = Array.from({ length: 65537 }, (_, id) => ({ ...pip, id, evoLinks: [] }));
    expect(() => admitDocument(doc)).toThrow(RefusedDocument);
  });
});

describe('the document gate keeps what the page pastes into style text in the colour form', () => {
  const newColor = newMonsterColor(1, () => 0.5);
  it.each<[string, unknown, string]>([
    ['CSS text that would restyle the window and fetch a URL', 'red; background-image:url(http://127.0.0.1:9/x); position:fixed', newColor],
    ['upper-case hexadecimal, the same colour', '#AABBCC', '#aabbcc'],
    ['three digits', '#abc', newColor],
    ['a number', 0x336699, newColor],
    ['nothing', null, newColor]
  ])('%s', (_, color, expected) => {
    const admitted = admitDocument(damaged((doc) => (doc.monster[1].color = color)));
    expect(admitted.monster[1].color).toBe(expected);
    expect(admitted.monster[1].color).toMatch(/^#[0-9a-f]{6}$/);
    expectRoundTrip(admitted);
  });
});

describe('the document gate brings values into their ranges as the editors would', () => {
  const stamina = (doc: Loose, value: number) => {
    doc.monster[1].stats.maxStamina = 10;
    doc.monster[1].evoLinks[0].conditionSets[0].conditions = [{ variableId: 'stamina', op: '≤', value }];
  };
  const conditionsOf = (doc: ProjectDocument) => doc.monster[1].evoLinks[0].conditionSets[0].conditions;
  it.each<[string, (doc: Loose) => void, (doc: ProjectDocument) => unknown, unknown]>([
    ['a number stat above its range', (doc) => (doc.monster[1].stats.power = 999), (doc) => doc.monster[1].stats.power, 250],
    ['a number stat below its range', (doc) => (doc.monster[1].stats.sleepHour = 3), (doc) => doc.monster[1].stats.sleepHour, 19],
    ['a number stat that is a fraction', (doc) => (doc.monster[1].stats.maxStamina = 41.6), (doc) => doc.monster[1].stats.maxStamina, 42],
    ['a huge number stat', (doc) => (doc.monster[1].stats.evoTimer = 1e300), (doc) => doc.monster[1].stats.evoTimer, 65535],
    ['an attack past the last attack', (doc) => (doc.monster[1].stats.attackId = 117), (doc) => doc.monster[1].stats.attackId, null],
    ['a stage that is a fraction', (doc) => (doc.monster[1].stats.stage = 2.5), (doc) => doc.monster[1].stats.stage, 0],
    ['an attribute without an option, which shows as its number', (doc) => (doc.monster[1].stats.attribute = 9), (doc) => doc.monster[1].stats.attribute, 9],
    [
      'a condition on a variable the document lacks',
      (doc) => doc.monster[1].evoLinks[0].conditionSets[0].conditions.push({ variableId: 'ghost', op: '=', value: 1 }),
      (doc) => conditionsOf(doc).map((condition) => condition.variableId),
      ['careMistakes']
    ],
    [
      'a condition above its variable\'s range',
      (doc) => (doc.monster[1].evoLinks[0].conditionSets[0].conditions[0].value = 50),
      (doc) => conditionsOf(doc)[0].value,
      5
    ],
    [
      'a condition that is a fraction',
      (doc) => (doc.monster[1].evoLinks[0].conditionSets[0].conditions[0].value = 1.2),
      (doc) => conditionsOf(doc)[0].value,
      1
    ],
    [
      'a true-or-false condition of 7',
      (doc) => (doc.monster[1].evoLinks[0].conditionSets[0].conditions = [{ variableId: 'injured', op: '=', value: 7 }]),
      (doc) => conditionsOf(doc)[0].value,
      0
    ],
    // Lowering the stat in its editor leaves such a condition as it is, so an open must too.
    ['a stamina condition above the monster\'s max stamina', (doc) => stamina(doc, 40), (doc) => conditionsOf(doc)[0].value, 40],
    ['a stamina condition above what any max stamina allows', (doc) => stamina(doc, 70000), (doc) => conditionsOf(doc)[0].value, 65535],
    // Choosing a variable whose bound lies below its minimum writes the bound.
    [
      'a condition fitted to a max stamina of 0 on a variable whose minimum is 5',
      (doc) => {
        stamina(doc, 0);
        doc.monster[1].stats.maxStamina = 0;
        doc.conditionVariables.find((variable: Loose) => variable.id === 'stamina').min = 5;
      },
      (doc) => conditionsOf(doc)[0].value,
      0
    ],
    [
      'a condition below anything a max stamina gives, on a variable whose minimum is 5',
      (doc) => {
        stamina(doc, -4);
        doc.conditionVariables.find((variable: Loose) => variable.id === 'stamina').min = 5;
      },
      (doc) => conditionsOf(doc)[0].value,
      0
    ],
    ['a connection-battles unlock above 100', (doc) => (doc.eggs[1].unlockCondition = { type: 'connectionBattles', value: 250 }), (doc) => doc.eggs[1].unlockCondition, { type: 'connectionBattles', value: 100 }],
    ['a connection-battles unlock of 0', (doc) => (doc.eggs[1].unlockCondition = { type: 'connectionBattles', value: 0 }), (doc) => doc.eggs[1].unlockCondition, { type: 'connectionBattles', value: 1 }],
    ['a quest-beaten unlock of 0', (doc) => (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: 0 }), (doc) => doc.eggs[1].unlockCondition, null],
    ['a quest-beaten unlock that is a fraction', (doc) => (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: 1.5 }), (doc) => doc.eggs[1].unlockCondition, null],
    // With no quest stages the unlock editor offers 1 and nothing else.
    [
      'quest-beaten unlocks of 1 on a roster without quest stages',
      (doc) => ((doc.questStages = []), (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: 1 })),
      (doc) => [doc.eggs[1].unlockCondition, doc.backgrounds[1].unlockCondition],
      [{ type: 'questBeaten', value: 1 }, { type: 'questBeaten', value: 1 }]
    ],
    [
      'a quest-beaten unlock of 2 on a roster without quest stages',
      (doc) => ((doc.questStages = []), (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: 2 })),
      (doc) => doc.eggs[1].unlockCondition,
      null
    ],
    ['a time of day on a stage with the engine\'s background', (doc) => (doc.questStages[1].timeOfDay = 'night'), (doc) => doc.questStages[1].timeOfDay, null],
    [
      'a time of day on a background switched to static, as its editor leaves it',
      (doc) => (doc.backgrounds[1].mode = 'static'),
      (doc) => doc.questStages[0].timeOfDay,
      'night'
    ],
    ['a battle\'s power above the power stat\'s range', (doc) => (doc.questStages[0].battles[1].power = 1e300), (doc) => doc.questStages[0].battles[1].power, 250],
    [
      'a default background that has an unlock',
      (doc) => (doc.settings.defaultBackgroundId = 1),
      (doc) => doc.settings.defaultBackgroundId,
      null
    ],
    [
      'an old document whose backgrounds repeat the id of the first one without an unlock',
      (doc) => {
        delete doc.settings.defaultBackgroundId;
        doc.backgrounds[0].id = 1;
      },
      (doc) => [doc.settings.defaultBackgroundId, doc.backgrounds[0].unlockCondition],
      [0, null]
    ]
  ])('%s', (_, change, read, expected) => {
    const admitted = admitDocument(damaged(change));
    expect(read(admitted)).toEqual(expected);
    expectRoundTrip(admitted);
  });

  it.each([
    ['numbers 0 to 9', { kind: 'number', min: 0, max: 9 }],
    ['options without 7', { kind: 'enum', options: [{ value: 0, label: 'Baby' }] }]
  ])('takes a stage stat of %s', (_, stage) => {
    const admitted = admitDocument(damaged((doc) => Object.assign(doc.statCatalog[1], stage)));
    expect(admitted.monster[3].stats.stage).toBe(7);
    expectRoundTrip(admitted);
  });

  it('keeps keys it does not know up to the nesting limit', () => {
    const doc = asRead(sampleRoster());
    doc.mods = [nested(maxNestingDepth - 1)];
    expect(JSON.stringify(admitDocument(asRead(doc)).mods)).toBe(JSON.stringify(doc.mods));
  });
});

describe('the document gate reads keys from a file as own keys only', () => {
  it('a bound on a stat that a monster does not hold reads as nothing, whatever the stat is called', () => {
    const admitted = admitDocument(
      damaged((doc) => {
        doc.statCatalog.push({ key: 'toString', name: 'Odd', kind: 'number', min: 0, max: 9 });
        doc.conditionVariables[0].max = { stat: 'toString' };
      })
    );
    expect(resolveConditionMax(admitted.conditionVariables[0], admitted, admitted.monster[0])).toBe(0);
    expectRoundTrip(admitted);
  });
});

describe('the document gate mends ids and references the way renumbering does', () => {
  it.each<[string, (doc: Loose) => void, (doc: ProjectDocument) => void]>([
    [
      'two eggs with id 0',
      (doc) => (doc.eggs[1].id = 0),
      (doc) => expect(doc.eggs.map((egg) => [egg.id, egg.name])).toEqual([[0, 'Ember'], [1, 'Frost']])
    ],
    [
      'egg ids that are not their positions',
      (doc) => ((doc.eggs[0].id = 9), (doc.eggs[1].id = 4)),
      (doc) => expect(doc.eggs.map((egg) => egg.id)).toEqual([0, 1])
    ],
    [
      'two backgrounds with one id: references to it mean the later one, as after a move',
      (doc) => (doc.backgrounds[0].id = 1),
      (doc) => {
        expect(doc.backgrounds.map((background) => background.id)).toEqual([0, 1]);
        expect(doc.questStages[0].backgroundId).toBe(1);
        expect(doc.settings.defaultBackgroundId).toBeNull();
      }
    ],
    [
      'two quest stages with one id',
      (doc) => (doc.questStages[1].id = 0),
      (doc) => expect(doc.questStages.map((stage) => stage.id)).toEqual([0, 1])
    ],
    [
      'a stage on a background that is not there',
      (doc) => (doc.questStages[0].backgroundId = 7),
      (doc) => expect([doc.questStages[0].backgroundId, doc.questStages[0].timeOfDay]).toEqual([null, null])
    ],
    [
      'a condition on a background that is not there',
      (doc) => (doc.monster[1].evoLinks[0].conditionSets[1].conditions[0].value = 5),
      (doc) => expect(doc.monster[1].evoLinks[0].conditionSets[1]).toEqual({ conditions: [], name: 'Night' })
    ],
    [
      'two monsters with one id: every reference to it means the later one',
      (doc) => (doc.monster[2].id = 1),
      (doc) => {
        expect(doc.monster.map((monster) => monster.id)).toEqual([0, 1, 2, 3]);
        expect(doc.monster[0].evoLinks[0].targetId).toBe(2);
        expect(doc.monster[0].defaultEvolutionId).toBe(2);
      }
    ],
    [
      'references to monsters that are not there',
      (doc) => {
        doc.eggs[0].hatchMonsterId = 40;
        doc.eggs[1].unlockCondition.value = 41;
        doc.monster[0].evoLinks[0].targetId = 42;
        doc.questStages[0].battles[1].monsterId = 43;
      },
      (doc) => {
        expect(doc.eggs[0].hatchMonsterId).toBeNull();
        expect(doc.eggs[1].unlockCondition).toBeNull();
        expect(doc.monster[0].evoLinks).toEqual([]);
        expect(doc.questStages[0].battles[1].monsterId).toBeNull();
      }
    ],
    [
      'a default background that is not there',
      (doc) => (doc.settings.defaultBackgroundId = 12),
      (doc) => expect(doc.settings.defaultBackgroundId).toBeNull()
    ],
    [
      'an unlock that needs more quest stages than there are',
      (doc) => (doc.backgrounds[1].unlockCondition.value = 3),
      (doc) => expect(doc.backgrounds[1].unlockCondition).toBeNull()
    ],
    [
      'a stored sprite list that is not one',
      (doc) => (doc.sprites = [{ id: -1, width: 'wide' }]),
      (doc) => expect(doc.sprites).toEqual([])
    ]
  ])('%s', (_, change, expectMended) => {
    const admitted = admitDocument(damaged(change));
    expectMended(admitted);
    expectRoundTrip(admitted);
  });

  it('leaves a sound document as it was, keys the program does not know included', () => {
    const doc = asRead(sampleRoster());
    doc.monster[0].futureField = { nested: [1, 'two'] };
    const text = JSON.stringify(doc);
    expect(JSON.stringify(admitDocument(doc))).toBe(text);
  });

  it('brings an old document up to date before judging it', () => {
    const doc = damaged((old) => {
      delete old.settings.defaultBackgroundId;
      old.meta.credits = ['Ann', 'Bo'];
      delete old.monster[0].authors;
      old.conditionVariables = old.conditionVariables.filter((variable: Loose) => variable.id !== 'trainings');
    });
    const admitted = admitDocument(doc);
    expect(admitted.settings.defaultBackgroundId).toBe(0);
    expect(admitted.meta.credits).toEqual([
      { text: 'Ann', authorId: null },
      { text: 'Bo', authorId: null }
    ]);
    expect(admitted.conditionVariables.at(-1)?.id).toBe('trainings');
    expectRoundTrip(admitted);
  });

  it('takes a monster list of 65,536, the most that ids can name', () => {
    const doc = asRead(sampleRoster());
    doc.monster = Array.from({ length: 65536 }, (_, id) => createMonster(id, `M${id}`, '#000000', doc.statCatalog));
    expect(admitDocument(doc).monster).toHaveLength(65536);
  });
});

describe("an egg import's source is read as it is, refused only where it cannot be read safely", () => {
  it.each<[string, (doc: Loose) => void]>([
    ['a key nested 20,000 deep inside a monster', (doc) => (doc.monster[0].future = nested(20_000))],
    ['a key __proto__ among a monster\'s stats', (doc) => ownKey(doc.monster[1].stats, '__proto__', 5)],
    ['a monster sprite of 1e300', (doc) => (doc.monster[1].stats.spriteId = 1e300)],
    ['more than 16 eggs', (doc) => (doc.eggs = Array.from({ length: 17 }, (_, i) => createEgg(i)))],
    ['a monster name that is not text', (doc) => (doc.monster[2].name = { first: 'Blaze' })],
    ['an object as an unlock value', (doc) => (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: { toString: 0 } })],
    ['no monster list', (doc) => delete doc.monster]
  ])('refused: %s', (_, change) => {
    expect(() => admitImportSource(damaged(change))).toThrow(RefusedDocument);
  });

  it('keeps what the import tells about and what it never reads, and gives the eggs their places as ids', () => {
    const doc = damaged((source) => {
      source.questStages[1].battles = Array.from({ length: 11 }, createQuestBattle);
      source.backgrounds[0].mode = 'animated';
      source.eggs[1].id = 0;
      source.eggs[1].unlockCondition = { type: 'monsterRaised', value: 40 };
      source.monster[1].evoLinks[0].conditionSets[1].conditions[0].value = 5;
      delete source.eggs[0].authors;
    });
    const expected = JSON.parse(JSON.stringify(doc));
    expected.eggs[1].id = 1;
    expect(admitImportSource(doc)).toEqual(expected);
  });
});
