import { describe, expect, test } from 'vitest';
import { createMonster, createProject } from './factories';
import { ProjectStore } from './projectStore.svelte';
import type { ProjectDocument, SpriteInfo } from './schema';

function storeWithClock() {
  const clock = { t: 1_000_000 };
  const store = new ProjectStore({ now: () => clock.t, random: () => 0.5 });
  return { store, clock };
}

function undoSteps(store: ProjectStore): number {
  let steps = 0;
  while (store.canUndo) {
    store.undo();
    steps++;
  }
  return steps;
}

describe('history', () => {
  test.each([
    [599, 1],
    [600, 2]
  ])('two title edits %i ms apart make %i step(s)', (gap, steps) => {
    const { store, clock } = storeWithClock();
    store.setRosterTitle('a');
    clock.t += gap;
    store.setRosterTitle('ab');
    expect(undoSteps(store)).toBe(steps);
    expect(store.data.meta.rosterTitle).toBe('');
  });

  test('a new step after undo clears redo', () => {
    const { store } = storeWithClock();
    store.addMonster('A');
    store.addMonster('B');
    store.undo();
    expect(store.canRedo).toBe(true);
    store.addEgg();
    expect(store.canRedo).toBe(false);
    store.redo();
    expect(store.data.monster.map((m) => m.name)).toEqual(['A']);
  });

  // Steps share the records they did not change; a later edit must never reach an earlier step.
  test('undo and redo give back every step exactly, whichever records each one changed', () => {
    const { store, clock } = storeWithClock();
    for (const name of ['A', 'B', 'C']) store.addMonster(name);
    const edits: ((store: ProjectStore) => void)[] = [
      (s) => s.setMonsterName(1, 'Bee'),
      (s) => s.setMonsterName(1, 'Beetle'),
      (s) => s.setMonsterStat(1, 'power', 40),
      (s) => s.setMonsterColor(0, '#000000'),
      (s) => s.setDefaultEvolution(2, 0),
      (s) => s.moveMonster(2, 'top'),
      (s) => s.setMonsterName(0, 'Cee'),
      (s) => s.setRosterTitle('Roster'),
      (s) => s.deleteMonster(1),
      (s) => s.setMonsterEnemyOnly(1, true)
    ];
    const states = [store.serialize()];
    for (const edit of edits) {
      clock.t += 600;
      edit(store);
      states.push(store.serialize());
    }
    for (let step = states.length - 2; step >= 0; step--) {
      store.undo();
      expect(store.serialize()).toBe(states[step]);
    }
    for (let step = 1; step < states.length; step++) {
      store.redo();
      expect(store.serialize()).toBe(states[step]);
    }
    for (let step = states.length - 2; step >= 3; step--) store.undo();
    clock.t += 600;
    store.setMonsterName(2, 'Changed after undo');
    store.undo();
    expect(store.serialize()).toBe(states[3]);
    expect(store.dirty).toBe(true);
    for (let step = 2; step >= 0; step--) store.undo();
    expect(store.serialize()).toBe(states[0]);
  });

  // A move renumbers every later monster and repairs the links to them; steps keep what they did
  // not change, and the records of the live document are never those of a step.
  test('moves, deletes and renames over linked monsters undo and redo to exactly the documents before', () => {
    const { store, clock } = storeWithClock();
    for (let i = 0; i < 8; i++) store.addMonster(`M${i}`);
    for (let i = 0; i < 7; i++) store.addEvoLink(i, i + 1);
    store.addConditionSet(2, 0);
    store.addCondition(2, 0, 0);
    store.setDefaultEvolution(5, 1);
    store.addEgg();
    store.setEggHatchMonster(0, 3);
    store.markSaved();
    const edits: ((store: ProjectStore) => void)[] = [
      (s) => s.moveMonster(0, 'bottom'),
      (s) => s.setMonsterName(7, 'Moved'),
      (s) => s.setMonsterName(7, 'Moved again'),
      (s) => s.setConditionValue(1, 0, 0, 0, 3),
      (s) => s.moveMonster(3, 'top'),
      (s) => s.setMonsterStat(0, 'power', 12),
      (s) => s.deleteMonster(4),
      (s) => s.moveMonster(6, 'up'),
      (s) => s.setMonsterName(2, 'Renamed')
    ];
    const states = [store.serialize()];
    for (const edit of edits) {
      clock.t += 600;
      edit(store);
      states.push(store.serialize());
    }
    expect(new Set(states).size).toBe(states.length);
    for (let step = states.length - 2; step >= 0; step--) {
      store.undo();
      expect(store.serialize()).toBe(states[step]);
    }
    expect(store.dirty).toBe(false);
    for (let step = 1; step < states.length; step++) {
      store.redo();
      expect(store.serialize()).toBe(states[step]);
    }
    // Edits in place after undoing moves must not reach the steps they came back from.
    for (let step = states.length - 2; step >= 4; step--) store.undo();
    clock.t += 600;
    store.setConditionValue(1, 0, 0, 0, 5);
    store.setMonsterName(7, 'Later');
    expect(store.saveText().json).toBe(store.serialize());
    store.undo();
    store.undo();
    expect(store.serialize()).toBe(states[4]);
    for (let step = 3; step >= 0; step--) {
      store.undo();
      expect(store.serialize()).toBe(states[step]);
    }
    expect(store.dirty).toBe(false);
  });

  test('moving a monster down and back up leaves nothing unsaved, and the saved text is the document', () => {
    const { store, clock } = storeWithClock();
    for (let i = 0; i < 4; i++) store.addMonster(`M${i}`);
    store.addEvoLink(0, 2);
    store.markSaved();
    const saved = store.serialize();
    store.moveMonster(1, 'bottom');
    expect(store.dirty).toBe(true);
    expect(store.saveText().json).toBe(store.serialize());
    clock.t += 600;
    store.moveMonster(3, 'up');
    expect(store.serialize()).not.toBe(saved);
    clock.t += 600;
    store.moveMonster(2, 'up');
    expect([store.serialize(), store.dirty]).toEqual([saved, false]);
  });

  test('undo and redo keep the current sprite list, its place in the document and the revision', () => {
    const { store } = storeWithClock();
    store.setRosterTitle('x');
    const sprites: SpriteInfo[] = [{ id: 0, width: 2, height: 2 }];
    store.setSprites(sprites);
    const rev = store.spriteRev;
    store.undo();
    expect(store.data.meta.rosterTitle).toBe('');
    expect(store.data.sprites).toBe(sprites);
    expect(store.spriteRev).toBe(rev);
    expect(Object.keys(store.data)).toEqual(Object.keys(createProject()));
    // The sprite list differs from the saved one, so the document is still unsaved.
    expect(store.dirty).toBe(true);
    store.redo();
    expect(store.data.sprites).toBe(sprites);
  });
});

describe('dirty', () => {
  // Typing followed quickly by its undo inside the field, or by cutting the text away, reaches
  // the store as steps that join the typing.
  test.each([
    ['an undo', (store: ProjectStore) => store.undo()],
    ['a step joining the typing', (store: ProjectStore, clock: { t: number }) => ((clock.t += 100), store.setRosterTitle('Spring'))],
    ['a separate step', (store: ProjectStore, clock: { t: number }) => ((clock.t += 600), store.setRosterTitle('Spring'))]
  ])('typing back to the saved text by %s leaves nothing unsaved', (_, back) => {
    const { store, clock } = storeWithClock();
    store.setRosterTitle('Spring');
    store.markSaved();
    clock.t += 600;
    store.setRosterTitle('Spring R');
    clock.t += 100;
    store.setRosterTitle('Spring Roster');
    expect(store.dirty).toBe(true);
    back(store, clock);
    expect([store.data.meta.rosterTitle, store.dirty]).toEqual(['Spring', false]);
  });

  test('setSprites makes it dirty, markSaved right after makes it clean', () => {
    const { store } = storeWithClock();
    store.setSprites([{ id: 0, width: 1, height: 1 }]);
    expect(store.dirty).toBe(true);
    store.markSaved();
    expect(store.dirty).toBe(false);
  });

  test('an edit made while a save is under way stays unsaved', () => {
    const { store } = storeWithClock();
    store.setRosterTitle('saved');
    const sent = store.saveText();
    store.setRosterVersion('1');
    store.markSaved(sent);
    expect(store.dirty).toBe(true);
    store.undo();
    expect(store.dirty).toBe(false);
  });

  test('a save without edits in between leaves it clean, and the sent text is the whole document', () => {
    const { store } = storeWithClock();
    store.setSprites([{ id: 3, width: 4, height: 4 }]);
    store.addMonster();
    const sent = store.saveText();
    expect(sent.json).toBe(store.serialize());
    expect(JSON.parse(sent.json).sprites).toEqual([{ id: 3, width: 4, height: 4 }]);
    expect(Object.keys(JSON.parse(sent.json))).toEqual(Object.keys(createProject()));
    store.markSaved(sent);
    expect(store.dirty).toBe(false);
  });
});

describe('save text', () => {
  /** Documents whose text a save must reproduce exactly, each through edits, undo and a stamp. */
  const documents: [string, () => ProjectDocument][] = [
    ['a plain document', () => createProject()],
    [
      'records with keys named like the two lists',
      () => {
        const doc = createProject();
        (doc.meta as unknown as Record<string, unknown>).notes = { monster: null, sprites: null, text: '"monster":null' };
        return doc;
      }
    ],
    [
      'the lists not at their usual places, and names outside Latin-1',
      () => {
        const { sprites, monster, ...rest } = createProject();
        return { sprites, ...rest, monster } as ProjectDocument;
      }
    ]
  ];

  test.each(documents)('the sent text is the whole document as it stands: %s', (_, make) => {
    const { store, clock } = storeWithClock();
    const doc = make();
    doc.sprites = [{ id: 0, width: 24, height: 24 }];
    store.load(doc, '/r/roster.nmbr');
    const check = () => expect(store.saveText().json).toBe(JSON.stringify(store.data));
    check();
    store.addMonster('Ærøskøbing 龍');
    store.addMonster('B');
    clock.t += 1000;
    store.setMonsterName(1, '"monster":null');
    check();
    store.undo();
    check();
    store.setSprites([{ id: 1, width: 2, height: 2 }]);
    store.stampSaveAuthorship();
    check();
  });
});

describe('sprite figures', () => {
  function storeWithBase(baseSpriteCount: number) {
    const { store } = storeWithClock();
    const doc = createProject();
    doc.settings.baseSpriteCount = baseSpriteCount;
    store.load(doc, null);
    return store;
  }

  test.each<[string, number, SpriteInfo[], number, number]>([
    ['built-in pool only', 613, [], 612, 1839],
    ['no pool', 0, [], -1, 0],
    ['a sprite beyond the built-in pool', 613, [{ id: 0, width: 4, height: 2 }, { id: 700, width: 1, height: 3 }], 700, 10 + 5 + 699 * 3],
    ['exactly the budget', 0, [{ id: 0, width: 2, height: 1963007 }], 0, 3926016]
  ])('%s', (_name, base, sprites, maxId, words) => {
    const store = storeWithBase(base);
    store.setSprites(sprites);
    expect(store.maxSpriteId).toBe(maxId);
    expect(store.spriteWordsUsed).toBe(words);
    expect(store.spriteWordsFree).toBe(3926016 - words);
    expect(store.spriteOverBudget).toBe(false);
    expect(store.spritesById.get(sprites[0]?.id ?? -1)).toBe(sprites[0]);
  });

  test('one word over the budget is over', () => {
    const store = storeWithBase(2);
    store.setSprites([{ id: 0, width: 2, height: 1963007 }]);
    expect(store.spriteWordsUsed).toBe(3926019);
    expect(store.spriteOverBudget).toBe(true);
    expect(store.spriteUsagePercent).toBeCloseTo((3926019 / 3926016) * 100, 10);
  });
});

describe('lifecycle', () => {
  function loadedDocument(): ProjectDocument {
    const doc = createProject();
    doc.monster = [createMonster(5, 'A', '#000000', doc.statCatalog), createMonster(9, 'B', '#000000', doc.statCatalog)];
    doc.monster[0].evoLinks = [{ targetId: 9, conditionSets: [], authors: [] }];
    delete (doc.settings as Partial<typeof doc.settings>).defaultBackgroundId;
    doc.sprites = [{ id: 0, width: 1, height: 1 }];
    return doc;
  }

  test('load migrates, renumbers the monsters and starts a clean history', () => {
    const { store } = storeWithClock();
    store.addMonster();
    store.load(loadedDocument(), '/r/roster.nmbr');
    expect(store.currentPath).toBe('/r/roster.nmbr');
    expect(store.data.monster.map((m) => m.id)).toEqual([0, 1]);
    expect(store.data.monster[0].evoLinks[0].targetId).toBe(1);
    expect(store.data.settings.defaultBackgroundId).toBeNull();
    expect(store.dirty).toBe(false);
    expect(store.canUndo).toBe(false);
    expect(store.spriteCount).toBe(1);
  });

  test('keys this program does not know, and their order, survive edits, undo and redo', () => {
    const { store } = storeWithClock();
    const doc = loadedDocument() as unknown as Record<string, unknown>;
    const withUnknown = { future: { a: 1 }, ...doc, trailing: [1, 2] } as unknown as ProjectDocument;
    (withUnknown.monster[0] as unknown as Record<string, unknown>).mood = 'calm';
    store.load(withUnknown, null);
    const loaded = store.serialize();
    store.addMonster();
    store.undo();
    expect(store.serialize()).toBe(loaded);
    store.redo();
    const keys = Object.keys(JSON.parse(store.serialize()));
    expect([keys[0], keys.at(-1)]).toEqual(['future', 'trailing']);
    expect(JSON.parse(store.serialize()).monster[0].mood).toBe('calm');
  });

  test.each([
    ['before the first frame after the load', false],
    ['after it', true]
  ])('undo comes back to the loaded document when the first edit comes %s', async (_, afterFrame) => {
    const { store } = storeWithClock();
    store.addMonster();
    store.load(loadedDocument(), '/r/roster.nmbr');
    const loaded = store.serialize();
    if (afterFrame) await new Promise((done) => setTimeout(done, 20));
    store.setMonsterName(0, 'Renamed');
    expect(store.dirty).toBe(true);
    store.undo();
    expect(store.serialize()).toBe(loaded);
    expect([store.dirty, store.canUndo]).toEqual([false, false]);
    store.redo();
    expect(store.data.monster[0].name).toBe('Renamed');
    expect(store.saveText().json).toBe(store.serialize());
  });

  test('a document that cannot be migrated leaves the open one in place', () => {
    const { store } = storeWithClock();
    store.load(loadedDocument(), '/r/a.nmbr');
    const broken = loadedDocument() as unknown as Record<string, unknown>;
    delete broken.meta;
    expect(() => store.load(broken as unknown as ProjectDocument, '/r/b.nmbr')).toThrow();
    expect(store.currentPath).toBe('/r/a.nmbr');
    expect(store.monsterCount).toBe(2);
  });

  test('reset and clear start over; resetSpriteSession sets folder and revision', () => {
    const { store } = storeWithClock();
    store.addMonster();
    store.reset('/r/new.nmbr');
    expect([store.currentPath, store.monsterCount, store.dirty, store.canUndo]).toEqual(['/r/new.nmbr', 0, false, false]);
    store.addMonster();
    store.clear();
    expect([store.currentPath, store.monsterCount, store.dirty, store.canUndo]).toEqual([null, 0, false, false]);
    const before = Date.now();
    store.resetSpriteSession('/cache/sprite-workspace/42');
    expect(store.spriteWorkspaceDir).toBe('/cache/sprite-workspace/42');
    expect(store.spriteRev).toBeGreaterThanOrEqual(before);
    expect(store.spriteRev).toBeLessThanOrEqual(Date.now());
  });
});

describe('authorship', () => {
  const me = 'a'.repeat(64);
  const other = 'b'.repeat(64);

  function storeAs(publicId: string | null, name = 'Me') {
    const { store } = storeWithClock();
    store.connectAuthor({ publicId, name });
    return store;
  }

  test('a save enters the user as editor only when the document changed', () => {
    const store = storeAs(me);
    store.stampSaveAuthorship();
    expect(store.data.meta.editors).toEqual([]);
    expect(store.data.meta.authorNames).toEqual({});
    store.setRosterTitle('x');
    store.stampSaveAuthorship();
    store.stampSaveAuthorship();
    expect(store.data.meta.editors).toEqual([me]);
    expect(store.data.meta.authorNames).toEqual({ [me]: 'Me' });
    expect(store.canUndo).toBe(true);
    store.undo();
    expect(store.canUndo).toBe(false);
  });

  // Such an edit names the one monster it changed; the name it records in the metadata is part
  // of the same step.
  test('an edit of one monster that credits the user records the name with it, undone and saved alike', () => {
    const store = storeAs(me);
    for (const name of ['A', 'B']) store.addMonster(name);
    store.connectAuthor({ publicId: other, name: 'Other' });
    const before = store.serialize();
    store.setDefaultEvolution(0, 1);
    expect(store.data.meta.authorNames[other]).toBe('Other');
    const after = store.serialize();
    expect(store.saveText().json).toBe(after);
    store.undo();
    expect(store.serialize()).toBe(before);
    store.redo();
    expect(store.serialize()).toBe(after);
  });

  test('a save drops the names of authors referenced nowhere', () => {
    const store = storeAs(me);
    const doc = createProject();
    doc.meta.authorNames[other] = 'Gone';
    doc.meta.credits.push({ text: 'credit', authorId: other });
    store.load(doc, null);
    store.stampSaveAuthorship();
    expect(store.data.meta.authorNames).toEqual({});
  });

  test('after removing their credit, saves leave the user out until they contribute again', () => {
    const store = storeAs(me);
    const monster = store.addMonster();
    store.addEvoLink(0, 0);
    store.addConditionSet(0, 0);
    expect(monster.authors).toEqual([me]);
    store.removeOwnCredit();
    expect(store.data.monster[0].authors).toEqual([]);
    expect(store.data.meta.authorNames).toEqual({});
    store.stampSaveAuthorship();
    expect(store.data.meta.editors).toEqual([]);
    expect(store.addCondition(0, 0, 0)).toBe(true);
    expect(store.data.monster[0].evoLinks[0].authors).toEqual([me]);
    store.stampSaveAuthorship();
    expect(store.data.meta.editors).toEqual([me]);
  });

  test('without a public id nothing is stamped and removing a credit records no step', () => {
    const store = storeAs(null);
    store.addMonster();
    expect(store.data.monster[0].authors).toEqual([]);
    store.undo();
    store.removeOwnCredit();
    expect(store.canUndo).toBe(false);
  });

  test('a name change is recorded only for a referenced user', () => {
    const identity = { publicId: me as string | null, name: 'Me' };
    const { store } = storeWithClock();
    store.connectAuthor(identity);
    store.syncOwnAuthorName();
    expect(store.canUndo).toBe(false);
    store.addEgg();
    identity.name = 'New name';
    store.syncOwnAuthorName();
    expect(store.data.meta.authorNames[me]).toBe('New name');
    identity.name = '';
    store.syncOwnAuthorName();
    expect(me in store.data.meta.authorNames).toBe(false);
    // The two quick name changes share their key and join into one step.
    expect(undoSteps(store)).toBe(2);
  });

  test('setDefaultEvolution stamps the monster only for a target', () => {
    const store = storeAs(me);
    store.connectAuthor(null);
    store.addMonster();
    store.connectAuthor({ publicId: me, name: '' });
    store.setDefaultEvolution(0, null);
    expect(store.data.monster[0].authors).toEqual([]);
    store.setDefaultEvolution(0, 0);
    expect(store.data.monster[0].authors).toEqual([me]);
    expect(store.data.meta.authorNames).toEqual({});
  });
});
