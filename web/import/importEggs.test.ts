import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { projectStore } from '../document';
import { sampleRoster } from '../document/fixtures/roster';
import { toasts } from '../shell/toasts.svelte';
import { importEggsFromFile, type EggImportUi } from './importEggs';

type Handler = (args: Record<string, unknown>) => unknown;

/** The desktop shell's command channel, answering from handlers; the other project is `source`. */
function installShell(source: string, overrides: Record<string, Handler> = {}) {
  const handlers: Record<string, Handler> = {
    'plugin:dialog|open': () => '/r/other.nmbr',
    load_project: () => source,
    import_sprites_from_nmbr: ({ mappings }) => [
      ...projectStore.data.sprites,
      ...(mappings as { dest: number }[]).map(({ dest }) => ({ id: dest, width: 8, height: 8 }))
    ],
    delete_sprites: () => ({ sprites: projectStore.data.sprites, failed: [] }),
    ...overrides
  };
  window.__NIMBREL__ = {
    invoke: async (name, args = {}) => {
      const handler = handlers[name];
      if (!handler) throw `no handler for ${name}`;
      return handler(args);
    },
    convertFileSrc: (path) => path
  };
}

function ui(overrides: Partial<EggImportUi> = {}): EggImportUi & { offered: number[][] } {
  const offered: number[][] = [];
  return {
    offered,
    selectEggs: async (document) => {
      offered.push(document.eggs.map((egg) => egg.id));
      return [0];
    },
    askMatch: async () => ({ accept: false, applyToAll: true }),
    showSummary: async () => {},
    setBusy: () => {},
    ...overrides
  };
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const target = sampleRoster();
  target.sprites = Array.from({ length: 613 }, (_, id) => ({ id, width: 1, height: 1 }));
  projectStore.load(JSON.parse(JSON.stringify(target)), '/r/mine.nmbr');
  projectStore.markSaved();
});

afterEach(() => {
  delete window.__NIMBREL__;
  vi.restoreAllMocks();
});

describe('importing eggs from another project file', () => {
  it('offers the eggs of a file whose eggs repeat an id under ids that are their positions', async () => {
    const source = sampleRoster();
    source.eggs[1].id = 0;
    installShell(JSON.stringify(source));
    const answers = ui();
    expect(await importEggsFromFile(answers)).toEqual({ status: 'ok' });
    expect(answers.offered).toEqual([[0, 1]]);
  });

  it.each([
    ['an object as an unlock value', (doc: any) => (doc.eggs[1].unlockCondition = { type: 'questBeaten', value: { toString: 0 } })],
    ['an object as a condition variable', (doc: any) => (doc.monster[0].evoLinks[0].conditionSets[0].conditions[0].variableId = { toString: 0 })],
    ['more eggs than a roster holds', (doc: any) => (doc.eggs = Array.from({ length: 17 }, (_, id) => ({ ...doc.eggs[0], id })))],
    ['a monster sprite of 1e300', (doc: any) => (doc.monster[1].stats.spriteId = 1e300)],
    ['a monster that is not a record', (doc: any) => doc.monster.push('Pip')],
    ['a value nested 1,000 deep', (doc: any) => (doc.monster[1].future = JSON.parse(`${'['.repeat(1000)}${']'.repeat(1000)}`))],
    ['a key named __proto__', (doc: any) => Object.defineProperty(doc.eggs[0], '__proto__', { value: {}, enumerable: true })]
  ])('refuses a file with %s before anything is asked', async (_, damage) => {
    const source: any = sampleRoster();
    damage(source);
    installShell(JSON.stringify(source));
    const error = vi.spyOn(toasts, 'error');
    const answers = ui();
    expect(await importEggsFromFile(answers)).toEqual({ status: 'cancelled' });
    expect(error).toHaveBeenCalledWith("That file isn't a readable NMBX project.");
    expect(answers.offered).toEqual([]);
  });

  it('reads a source that breaks rules in parts the import never reads, and tells in the summary what the file lacks', async () => {
    const source: any = sampleRoster();
    source.questStages[1].battles = Array.from({ length: 11 }, () => ({ monsterId: null, power: 0 }));
    source.backgrounds[0].mode = 'animated';
    source.eggs[0].unlockCondition = { type: 'monsterRaised', value: 40 };
    source.monster[1].evoLinks[0].conditionSets[1].conditions[0].value = 5;
    installShell(JSON.stringify(source));
    let notes: string[] = [];
    const answers = ui({ showSummary: async (warnings) => void (notes = warnings.notes.map((note) => note.detail)) });
    expect(await importEggsFromFile(answers)).toEqual({ status: 'ok' });
    expect(notes).toEqual(
      expect.arrayContaining([
        'Removed its unlock condition. It needed a monster that is not in the file you imported from.',
        'Dropped a "Current Background" evolution condition. It pointed at a background that is not in the file you imported from.'
      ])
    );
  });

  it('a failed sprite copy leaves the roster, its history and the unsaved mark as they were', async () => {
    installShell(JSON.stringify(sampleRoster()), {
      import_sprites_from_nmbr: () => {
        throw 'The project file is damaged.';
      }
    });
    const before = projectStore.serialize();
    expect(projectStore.dirty).toBe(false);
    expect(await importEggsFromFile(ui())).toEqual({ status: 'cancelled' });
    expect(projectStore.serialize()).toBe(before);
    expect(projectStore.dirty).toBe(false);
    expect([projectStore.canUndo, projectStore.canRedo]).toEqual([false, false]);
  });
});
