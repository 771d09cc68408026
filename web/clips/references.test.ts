import { describe, expect, test } from 'vitest';
import { classifyReference, referencePrompt, resolveReferences, type ReferenceQuestion } from './references';

const target = [
  { id: 2, name: 'Ember' },
  { id: 3, name: 'Frost' },
  { id: 7, name: 'Ember' }
];

describe('classifyReference', () => {
  test.each([
    ['no id', null, 'Ember', { needsPrompt: false, autoValue: null, matchId: null, fallbackId: null }],
    ['same name at the id', 3, 'Frost', { needsPrompt: false, autoValue: 3, matchId: 3, fallbackId: 3 }],
    ['name nowhere, id exists', 3, 'Gale', { needsPrompt: false, autoValue: 3, matchId: null, fallbackId: 3 }],
    ['name nowhere, id free', 9, 'Gale', { needsPrompt: false, autoValue: null, matchId: null, fallbackId: null }],
    ['name elsewhere: lowest id matches', 3, 'Ember', { needsPrompt: true, autoValue: null, matchId: 2, fallbackId: 3 }],
    ['free id, name exists', 9, 'Ember', { needsPrompt: true, autoValue: null, matchId: 2, fallbackId: null }],
    ['no name', 3, null, { needsPrompt: false, autoValue: 3, matchId: null, fallbackId: 3 }]
  ])('%s', (_, id, name, expected) => {
    expect(classifyReference(id, name, target)).toEqual(expected);
  });
});

describe('resolveReferences', () => {
  const nameOf = (id: number) => target.find((record) => record.id === id)?.name;
  const prompt = (key: string, id: number | null, name: string | null) =>
    referencePrompt(key, id, name, classifyReference(id, name, target), 'monster', nameOf);

  test('labels the question', () => {
    expect(prompt('enemy', 3, 'Ember')).toMatchObject({
      copiedLabel: 'Ember — copied as #3',
      currentLabel: 'Frost (#3)',
      matchedLabel: 'Ember (#2)'
    });
    expect(prompt('enemy', 9, null).currentLabel).toBe('no monster at slot #9');
    expect(prompt('enemy', 9, null).copiedLabel).toBe('(unnamed monster) — copied as #9');
  });

  test('asks once per reference and maps every key', async () => {
    const asked: ReferenceQuestion[] = [];
    const result = await resolveReferences(
      [prompt('battle:0', 3, 'Ember'), prompt('battle:1', 3, 'Frost'), prompt('battle:2', 3, 'Ember'), prompt('battle:3', 9, 'Ember')],
      async (question) => {
        asked.push(question);
        return { useMatched: question.index === 1, applyToAll: false };
      }
    );
    expect(asked.map((q) => [q.index, q.total, q.fallbackIsBlank])).toEqual([[1, 2, false], [2, 2, true]]);
    expect(Object.fromEntries(result!)).toEqual({ 'battle:0': 2, 'battle:1': 3, 'battle:2': 2, 'battle:3': null });
  });

  test('apply to all answers the rest; cancel answers null', async () => {
    let calls = 0;
    const all = await resolveReferences([prompt('a', 3, 'Ember'), prompt('b', 9, 'Ember')], async () => {
      calls += 1;
      return { useMatched: false, applyToAll: true };
    });
    expect(calls).toBe(1);
    expect(Object.fromEntries(all!)).toEqual({ a: 3, b: null });
    expect(await resolveReferences([prompt('a', 3, 'Ember')], async () => null)).toBeNull();
  });
});
