import { describe, expect, it, vi } from 'vitest';
import { createProject } from '../document/factories';
import { sampleRoster } from '../document/fixtures/roster';
import { ProjectStore } from '../document/projectStore.svelte';
import { seededRandom } from '../document/seededRandom';
import { parseProjectText } from './projectFile';

const NOT_A_PROJECT = 'That file is not a valid Nimbrel project.';

function quietly<T>(run: () => T): T {
  const log = vi.spyOn(console, 'error').mockImplementation(() => {});
  try {
    return run();
  } finally {
    log.mockRestore();
  }
}

describe('reading a project document', () => {
  it.each([
    ['text that is not JSON', '{"meta":'],
    ['JSON null', 'null'],
    ['empty text', ''],
    ['a JSON list', '[]'],
    ['a number', '5'],
    ['an object without the roster', '{"settings":{"baseSpriteCount":3}}'],
    // JSON reads 1e999 as Infinity and a save writes that as null, which the next open refused:
    // the user's own save made the file unopenable.
    ['a number too large for the program', JSON.stringify(createProject()).replace('"hexId":2095', '"hexId":1e999')],
    ['a condition variable too large for the program', JSON.stringify(createProject()).replace('"conditionVariables":[', '"conditionVariables":[1e999,')]
  ])('%s is not a project', (_, text) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => parseProjectText(text)).toThrow(NOT_A_PROJECT);
    expect(log).toHaveBeenCalledWith('[project] project data failed to parse', expect.anything());
    log.mockRestore();
  });

  it('clamps a base sprite count above 65536', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const document = createProject();
    document.settings.baseSpriteCount = 70000;
    expect(parseProjectText(JSON.stringify(document)).settings.baseSpriteCount).toBe(65536);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it('an old document comes up to date as the store would take it, which then changes nothing', () => {
    const document = createProject();
    delete (document.settings as Partial<typeof document.settings>).defaultBackgroundId;
    const read = parseProjectText(JSON.stringify(document));
    expect(read.settings.defaultBackgroundId).toBeNull();
    const checked = JSON.stringify(read);
    const store = new ProjectStore();
    store.load(read, '/p.nmbr');
    expect(store.serialize()).toBe(checked);
  });
});

/** Values a crafted file may put anywhere: wrong types, edge numbers, objects posing as text. */
const oddValues: unknown[] = [null, true, 0, -1, 1.5, 7, 65536, 70000, 2 ** 53, '', 'x', '0', [], [0], {}, { toString: 0 }, { type: 'questBeaten', value: 3 }];

/** Every place in the tree, as the list of keys that leads there. */
function places(value: unknown, path: (string | number)[] = [], into: (string | number)[][] = []): (string | number)[][] {
  into.push(path);
  if (Array.isArray(value)) value.forEach((item, i) => places(item, [...path, i], into));
  else if (value !== null && typeof value === 'object') for (const [key, item] of Object.entries(value)) places(item, [...path, key], into);
  return into;
}

/** One random change: replace a value, drop a key, repeat a list entry, or give an id another record's. */
function mutate(doc: any, random: () => number): void {
  const all = places(doc).filter((path) => path.length > 0);
  const path = all[Math.floor(random() * all.length)];
  const owner = path.slice(0, -1).reduce((node, key) => node[key], doc);
  const key = path[path.length - 1];
  const pick = random();
  if (pick < 0.6) owner[key] = structuredClone(oddValues[Math.floor(random() * oddValues.length)]);
  else if (pick < 0.75) {
    if (Array.isArray(owner)) owner.splice(key as number, 1);
    else delete owner[key];
  } else if (pick < 0.9 && Array.isArray(owner)) owner.push(structuredClone(owner[key as number]));
  else if (typeof owner[key] === 'number') owner[key] = Math.floor(random() * 6);
}

describe('whatever the open accepts, it saves and reopens unchanged', () => {
  it('holds for two thousand damaged documents, seeded', () => {
    const random = seededRandom(20261217);
    const base = JSON.stringify(sampleRoster());
    let accepted = 0;
    for (let round = 0; round < 2000; round++) {
      const doc = JSON.parse(base);
      const changes = 1 + Math.floor(random() * 3);
      for (let i = 0; i < changes; i++) mutate(doc, random);
      const text = random() < 0.05 ? JSON.stringify(doc).replace(/:(\d+)([,}])/, ':1e999$2') : JSON.stringify(doc);
      let read;
      try {
        read = quietly(() => parseProjectText(text));
      } catch (error) {
        expect((error as Error).message).toBe(NOT_A_PROJECT);
        continue;
      }
      accepted++;
      const store = new ProjectStore();
      store.load(read, '/p.nmbr');
      const saved = store.saveText().json;
      const reopened = parseProjectText(saved);
      expect(JSON.stringify(reopened), `round ${round}`).toBe(saved);
      // The store's figures read every list; a document that passed must not trip them.
      void [store.spriteOverBudget, store.brokenSpriteRuns, store.eggCount, store.atEggCap];
    }
    // The mutations must leave enough documents open for the property to say something.
    expect(accepted).toBeGreaterThan(300);
  }, 120_000);
});
