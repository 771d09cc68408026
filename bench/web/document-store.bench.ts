// Cost of the project store's history steps on the realistic roster with 65,536 sprites, against
// the cost floor of one step: a structuredClone of what the history copies (the document without
// its sprite list, which steps leave out), measured in the same run.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts
//
// Goal: every operation at most 1.5 times the floor. The figures are printed, never asserted.

import { test } from 'vitest';
import { ProjectStore } from '../../web/document/projectStore.svelte';
import { median, time } from './timing';
import { realisticDocument, spriteList } from './realisticDocument';

const samples = 41;

test('history steps of the project store against one structuredClone', () => {
  // A clock that stands still: every same-key edit falls inside the coalescing window.
  const store = new ProjectStore({ now: () => 1_000_000, random: () => 0.5 });
  store.load(realisticDocument(spriteList(65536, 16)), '/tmp/large.nmbr');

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
    floor.push(time(() => structuredClone({ ...store.data, sprites: null })));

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
  console.log(`${'floor: structuredClone without sprite list'.padEnd(44)} ${floorMs.toFixed(2).padStart(8)} ms`);
  for (const [name, values] of Object.entries(figures)) {
    const ms = median(values);
    const ratio = ms / floorMs;
    const verdict = ratio <= 1.5 ? 'within 1.5×' : 'OVER 1.5×';
    console.log(`${name.padEnd(44)} ${ms.toFixed(2).padStart(8)} ms  ${ratio.toFixed(2).padStart(5)} × floor  ${verdict}`);
  }
});
