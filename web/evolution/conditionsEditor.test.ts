// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, expect, test } from 'vitest';
import { createProject, createMonster, projectStore } from '../document';
import ConditionsEditor from './ConditionsEditor.svelte';

afterEach(cleanup);

// A catalog of its own may give a quest-stage variable a minimum above the stages there are: the
// value field then offers the bound alone, as choosing the variable writes it, and never the
// minimum, which the next open would bring down to the bound.
test("a condition's value field offers the bound where it lies below the variable's minimum", () => {
  const doc = createProject();
  doc.conditionVariables.find((variable) => variable.id === 'questStageBeaten')!.min = 3;
  doc.questStages = [0, 1].map((id) => ({ id, backgroundId: null, timeOfDay: null, battles: [] }));
  doc.monster = [createMonster(0, 'Sprout', '#336699', doc.statCatalog)];
  doc.monster[0].evoLinks = [{ targetId: 0, conditionSets: [{ conditions: [{ variableId: 'questStageBeaten', op: '=', value: 2 }] }], authors: [] }];
  projectStore.load(doc, null);
  render(ConditionsEditor, { sourceId: 0, linkIndex: 0, setIndex: 0 });
  const field = screen.getByLabelText('Value') as HTMLInputElement;
  expect([field.min, field.max, field.value]).toEqual(['2', '2', '2']);
});
