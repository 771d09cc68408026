import { describe, expect, test } from 'vitest';
import { builtInStatCatalog } from './catalogs';
import { createCondition, createMonster, createProject, defaultStats, newMonsterColor } from './factories';
import {
  displaySpriteId,
  enemyBlankIds,
  formatStatValue,
  parseNumberText,
  previewFrames,
  resolveConditionMax,
  sortStatDefs
} from './readers';

describe('new document', () => {
  test('serialises its keys in the stored order', () => {
    const doc = createProject();
    expect(Object.keys(doc)).toEqual([
      'meta', 'settings', 'firmwareProfile', 'statCatalog', 'monster', 'eggs',
      'sprites', 'backgrounds', 'questStages', 'mods', 'conditionVariables'
    ]);
    expect(Object.keys(doc.meta)).toEqual(['rosterTitle', 'version', 'authorNames', 'editors', 'credits']);
    expect(doc.settings).toEqual({ baseSpriteCount: 613, defaultBackgroundId: null });
    expect(JSON.stringify(doc.firmwareProfile)).toBe('{"spritePack":{"base":"0x80000","sizeTable":"0x7C000","count":613}}');
  });

  test('carries the catalogs with their key orders and numeric firmware numbers', () => {
    const doc = createProject();
    expect(doc.statCatalog).toHaveLength(16);
    expect(Object.keys(doc.statCatalog.find((d) => d.key === 'attribute')!)).toEqual([
      'key', 'name', 'kind', 'order', 'default', 'enemyStat', 'options'
    ]);
    expect(JSON.stringify(doc.statCatalog[0])).toBe(
      '{"key":"spriteId","name":"Sprite ID","kind":"sprite","order":1,"min":0,"frames":15,"enemyStat":true}'
    );
    expect(doc.conditionVariables).toHaveLength(23);
    expect(JSON.stringify(doc.conditionVariables[0])).toBe(
      '{"id":"careMistakes","name":"Care Mistakes","kind":"number","min":0,"max":5,"hexId":2095}'
    );
    expect(JSON.stringify(doc.conditionVariables[3])).toBe(
      '{"id":"injured","name":"Injured","kind":"boolean","min":0,"max":1,"flag":2}'
    );
    expect(doc.conditionVariables.find((v) => v.id === 'currentBackground')).toMatchObject({ min: 0, max: 65535, hexId: 2084 });
    expect(doc.conditionVariables.filter((v) => v.hexId === undefined).map((v) => v.id)).toEqual(['winRate', 'injured']);
  });

  test('gets copies: changing one document leaves the catalogs and other documents alone', () => {
    const a = createProject();
    a.statCatalog[1].options![0].label = 'changed';
    a.conditionVariables[5].max = 3;
    const b = createProject();
    expect(b.statCatalog[1].options![0].label).toBe('Baby I');
    expect(b.conditionVariables[5].max).toEqual({ bound: 'questStages' });
    expect(builtInStatCatalog[1].options![0].label).toBe('Baby I');
  });
});

test('defaultStats of the built-in catalog, in catalog order', () => {
  expect(Object.entries(defaultStats(builtInStatCatalog))).toEqual([
    ['spriteId', null], ['stage', 0], ['maxStamina', 0], ['minWeight', 0], ['evoTimer', 1],
    ['sleepHour', 20], ['sleepMinute', 0], ['wakeHour', 8], ['wakeMinute', 0], ['hungerTimer', 1],
    ['strengthTimer', 1], ['poopTimer', 1], ['healAmount', 0], ['attribute', 0], ['power', 0], ['attackId', null]
  ]);
  expect(defaultStats([{ key: 'a', kind: 'number', min: 4 }, { key: 'b', kind: 'number', default: null }, { key: 'c' }]))
    .toEqual({ a: 4, b: 0, c: 0 });
});

test('sortStatDefs keeps catalog position for equal orders and puts entries without order last', () => {
  expect(sortStatDefs(builtInStatCatalog).map((d) => d.name)).toEqual([
    'Sprite ID', 'Stage', 'Attribute', 'Power', 'Attack ID', 'Min Weight', 'Max Stamina', 'Heals Required',
    'Evolution Timer', 'Hunger Timer', 'Strength Timer', 'Poop Timer', 'Sleep Hour', 'Sleep Minute',
    'Wake Hour', 'Wake Minute'
  ]);
  expect(sortStatDefs([{ key: 'x' }, { key: 'y', order: 2 }, { key: 'z', order: 1 }]).map((d) => d.key)).toEqual(['z', 'y', 'x']);
});

describe('newMonsterColor', () => {
  function hue(color: string): number {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(color.slice(i, i + 2), 16) / 255);
    const max = Math.max(r, g, b);
    const d = max - Math.min(r, g, b);
    const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    return (h * 60 + 360) % 360;
  }

  test.each([
    [0, 25],
    [1, 162.508],
    [2, 300.016]
  ])('index %i starts its hue at %f degrees', (index, expected) => {
    for (const random of [() => 0, () => 0.999]) {
      const color = newMonsterColor(index, random);
      expect(color).toMatch(/^#[0-9a-f]{6}$/);
      expect(Math.abs(hue(color) - expected)).toBeLessThan(2);
    }
  });

  test('is always "#" and six lowercase hexadecimal characters', () => {
    for (let i = 0; i < 200; i++) expect(newMonsterColor(i)).toMatch(/^#[0-9a-f]{6}$/);
  });
});

test.each([
  [613, 613],
  ['0x7C000', 507904],
  ['0X96c0', 38592],
  ['0x1fz9', 31],
  ['0x', NaN],
  ['613', 613],
  ['  -12abc', -12],
  ['+7', 7],
  ['12.9', 12],
  ['abc', NaN],
  ['', NaN]
])('parseNumberText(%j) = %d', (input, expected) => {
  expect(parseNumberText(input)).toBe(expected);
});

test.each([
  ['stage', 7, 'Enemy'],
  ['stage', 2, 'Child'],
  ['attribute', 9, '9'],
  ['power', 120, '120'],
  ['unknown', 3, '3'],
  ['power', null, '—'],
  ['stage', null, '—']
])('formatStatValue(%s, %j) = %s', (key, value, text) => {
  expect(formatStatValue(builtInStatCatalog, key, value)).toBe(text);
});

describe('resolveConditionMax', () => {
  const doc = createProject();
  doc.questStages = [0, 1, 2].map((id) => ({ id, backgroundId: null, timeOfDay: null, battles: [] }));
  const variable = (id: string) => doc.conditionVariables.find((v) => v.id === id)!;
  const monster = createMonster(0, 'M', '#000000', doc.statCatalog);

  test('reads list lengths, the owner\'s stat, or a plain number', () => {
    expect(resolveConditionMax(variable('questStageBeaten'), doc, null)).toBe(3);
    expect(resolveConditionMax(variable('careMistakes'), doc, null)).toBe(5);
    monster.stats.maxStamina = 40;
    expect(resolveConditionMax(variable('stamina'), doc, monster)).toBe(40);
    monster.stats.maxStamina = null;
    expect(resolveConditionMax(variable('stamina'), doc, monster)).toBe(0);
    expect(resolveConditionMax(variable('stamina'), doc, null)).toBe(0);
  });
});

describe('monster sprite readers', () => {
  const monster = createMonster(0, 'M', '#123456', builtInStatCatalog);

  test('follow the run layout of normal and enemy-only monsters', () => {
    expect(displaySpriteId(monster)).toBeNull();
    expect(previewFrames(monster)).toBeNull();
    monster.stats.spriteId = 100;
    expect(displaySpriteId(monster)).toBe(100);
    expect(previewFrames(monster)).toEqual([100, 101]);
    monster.enemyOnly = true;
    expect(displaySpriteId(monster)).toBe(101);
    expect(previewFrames(monster)).toEqual([106, 107]);
    expect(enemyBlankIds(200)).toEqual([200, 202, 203, 204, 205]);
  });
});

test('createCondition starts on the first variable offered, at its minimum for counts', () => {
  const doc = createProject();
  const background = { id: 'b', name: 'B', kind: 'background', min: 2, max: 9 } as const;
  const count = { id: 'x', name: 'X', kind: 'number', min: 4, max: 9 } as const;
  expect(createCondition(doc.conditionVariables, 0)).toEqual({ variableId: 'careMistakes', op: '=', value: 0 });
  expect(createCondition([count], 0)!.value).toBe(4);
  expect(createCondition([background], 1)).toEqual({ variableId: 'b', op: '=', value: 0 });
  // Without a background, a background variable is passed over, or nothing is added.
  expect(createCondition([background, count], 0)!.variableId).toBe('x');
  expect(createCondition([background], 0)).toBeNull();
  expect(createCondition([], 1)).toBeNull();
});
