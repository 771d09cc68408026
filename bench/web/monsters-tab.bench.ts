// The Monsters tab on a roster of 1,000 monsters against the same tab on 50, measured in the same
// run: showing the tab, typing a search, and one keystroke in the selected monster's name field.
// The tab is the real component over the real store, drawn by the same DOM as the unit tests.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts monsters-tab
//
// Goal: each figure at most 2 times its 50-monster peer (the list may grow, a keystroke must not).
// The figures are printed, never asserted.

import { flushSync, mount, unmount } from 'svelte';
import { test } from 'vitest';
import { createMonster, createProject } from '../../web/document/factories';
import { projectStore } from '../../web/document';
import type { ProjectDocument } from '../../web/document/schema';
import MonstersTab from '../../web/editors/monsters/MonstersTab.svelte';
import { uiState } from '../../web/shell/uiState.svelte';
import { median, time } from './timing';

const samples = 15;

// jsdom lays nothing out and has no ResizeObserver: the panes then take the window's size.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

function roster(count: number): ProjectDocument {
  const doc = createProject();
  for (let id = 0; id < count; id++) {
    const monster = createMonster(id, `Monster ${id} of the meadow`, '#5a8fd0', doc.statCatalog);
    monster.stats.spriteId = 613 + id * 15;
    monster.stats.stage = id % 7;
    monster.stats.attribute = id % 4;
    monster.evoLinks = [{ targetId: (id + 1) % count, conditionSets: [], authors: [] }];
    doc.monster.push(monster);
  }
  doc.sprites = Array.from({ length: 613 + count * 15 }, (_, id) => ({ id, width: 48, height: 48 }));
  return doc;
}

interface Figures {
  show: number;
  search: number;
  keystroke: number;
}

function measure(count: number): Figures {
  projectStore.load(roster(count), '/tmp/bench.nmbr');
  uiState.reset();
  uiState.setTab('Monsters');
  const show: number[] = [];
  const search: number[] = [];
  const keystroke: number[] = [];
  for (let i = 0; i < samples; i++) {
    uiState.clearMonsterSelection();
    const container = document.body.appendChild(document.createElement('div'));
    let tab!: ReturnType<typeof mount>;
    show.push(
      time(() => {
        tab = mount(MonstersTab, { target: container });
        flushSync();
      })
    );

    const searchInput = container.querySelector('input[type=search]') as HTMLInputElement;
    search.push(
      time(() => {
        for (const text of ['m', 'mo', 'mon', 'mons', 'monster 1']) {
          searchInput.value = text;
          searchInput.dispatchEvent(new Event('input', { bubbles: true }));
          flushSync();
        }
        searchInput.value = '';
        searchInput.dispatchEvent(new Event('input', { bubbles: true }));
        flushSync();
      })
    );

    uiState.selectMonster(count - 1);
    flushSync();
    const name = container.querySelector('.app-detail input[type=text]') as HTMLInputElement;
    keystroke.push(
      time(() => {
        name.value += 'x';
        name.dispatchEvent(new Event('input', { bubbles: true }));
        flushSync();
      })
    );
    void unmount(tab);
    container.remove();
  }
  return { show: median(show), search: median(search), keystroke: median(keystroke) };
}

test('Monsters tab: 1,000 monsters against 50', () => {
  measure(50); // warm-up of every path
  const peer = measure(50);
  const large = measure(1000);
  console.log(`Monsters tab, medians of ${samples} runs: 1,000 monsters against 50 (goal: at most 2×)`);
  const rows: [string, keyof Figures][] = [
    ['show the tab (list and gallery)', 'show'],
    ['type a search (5 keystrokes, then clear)', 'search'],
    ['one keystroke in the name field', 'keystroke']
  ];
  for (const [label, key] of rows) {
    const ratio = large[key] / peer[key];
    console.log(
      `${label.padEnd(42)} ${large[key].toFixed(2).padStart(9)} ms vs ${peer[key].toFixed(2).padStart(8)} ms  ${ratio.toFixed(2).padStart(6)}×  ${ratio <= 2 ? 'within 2×' : 'OVER 2×'}`
    );
  }
});
