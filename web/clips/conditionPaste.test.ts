import { describe, expect, test } from 'vitest';
import { createBackground, createProject, createQuestStage } from '../document';
import type { ProjectDocument } from '../document';
import { conditionPrompts, conditionSetPayload, resolvedConditions } from './conditionPaste';
import { resolveReferences } from './references';
import { sanitizeConditionSet } from './sanitize';

function projectWithBackgrounds(...names: string[]): ProjectDocument {
  const doc = createProject();
  doc.backgrounds = names.map((name, id) => createBackground(id, name));
  return doc;
}

/** The clip's JSON text as it would be sealed, read back as the paste would read it. */
function throughClip(value: unknown): unknown {
  return JSON.parse(JSON.stringify(value));
}

describe('condition-set copy payload', () => {
  test('carries kinds and background names in the documented key order', () => {
    const doc = projectWithBackgrounds('Sea');
    const payload = conditionSetPayload(
      {
        name: 'Night owl',
        conditions: [
          { variableId: 'currentBackground', op: '=', value: 0 },
          { variableId: 'currentBackground', op: '=', value: 5 },
          { variableId: 'gone', op: '≥', value: 2 }
        ]
      },
      doc
    );
    expect(JSON.stringify(payload)).toBe(
      '{"name":"Night owl","conditions":[' +
        '{"variableId":"currentBackground","op":"=","value":0,"kind":"background","backgroundName":"Sea"},' +
        '{"variableId":"currentBackground","op":"=","value":5,"kind":"background","backgroundName":null},' +
        '{"variableId":"gone","op":"≥","value":2,"kind":"number"}]}'
    );
    expect(Object.keys(conditionSetPayload({ conditions: [] }, doc))).toEqual(['conditions']);
  });
});

describe('pasting a condition set into another project', () => {
  // Copied where background #0 is "Sea"; pasted where #0 is "Sky" and "Sea" is #1.
  const source = projectWithBackgrounds('Sea', 'Reef', 'Dune');
  const target = projectWithBackgrounds('Sky', 'Sea');
  const copied = throughClip(
    conditionSetPayload(
      {
        conditions: [
          { variableId: 'currentBackground', op: '=', value: 0 },
          { variableId: 'careMistakes', op: '≤', value: 3 },
          { variableId: 'currentBackground', op: '=', value: 2 },
          { variableId: 'injured', op: '=', value: 1 },
          { variableId: 'currentBackground', op: '=', value: 0 }
        ]
      },
      source
    )
  );
  const cleaned = sanitizeConditionSet(copied, target.conditionVariables, target, null)!.value;
  const prompts = conditionPrompts(cleaned.conditions, target.backgrounds);

  test.each([
    ['Use matched', true, [1, 1]],
    ['Keep original', false, [0, 0]]
  ])('one question for the repeated background; %s decides both conditions', async (_, useMatched, values) => {
    const asked: string[] = [];
    const answers = await resolveReferences(prompts, async (question) => {
      asked.push(`${question.copiedLabel} | ${question.currentLabel} | ${question.matchedLabel}`);
      return { useMatched, applyToAll: false };
    });
    // "Dune" (#2 in the source) is neither at #2 nor by name in the target: dropped without a question.
    expect(asked).toEqual(['Sea — copied as #0 | Sky (#0) | Sea (#1)']);
    expect(resolvedConditions(cleaned.conditions, answers!, target, null)).toEqual([
      { variableId: 'currentBackground', op: '=', value: values[0] },
      { variableId: 'careMistakes', op: '≤', value: 3 },
      { variableId: 'injured', op: '=', value: 1 },
      { variableId: 'currentBackground', op: '=', value: values[1] }
    ]);
  });

  test('values are fitted to the project as it is once the questions are answered', () => {
    const doc = createProject();
    doc.questStages = [0, 1, 2].map(createQuestStage);
    const pasted = sanitizeConditionSet(
      { conditions: [
        { variableId: 'questStageBeaten', op: '≥', value: 3 },
        { variableId: 'stamina', op: '≥', value: 0 },
        { variableId: 'winRate', op: '=', value: 50 }
      ] },
      doc.conditionVariables,
      doc,
      null
    )!.value;
    // Meanwhile a stage was deleted, and the win-rate variable left the catalog.
    doc.questStages.pop();
    doc.conditionVariables = doc.conditionVariables.filter((variable) => variable.id !== 'winRate');
    expect(resolvedConditions(pasted.conditions, new Map(), doc, null)).toEqual([
      { variableId: 'questStageBeaten', op: '≥', value: 2 },
      { variableId: 'stamina', op: '≥', value: 0 }
    ]);
  });
});
