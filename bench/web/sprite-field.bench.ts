// A keystroke in a monster's sprite-id field while the Sprites tab and a sprite picker stay mounted
// (hidden), with 65,536 sprites and 500 monsters, against the same keystroke with the built-in
// 613 sprites, measured in the same run. The keystroke is the store's field edit and the page's
// update after it, flushed.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts sprite-field
//
// Goal: at most 1.5 times. The figures are printed, never asserted.

import { flushSync, mount, unmount } from 'svelte';
import { test } from 'vitest';
import { createMonster, createProject } from '../../web/document/factories';
import { projectStore } from '../../web/document';
import type { ProjectDocument } from '../../web/document/schema';
import SpritePicker from '../../web/sprites/SpritePicker.svelte';
import SpritesTab from '../../web/sprites/SpritesTab.svelte';
import { median, time } from './timing';

const samples = 301;

function roster(spriteCount: number): ProjectDocument {
  const doc = createProject();
  for (let id = 0; id < 500; id++) {
    const monster = createMonster(id, `Monster ${id}`, '#336699', doc.statCatalog);
    // Runs inside the smaller pool too, so both rosters have the same owners and no broken runs.
    monster.stats.spriteId = (id * 15) % 598;
    doc.monster.push(monster);
  }
  doc.sprites = Array.from({ length: spriteCount }, (_, id) => ({ id, width: 48, height: 48 }));
  return doc;
}

/** jsdom lays nothing out: the grids get a window-sized box so they draw the rows a window shows. */
function layOutGrids(): void {
  globalThis.ResizeObserver = class {
    #callback: ResizeObserverCallback;
    constructor(callback: ResizeObserverCallback) {
      this.#callback = callback;
    }
    observe(target: Element) {
      this.#callback([{ target } as ResizeObserverEntry], this as unknown as ResizeObserver);
    }
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  const size = (value: number) => ({
    configurable: true,
    get(this: HTMLElement) {
      return this.classList.contains('sprite-grid') ? value : 0;
    }
  });
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', size(1240));
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', size(620));
}

function keystrokes(spriteCount: number): number {
  projectStore.load(roster(spriteCount), '/tmp/bench.nmbr');
  window.__NIMBREL__ = { invoke: async () => null, convertFileSrc: (path) => `asset://localhost${path}` };
  projectStore.resetSpriteSession('/cache/ws');
  const page = [
    mount(SpritesTab, { target: document.body }),
    mount(SpritePicker, { target: document.body, props: { open: false, currentId: 0, onpick: () => {} } })
  ];
  flushSync();
  const times: number[] = [];
  for (let i = 0; i < samples; i++) {
    // Typing "1", then "12", then "1" again, as a user correcting a digit.
    const value = i % 2 === 0 ? 12 : 1;
    times.push(
      time(() => {
        projectStore.setMonsterStat(0, 'spriteId', value);
        flushSync();
      })
    );
  }
  for (const mounted of page) void unmount(mounted);
  return median(times);
}

test('a keystroke in a sprite-id field, 65,536 sprites against 613', () => {
  layOutGrids();
  // Warm both paths first, then measure them in turn.
  keystrokes(613);
  keystrokes(65536);
  const small = keystrokes(613);
  const large = keystrokes(65536);
  const ratio = large / small;
  console.log(`sprite-id keystroke with 500 monsters, the Sprites tab and a picker mounted; medians of ${samples}`);
  console.log(`  65,536 sprites ${large.toFixed(3).padStart(8)} ms`);
  console.log(`     613 sprites ${small.toFixed(3).padStart(8)} ms`);
  console.log(`  ratio ${ratio.toFixed(2)} ×  ${ratio <= 1.5 ? 'within 1.5×' : 'OVER 1.5×'}`);
});
