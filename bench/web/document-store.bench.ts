// Cost of the project store's history steps on a large roster, against the cost floor of one
// snapshot: a structuredClone of the same document, measured in the same run.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts
//
// Goal: every operation at most 1.5 times the floor. The figures are printed, never asserted.

import { test } from 'vitest';
import { createMonster, createProject } from '../../web/document/factories';
import { ProjectStore } from '../../web/document/projectStore.svelte';
import type { ConditionSet, ProjectDocument } from '../../web/document/schema';
import { median, time } from './timing';

const samples = 41;

function largeDocument(): ProjectDocument {
  const doc = createProject();
  const variables = ['age', 'weight', 'currentBackground'];
  for (let id = 0; id < 1000; id++) {
    const monster = createMonster(id, `Monster ${id}`, '#336699', doc.statCatalog);
    monster.stats.spriteId = 613 + id * 15;
    monster.authors = ['a'.repeat(64)];
    monster.evoLinks = [1, 2, 3].map((step) => ({
      targetId: (id + step) % 1000,
      conditionSets: [0, 1].map(
        (): ConditionSet => ({ conditions: variables.map((variableId, k) => ({ variableId, op: '≥', value: k })) })
      ),
      authors: ['a'.repeat(64)]
    }));
    monster.defaultEvolutionId = (id + 1) % 1000;
    doc.monster.push(monster);
  }
  for (let id = 0; id < 16; id++) {
    doc.eggs.push({ id, name: `Egg ${id}`, baseSpriteId: 20000 + id * 3, hatchMonsterId: id * 60, unlockCondition: null, authors: [] });
    doc.backgrounds.push({ id, name: `Background ${id}`, mode: 'static', spriteId: 30000 + id, unlockCondition: null });
  }
  for (let id = 0; id < 50; id++) {
    doc.questStages.push({
      id,
      backgroundId: id % 16,
      timeOfDay: null,
      battles: Array.from({ length: 10 }, (_, i) => ({ monsterId: (id * 10 + i) % 1000, power: i }))
    });
  }
  doc.sprites = Array.from({ length: 65536 }, (_, id) => ({ id, width: 16, height: 16 }));
  return doc;
}

test('history steps of the project store against one structuredClone', () => {
  // A clock that stands still: every same-key edit falls inside the coalescing window.
  const store = new ProjectStore({ now: () => 1_000_000, random: () => 0.5 });
  store.load(largeDocument(), '/tmp/large.nmbr');

  const floor: number[] = [];
  const figures: Record<string, number[]> = {
    'field edit joining the last step': [],
    'field edit as a new step': [],
    undo: [],
    redo: [],
    'delete monster 500 (renumbers)': []
  };

  // Warm up every path once before measuring.
  store.setMonsterName(0, 'warm');
  store.undo();
  store.redo();

  for (let i = 0; i < samples; i++) {
    floor.push(time(() => structuredClone(store.data)));

    store.setMonsterName(0, `keyed ${i}`);
    figures['field edit joining the last step'].push(time(() => store.setMonsterName(0, `keyed ${i} again`)));
    figures['field edit as a new step'].push(time(() => store.setMonsterName(1, `step ${i}`)));

    figures.undo.push(time(() => store.undo()));
    figures.redo.push(time(() => store.redo()));

    figures['delete monster 500 (renumbers)'].push(time(() => store.deleteMonster(500)));
    store.undo();
  }

  const floorMs = median(floor);
  const counts = `${store.monsterCount} monsters, ${store.eggCount} eggs, ${store.questStageCount} stages, ${store.spriteCount} sprites`;
  console.log(`project store history on ${counts}; medians of ${samples} runs`);
  console.log(`${'floor: structuredClone of the document'.padEnd(44)} ${floorMs.toFixed(2).padStart(8)} ms`);
  for (const [name, values] of Object.entries(figures)) {
    const ms = median(values);
    const ratio = ms / floorMs;
    const verdict = ratio <= 1.5 ? 'within 1.5×' : 'OVER 1.5×';
    console.log(`${name.padEnd(44)} ${ms.toFixed(2).padStart(8)} ms  ${ratio.toFixed(2).padStart(5)} × floor  ${verdict}`);
  }
});
