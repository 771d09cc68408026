import { afterEach, describe, expect, test, vi } from 'vitest';
import { cloneJson, createEgg, createEvoLink, createMonster, createProject } from './factories';
import { clampBaseSpriteCount, migrateProject } from './migrate';
import type { ProjectDocument } from './schema';

type Loose = Record<string, any>;

/** An old-style document: what an earlier version of the program would have written. */
function oldDocument(): Loose {
  const doc = createProject() as unknown as Loose;
  doc.monster = [createMonster(0, 'A', '#111111', doc.statCatalog)];
  doc.monster[0].evoLinks = [createEvoLink(0)];
  doc.eggs = [createEgg(0)];
  doc.backgrounds = [
    { id: 0, name: 'Locked', mode: 'static', spriteId: null, unlockCondition: { type: 'questBeaten', value: 1 } },
    { id: 1, name: 'Free', mode: 'static', spriteId: null, unlockCondition: null }
  ];
  return doc;
}

const migrate = (doc: Loose) => migrateProject(doc as ProjectDocument) as unknown as Loose;

describe('migrateProject', () => {
  test.each<[string, (doc: Loose) => void, (doc: Loose) => void]>([
    [
      'renames two stats',
      (doc) => {
        doc.statCatalog[4].name = 'Evo Timer';
        doc.statCatalog[12].name = 'Heal Amount';
      },
      (doc) => expect([doc.statCatalog[4].name, doc.statCatalog[12].name]).toEqual(['Evolution Timer', 'Heals Required'])
    ],
    [
      'renames two variables',
      (doc) => {
        doc.conditionVariables.find((v: Loose) => v.id === 'battlesWon').name = 'Battles Won';
        doc.conditionVariables.find((v: Loose) => v.id === 'stageBattles').name = 'Stage Battles';
      },
      (doc) => {
        expect(doc.conditionVariables.find((v: Loose) => v.id === 'battlesWon').name).toBe('Total Battles Won');
        expect(doc.conditionVariables.find((v: Loose) => v.id === 'stageBattles').name).toBe('Battles (Current Evo Stage)');
      }
    ],
    [
      'appends the trainings variable with its own key order',
      (doc) => (doc.conditionVariables = doc.conditionVariables.filter((v: Loose) => v.id !== 'trainings')),
      (doc) =>
        expect(JSON.stringify(doc.conditionVariables.at(-1))).toBe(
          '{"id":"trainings","name":"Trainings","kind":"number","hexId":2098,"min":0,"max":64}'
        )
    ],
    [
      'keeps an existing trainings variable as it is',
      (doc) => (doc.conditionVariables.find((v: Loose) => v.id === 'trainings').max = 30),
      (doc) => {
        expect(doc.conditionVariables.filter((v: Loose) => v.id === 'trainings')).toHaveLength(1);
        expect(doc.conditionVariables.find((v: Loose) => v.id === 'trainings').max).toBe(30);
      }
    ],
    [
      'drops the traited sprite of eggs',
      (doc) => (doc.eggs[0].traitedSpriteId = 5),
      (doc) => expect('traitedSpriteId' in doc.eggs[0]).toBe(false)
    ],
    [
      'adds the first background without unlock as the default, last in settings',
      (doc) => delete doc.settings.defaultBackgroundId,
      (doc) => expect(Object.entries(doc.settings)).toEqual([['baseSpriteCount', 613], ['defaultBackgroundId', 1]])
    ],
    [
      'adds a null default when every background is locked',
      (doc) => {
        delete doc.settings.defaultBackgroundId;
        doc.backgrounds.pop();
      },
      (doc) => expect(doc.settings.defaultBackgroundId).toBeNull()
    ],
    [
      'keeps a default that is present, even null',
      (doc) => (doc.settings.defaultBackgroundId = null),
      (doc) => expect(doc.settings.defaultBackgroundId).toBeNull()
    ],
    [
      'repairs the stale size table given as text',
      (doc) => (doc.firmwareProfile.spritePack.sizeTable = '0x96C0'),
      (doc) => expect(doc.firmwareProfile.spritePack.sizeTable).toBe('0x7C000')
    ],
    [
      'repairs the stale size table given as a number',
      (doc) => (doc.firmwareProfile.spritePack.sizeTable = 38592),
      (doc) => expect(doc.firmwareProfile.spritePack.sizeTable).toBe('0x7C000')
    ],
    [
      'leaves an unreadable size table alone',
      (doc) => (doc.firmwareProfile.spritePack.sizeTable = 'zz'),
      (doc) => expect(doc.firmwareProfile.spritePack.sizeTable).toBe('zz')
    ],
    [
      'turns an author text into a credit, blanks kept',
      (doc) => (doc.meta = { rosterTitle: 'R', version: '1.0', author: ' Ann ' }),
      (doc) =>
        expect(doc.meta).toEqual({
          rosterTitle: 'R',
          version: '1.0',
          authorNames: {},
          editors: [],
          credits: [{ text: ' Ann ', authorId: null }]
        })
    ],
    [
      'drops an author of blanks only without a credit',
      (doc) => (doc.meta.author = '   '),
      (doc) => {
        expect(doc.meta.credits).toEqual([]);
        expect('author' in doc.meta).toBe(false);
      }
    ],
    [
      'turns plain-text credits into records, in order',
      (doc) => (doc.meta.credits = ['first', 'second']),
      (doc) => expect(doc.meta.credits).toEqual([{ text: 'first', authorId: null }, { text: 'second', authorId: null }])
    ],
    [
      'gives monsters, links and eggs an authors list',
      (doc) => {
        delete doc.monster[0].authors;
        doc.monster[0].evoLinks[0].authors = null;
        delete doc.eggs[0].authors;
      },
      (doc) => {
        expect(doc.monster[0].authors).toEqual([]);
        expect(doc.monster[0].evoLinks[0].authors).toEqual([]);
        expect(doc.eggs[0].authors).toEqual([]);
      }
    ]
  ])('%s', (_name, prepare, check) => {
    const doc = oldDocument();
    prepare(doc);
    const migrated = migrate(doc);
    expect(migrated).toBe(doc);
    check(migrated);
    const once = JSON.stringify(migrated);
    expect(JSON.stringify(migrate(migrated))).toBe(once);
  });

  test('leaves an up-to-date document unchanged, keys it does not know included', () => {
    const doc = oldDocument();
    doc.customTop = { keep: true };
    doc.monster[0].extra = 1;
    const before = JSON.stringify(doc);
    expect(JSON.stringify(migrate(doc))).toBe(before);
  });

  test.each([
    ['meta', (doc: Loose) => delete doc.meta],
    ['statCatalog', (doc: Loose) => (doc.statCatalog = {})],
    ['evoLinks', (doc: Loose) => delete doc.monster[0].evoLinks],
    ['backgrounds when the default must be found', (doc: Loose) => {
      delete doc.settings.defaultBackgroundId;
      delete doc.backgrounds;
    }],
    ['sizeTable', (doc: Loose) => (doc.firmwareProfile.spritePack.sizeTable = null)]
  ])('fails on a document without %s', (_name, damage) => {
    const doc = oldDocument();
    damage(doc);
    expect(() => migrate(doc)).toThrow();
  });
});

describe('clampBaseSpriteCount', () => {
  afterEach(() => vi.restoreAllMocks());

  test.each<[unknown, unknown, boolean]>([
    [70000, 65536, true],
    [65537, 65536, true],
    [65536, 65536, false],
    [613, 613, false],
    ['70000', '70000', false],
    [Infinity, Infinity, false],
    [undefined, undefined, false]
  ])('%j becomes %j', (count, expected, warns) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const doc = cloneJson(createProject()) as unknown as Loose;
    doc.settings.baseSpriteCount = count;
    clampBaseSpriteCount(doc as ProjectDocument);
    expect(doc.settings.baseSpriteCount).toBe(expected);
    if (warns) expect(warn).toHaveBeenCalledExactlyOnceWith(`[project] baseSpriteCount ${count} clamped to 65536`);
    else expect(warn).not.toHaveBeenCalled();
  });

  test('does nothing without settings', () => {
    const doc = {} as ProjectDocument;
    expect(() => clampBaseSpriteCount(doc)).not.toThrow();
  });
});
