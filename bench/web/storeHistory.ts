// The project store's history steps on the realistic roster with 65,536 sprites, against the cost
// floor of one step: a structuredClone of what the history copies (the document without its
// sprite list, which steps leave out), measured in the same run. Plain code over the store and
// the global clock, so that the same measurement runs in Node and, bundled, in the program's own
// web view (bench/web/run-store-engines.mjs).
//
// Goal: every operation at most 1.5 times the floor. The figures are printed, never asserted.

import { ProjectStore } from '../../web/document/projectStore.svelte';
import { clockStep, median, time } from './timing';
import { realisticDocument, spriteList } from './realisticDocument';

export interface StoreHistoryFigures {
  /** What the roster holds, for the heading. */
  roster: string;
  samples: number;
  /** Median milliseconds of the floor. */
  floor: number;
  /** Median milliseconds of each operation, in the order measured. */
  operations: { name: string; ms: number }[];
  /** The smallest step of the engine's clock in milliseconds (web views round it). */
  clockStep: number;
}

export const floorName = 'floor: structuredClone without sprite list';
export const goal = 1.5;

export function measureStoreHistory(samples = 41): StoreHistoryFigures {
  // A clock that stands still: every same-key edit falls inside the coalescing window.
  const store = new ProjectStore({ now: () => 1_000_000, random: () => 0.5 });
  store.load(realisticDocument(spriteList(65536, 16)), '/tmp/large.nmbr');

  const floor: number[] = [];
  const runs: Record<string, number[]> = {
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
    runs['field edit joining the last step'].push(time(() => store.setMonsterName(0, `keyed ${i} again`)));
    runs['field edit as a new step'].push(time(() => store.setMonsterName(1, `step ${i}`)));

    runs.undo.push(time(() => store.undo()));
    runs.redo.push(time(() => store.redo()));

    runs['delete monster 500 (renumbers)'].push(time(() => store.deleteMonster(500)));
    store.undo();
  }

  return {
    roster: `${store.monsterCount} monsters, ${store.eggCount} eggs, ${store.questStageCount} stages, ${store.spriteCount} sprites`,
    samples,
    floor: median(floor),
    operations: Object.entries(runs).map(([name, values]) => ({ name, ms: median(values) })),
    clockStep: clockStep()
  };
}

/** One line per figure: milliseconds, the ratio to the floor, and whether it meets the goal. */
export function storeHistoryLines(figures: StoreHistoryFigures): string[] {
  const lines = [`${floorName.padEnd(44)} ${figures.floor.toFixed(2).padStart(8)} ms`];
  for (const { name, ms } of figures.operations) {
    const ratio = ms / figures.floor;
    const verdict = ratio <= goal ? `within ${goal}×` : `OVER ${goal}×`;
    lines.push(`${name.padEnd(44)} ${ms.toFixed(2).padStart(8)} ms  ${ratio.toFixed(2).padStart(5)} × floor  ${verdict}`);
  }
  return lines;
}
