import { describe, expect, test } from 'vitest';
import { createProject } from '../document';
import { sanitizeConditionSet, sanitizeMonsterStats, sanitizeQuestBattle, sanitizeQuestStage } from './sanitize';

const doc = createProject();
const catalog = doc.statCatalog;
const parse = (text: string): unknown => JSON.parse(text);

describe('sanitizeMonsterStats', () => {
  test.each([
    ['clean values stay, spriteId and unknown keys go', '{"stats":{"spriteId":4,"power":30,"bogus":1,"attackId":null}}', { power: 30, attackId: null }, []],
    ['a fraction is no number here', '{"stats":{"power":2.5}}', { power: 0 }, ['power: out of range, reset to default']],
    ['1e309 reads as infinity', '{"stats":{"power":1e309}}', { power: 0 }, ['power: out of range, reset to default']],
    ['above the maximum', '{"stats":{"power":300}}', { power: 0 }, ['power: out of range, reset to default']],
    ['null number', '{"stats":{"sleepHour":null}}', { sleepHour: 20 }, ['sleepHour: out of range, reset to default']],
    ['reference out of range', '{"stats":{"attackId":117}}', { attackId: null }, ['attackId: out of range, reset to null']],
    ['reference of another type', '{"stats":{"attackId":"3"}}', { attackId: null }, ['attackId: invalid reference value, reset to null']],
    ['hidden or unknown enum option', '{"stats":{"stage":99,"attribute":1.5}}', { stage: 0, attribute: 0 }, [
      'stage: invalid enum value, reset to default',
      'attribute: invalid enum value, reset to default'
    ]]
  ])('%s', (_, text, stats, issues) => {
    expect(sanitizeMonsterStats(parse(text), catalog)).toEqual({ value: { stats }, issues });
  });

  test('refuses payloads of the wrong shape', () => {
    for (const payload of [null, [], 'x', { stats: [] }, { stats: 3 }, {}]) {
      expect(sanitizeMonsterStats(payload, catalog)).toBeNull();
    }
  });

  test('a "__proto__" key changes nothing', () => {
    const result = sanitizeMonsterStats(parse('{"stats":{"__proto__":{"polluted":1},"power":5}}'), catalog)!;
    expect(Object.getPrototypeOf(result.value.stats)).toBe(Object.prototype);
    expect(result.value.stats).toEqual({ power: 5 });
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('sanitizeQuestBattle and sanitizeQuestStage', () => {
  test.each([
    ['clean', '{"monsterId":3,"monsterName":"Ember","power":40}', { monsterId: 3, monsterName: 'Ember', power: 40 }, []],
    ['bad reference fields go silently', '{"monsterId":-1.5,"monsterName":7,"power":40}', { monsterId: null, monsterName: null, power: 40 }, []],
    ['bad power', '{"monsterId":null,"monsterName":null,"power":1e309}', { monsterId: null, monsterName: null, power: 0 }, [
      'power: out of range, reset to default'
    ]]
  ])('battle: %s', (_, text, value, issues) => {
    expect(sanitizeQuestBattle(parse(text), catalog)).toEqual({ value, issues });
  });

  // The battle's power field offers 0 to 250 there, and the next open keeps no more.
  test('battle: a power of 999 in a catalog without a power stat', () => {
    const withoutPower = catalog.filter((def) => def.key !== 'power');
    expect(sanitizeQuestBattle({ monsterId: null, monsterName: null, power: 999 }, withoutPower)).toEqual({
      value: { monsterId: null, monsterName: null, power: 0 },
      issues: ['power: out of range, reset to default']
    });
  });

  test('stage: time, malformed battles and the battle cap', () => {
    const battle = { monsterId: 1, monsterName: 'A', power: 1 };
    const result = sanitizeQuestStage(
      { backgroundId: 2, backgroundName: 'Sea', timeOfDay: 'noon', battles: [battle, 5, ...Array(11).fill(battle)] },
      catalog
    )!;
    expect(result.value.timeOfDay).toBeNull();
    expect(result.value.battles).toHaveLength(10);
    expect(result.issues).toEqual([
      'timeOfDay: invalid value, reset to null',
      'battles: dropped a malformed entry',
      'battles: more than 10, the rest dropped'
    ]);
    expect(sanitizeQuestStage({ timeOfDay: null, battles: {} }, catalog)!.issues).toEqual(['battles: not an array, reset to empty']);
    expect(sanitizeQuestStage({ battles: [] }, catalog)!.issues).toEqual(['timeOfDay: invalid value, reset to null']);
    expect(sanitizeQuestStage([], catalog)).toBeNull();
  });
});

describe('sanitizeConditionSet', () => {
  const variables = doc.conditionVariables;
  const numeric = variables.find((variable) => variable.kind === 'number' && typeof variable.max === 'number')!;
  const boolean = variables.find((variable) => variable.kind === 'boolean')!;
  const background = variables.find((variable) => variable.kind === 'background')!;

  test('keeps good conditions, resets bad fields and drops unknown variables silently', () => {
    const result = sanitizeConditionSet(
      {
        name: 'Set',
        conditions: [
          { variableId: 'nope', op: '=', value: 1 },
          { variableId: numeric.id, op: '!=', value: numeric.min },
          { variableId: numeric.id, op: '≥', value: 2.5 },
          { variableId: boolean.id, op: '=', value: 2 },
          { variableId: background.id, op: '=', value: 3, backgroundName: 'Sea' },
          { variableId: background.id, op: '=', value: 'x' },
          'junk'
        ]
      },
      variables,
      doc,
      null
    )!;
    expect(result.value).toEqual({
      name: 'Set',
      conditions: [
        { variableId: numeric.id, op: '=', value: numeric.min, kind: 'number' },
        { variableId: numeric.id, op: '≥', value: numeric.min, kind: 'number' },
        { variableId: boolean.id, op: '=', value: 0, kind: 'boolean' },
        { variableId: background.id, op: '=', value: 3, kind: 'background', backgroundName: 'Sea' },
        { variableId: background.id, op: '=', value: -1, kind: 'background', backgroundName: null }
      ]
    });
    expect(result.issues).toEqual([
      `${numeric.id}: invalid op, reset to '='`,
      `${numeric.id}: out of range, reset to minimum`,
      `${boolean.id}: invalid boolean value, reset to 0`,
      'conditions: dropped a malformed entry'
    ]);
  });

  test('a set without a list or name', () => {
    expect(sanitizeConditionSet({ name: 3, conditions: null }, variables, doc, null)).toEqual({
      value: { conditions: [] },
      issues: ['conditions: not an array, reset to empty']
    });
    expect(sanitizeConditionSet('x', variables, doc, null)).toBeNull();
  });
});
