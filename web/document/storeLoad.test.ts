import { afterEach, describe, expect, test, vi } from 'vitest';
import { createMonster, createProject } from './factories';
import { ProjectStore } from './projectStore.svelte';
import type { ProjectDocument } from './schema';

// Each stage of putting a document in place can be made to fail, as a crafted file could make it.
const failing = vi.hoisted(() => ({ stage: null as string | null, snapshots: 0 }));

function failAt<A extends unknown[], R>(stage: string, work: (...args: A) => R): (...args: A) => R {
  return (...args) => {
    if (failing.stage === stage) throw new RangeError(`failed at ${stage}`);
    return work(...args);
  };
}

vi.mock('./admit', async (actual) => {
  const real = await actual<typeof import('./admit')>();
  return { ...real, admitDocument: failAt('gate', real.admitDocument) };
});
vi.mock('./snapshot', async (actual) => {
  const real = await actual<typeof import('./snapshot')>();
  const takeSnapshot: typeof real.takeSnapshot = (...args) => {
    failing.snapshots++;
    return real.takeSnapshot(...args);
  };
  return { ...real, spritesText: failAt('sprites', real.spritesText), takeSnapshot: failAt('copy', takeSnapshot) };
});
vi.mock('./spriteOwnership', async (actual) => {
  const real = await actual<typeof import('./spriteOwnership')>();
  return { ...real, brokenRuns: failAt('figures', real.brokenRuns) };
});

afterEach(() => {
  failing.stage = null;
});

function roster(names: string[]): ProjectDocument {
  const doc = createProject();
  doc.monster = names.map((name, id) => createMonster(id, name, '#000000', doc.statCatalog));
  doc.sprites = [{ id: 0, width: 1, height: 1 }];
  return doc;
}

/** A store holding an opened project with an unsaved edit on top of a saved one. */
function storeWithDraft() {
  const store = new ProjectStore({ now: () => 0, random: () => 0.5 });
  store.load(roster(['Saved']), '/r/previous.nmbr');
  store.setMonsterName(0, 'Draft');
  return store;
}

function stateOf(store: ProjectStore) {
  return {
    text: store.serialize(),
    path: store.currentPath,
    dirty: store.dirty,
    canUndo: store.canUndo,
    generation: store.generation,
    monsters: store.monsterCount,
    broken: store.brokenSpriteRuns.length
  };
}

describe('putting a document in place', () => {
  test.each(['gate', 'sprites', 'figures'])('a failure at %s leaves the previous project whole', (stage) => {
    const store = storeWithDraft();
    const before = stateOf(store);
    const data = store.data;
    failing.stage = stage;
    expect(() => store.load(roster(['Crafted', 'Other']), '/r/crafted.nmbr')).toThrow(`failed at ${stage}`);
    failing.stage = null;
    expect(stateOf(store)).toEqual(before);
    expect(store.data).toBe(data);
    // Save writes the document shown, and its undo still returns to the saved text.
    expect(store.saveText().json).toBe(store.serialize());
    store.undo();
    expect([store.data.monster[0].name, store.dirty]).toEqual(['Saved', false]);
  });

  test.each([
    ['clear', (store: ProjectStore) => store.clear()],
    ['loadAdmitted', (store: ProjectStore) => store.loadAdmitted(roster(['Crafted']), '/r/crafted.nmbr')]
  ])('%s fails whole when the new figures cannot be worked out', (_, replace) => {
    const store = storeWithDraft();
    const before = stateOf(store);
    failing.stage = 'figures';
    expect(() => replace(store)).toThrow();
    failing.stage = null;
    expect(stateOf(store)).toEqual(before);
  });

  test('the first copy for the undo history waits until the page has painted', async () => {
    const store = storeWithDraft();
    failing.snapshots = 0;
    store.load(roster(['Opened']), '/r/opened.nmbr');
    expect(failing.snapshots).toBe(0);
    await vi.waitFor(() => expect(failing.snapshots).toBe(1));
    store.setMonsterName(0, 'Renamed');
    store.undo();
    expect([store.data.monster[0].name, store.dirty, store.canUndo]).toEqual(['Opened', false, false]);
  });

  // A document whose copy fails must never be saved as the text of the step before it.
  test('a first copy that fails makes saving fail, not write the previous project', () => {
    const store = storeWithDraft();
    failing.stage = 'copy';
    store.load(roster(['Opened']), '/r/opened.nmbr');
    expect(store.currentPath).toBe('/r/opened.nmbr');
    expect(() => store.saveText()).toThrow('failed at copy');
    expect(() => store.setMonsterName(0, 'Renamed')).toThrow('failed at copy');
    failing.stage = null;
    expect(JSON.parse(store.saveText().json).monster[0].name).toBe('Opened');
    expect(store.saveText().json).toBe(store.serialize());
  });
});
