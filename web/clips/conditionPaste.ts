// A condition set as it travels in a clip, and the conditions a cleaned clip becomes in the
// project it is pasted into. Background conditions carry the background's name so the target
// can match it; the user's answers decide where the two projects disagree.

import { conditionValueBounds, fitWithin } from '../document';
import type { Condition, ConditionSet, Monster, ProjectDocument } from '../document';
import { recordPrompt, type ReferencePrompt } from './references';
import type { PastedCondition } from './sanitize';

export function conditionSetPayload(set: ConditionSet, document: ProjectDocument) {
  const conditions = set.conditions.map(({ variableId, op, value }) => {
    const kind = document.conditionVariables.find((variable) => variable.id === variableId)?.kind ?? 'number';
    if (kind !== 'background') return { variableId, op, value, kind };
    const background = document.backgrounds.find((record) => record.id === value);
    return { variableId, op, value, kind, backgroundName: background ? background.name : null };
  });
  return set.name === undefined ? { conditions } : { name: set.name, conditions };
}

const conditionKey = (index: number) => `cond:${index}`;

export function conditionPrompts(
  conditions: readonly PastedCondition[],
  backgrounds: readonly { id: number; name: string }[]
): ReferencePrompt[] {
  const prompts: ReferencePrompt[] = [];
  conditions.forEach((condition, index) => {
    if (condition.kind !== 'background') return;
    prompts.push(recordPrompt(conditionKey(index), condition.value, condition.backgroundName ?? null, 'background', backgrounds));
  });
  return prompts;
}

/**
 * The conditions to add, read against the document as it is now: the questions may have been
 * open while the catalog or the monster changed, so each value is fitted again here.
 */
export function resolvedConditions(
  conditions: readonly PastedCondition[],
  answers: ReadonlyMap<string, number | null>,
  document: ProjectDocument,
  monster: Monster | null | undefined
): Condition[] {
  const result: Condition[] = [];
  conditions.forEach((condition, index) => {
    const variable = document.conditionVariables.find((entry) => entry.id === condition.variableId);
    if (!variable) return;
    const { variableId, op } = condition;
    if (variable.kind === 'background') {
      const value = answers.get(conditionKey(index)) ?? null;
      if (value !== null) result.push({ variableId, op, value });
    } else if (variable.kind === 'boolean') {
      result.push({ variableId, op, value: condition.value === 1 ? 1 : 0 });
    } else {
      result.push({ variableId, op, value: fitWithin(condition.value, conditionValueBounds(variable, document, monster)) });
    }
  });
  return result;
}
