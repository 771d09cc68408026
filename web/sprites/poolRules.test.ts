import { describe, expect, test } from 'vitest';
import { createProject } from '../document/factories';
import type { BrokenSpriteRun, SpriteOwner } from '../document/spriteRuns';
import {
  deletableTail,
  exportFailureText,
  exportFolderName,
  folderImportPlan,
  folderPromptText,
  lastSheetStart,
  overlapRows,
  ownerCountText,
  ownerNamesText,
  poolExtension,
  sheetPromptText,
  spriteFailureText,
  spriteSetName
} from './poolRules';

const owner = (name: string, kind: SpriteOwner['kind'] = 'monster', entityId = 0, start = 0, length = 15): SpriteOwner => ({
  kind,
  entityId,
  fieldKey: 'spriteId',
  start,
  length,
  name,
  label: '',
  color: null
});

describe('owner texts', () => {
  test.each([
    [[], ''],
    [['A'], '"A"'],
    [['A', 'B'], '"A" and "B"'],
    [['A', 'B', 'A', 'C'], '"A", "B" and "C"'],
    [['A', 'B', 'C', 'D', 'E', 'F', 'A'], '"A", "B", "C", "D", "E" and 1 more']
  ])('ownerNamesText %j', (names, text) => {
    expect(ownerNamesText(names.map((name) => owner(name)))).toBe(text);
  });

  test('overlap rows group the runs of one record', () => {
    const rows = overlapRows([
      owner('Mon', 'monster', 3, 100, 15),
      owner('Bg', 'background', 1, 7, 1),
      owner('Mon', 'monster', 3, 200, 8)
    ]);
    expect(rows).toEqual([
      { name: 'Mon', type: 'Monster', detail: ['#100–#114', '#200–#207'] },
      { name: 'Bg', type: 'Background', detail: ['#7'] }
    ]);
  });

  test.each([
    [[], 'nothing'],
    [[['monster', 1]], '1 monster'],
    [[['monster', 1], ['monster', 1], ['egg', 0], ['egg', 2]], '1 monster and 2 eggs'],
    [[['background', 0], ['monster', 1], ['monster', 2], ['egg', 0]], '2 monsters, 1 egg and 1 background']
  ] as [[SpriteOwner['kind'], number][], string][])('ownerCountText %j', (records, text) => {
    const runs: BrokenSpriteRun[] = records.map(([kind, id]) => ({ owner: owner('x', kind, id), missingIds: [1] }));
    expect(ownerCountText(runs)).toBe(text);
  });
});

describe('failure texts', () => {
  const failures = (ids: number[], error: string | null = null) => ids.map((id, k) => ({ id, error: k === 0 ? error : null }));

  test.each([
    ['none', [], [1], null],
    ['one of several, with its reason', failures([5], 'The drive is out of space.'), [5, 6], 'Sprite #5 could not be changed. The drive is out of space. Everything else was applied.'],
    ['the only one', failures([5]), [5], 'Sprite #5 could not be changed.'],
    [
      'six of eight',
      failures([1, 2, 3, 4, 5, 6], 'Access was denied.'),
      [1, 2, 3, 4, 5, 6, 7, 8],
      '6 sprites could not be changed (#1, #2, #3, #4, #5 and 1 more). Access was denied. Everything else was applied.'
    ],
    ['all requested failed', failures([1, 2]), [1, 2], '2 sprites could not be changed (#1, #2).']
  ])('spriteFailureText: %s', (_name, failed, requested, text) => {
    expect(spriteFailureText(failed, requested)).toBe(text);
  });

  test.each([
    [{ dir: '/x/R_sprites', exported: 3, failed: failures([4], 'Access was denied.') }, '1 sprite could not be exported to /x/R_sprites (#4). Access was denied. The other 3 were.'],
    [{ dir: '/x/R', exported: 0, failed: failures([1, 2, 3, 4, 5, 6, 7]) }, '7 sprites could not be exported to /x/R (#1, #2, #3, #4, #5 and 2 more).']
  ])('export failure %#', (report, text) => {
    expect(exportFailureText(report)).toBe(text);
  });
});

describe('pool rules', () => {
  const store = { maxSpriteId: 620, data: { settings: { baseSpriteCount: 613 } } };
  const range = (a: number, b: number) => Array.from({ length: b - a + 1 }, (_, k) => a + k);

  test.each([
    ['the whole tail above the base', range(613, 620), { min: 613, max: 620 }],
    ['the last three, unordered', [620, 618, 619], { min: 618, max: 620 }],
    ['reaching into the base pool', range(612, 620), null],
    ['not reaching the end', range(613, 619), null],
    ['with a hole', [615, 617, 618, 619, 620], null],
    ['nothing', [], null]
  ])('deletableTail: %s', (_name, ids, expected) => {
    const tail = deletableTail(ids, store);
    expect(tail && { min: tail.min, max: tail.max }).toEqual(expected);
  });

  test.each([
    ['nothing', [], 612, null],
    ['inside the pool', [3, 600], 612, null],
    ['right after the end', [613, 614], 612, null],
    ['a sheet past the end counts only the gap', range(700, 714), 612, { blanks: 87, lastId: 714 }],
    ['scattered ids count the holes between them', [613, 620, 615], 612, { blanks: 5, lastId: 620 }]
  ])('poolExtension: %s', (_name, ids, maxId, expected) => {
    expect(poolExtension(ids, maxId)).toEqual(expected);
  });

  test.each([
    ['My: Roster?. ', null, 'My Roster_sprites'],
    ['...', null, 'project_sprites'],
    ['', null, 'project_sprites'],
    ['', '/home/a/Roster.nmbr', 'Roster_sprites'],
    ['', 'C:\\r\\Old.nmbr', 'Old_sprites'],
    ['  a<b>|c  ', '/x/y.nmbr', 'abc_sprites']
  ])('exportFolderName %j %j', (title, path, name) => {
    const doc = createProject();
    doc.meta.rosterTitle = title;
    expect(exportFolderName(doc, path)).toBe(name);
  });

  test.each([
    [[5], 'sprite #5'],
    [[7, 8, 9], 'sprites #7–#9'],
    [[1, 3, 4, 9], '4 sprites']
  ])('spriteSetName %j', (ids, text) => {
    expect(spriteSetName(ids)).toBe(text);
  });

  test('a sheet never starts so late that its ids pass #65535', () => {
    expect(lastSheetStart(15)).toBe(65521);
    expect(lastSheetStart(15) + 15 - 1).toBe(65535);
  });
});

describe('import prompts', () => {
  const inspection = (validIds: number[], extra: Partial<{ badNames: string[]; oversize: string[]; tooLarge: string[] }> = {}) => ({
    validIds,
    badNames: [],
    oversize: [],
    tooLarge: [],
    ...extra
  });

  test.each([
    ['small files inside the pool', inspection([0, 1, 2]), 612, 'Importing 3 sprites.'],
    [
      'a misnamed and a too large file',
      inspection([1, 2], { badNames: ['notes.txt'], tooLarge: ['5.png'] }),
      612,
      'Importing 2 sprites. Skipping 1 not named <number>.png and 1 larger than 512x512.'
    ],
    [
      'over-sized files, and an extension',
      inspection([0, 620], { oversize: ['620.png'] }),
      612,
      'Importing 2 sprites, including 1 over-sized (larger than 96x96). This extends the sprite pool to #620 so 7 blank sprites will be added to fill the slots in between. This cannot be undone.'
    ],
    [
      'one blank',
      inspection([614]),
      612,
      'Importing 1 sprite. This extends the sprite pool to #614 so 1 blank sprite will be added to fill the slots in between. This cannot be undone.'
    ],
    [
      'ids past the ceiling and repeated ids are skipped, never counted or extending',
      inspection([3, 3, 70000, 65535], { oversize: ['70000.png'] }),
      65535,
      'Importing 2 sprites. Skipping 1 numbered above 65535 and 1 repeating another file\'s id.'
    ]
  ])('folder: %s', (_name, found, maxId, text) => {
    expect(folderPromptText(folderImportPlan(found, maxId))).toBe(text);
  });

  test('a folder with only ids past the ceiling has nothing to import', () => {
    const plan = folderImportPlan(inspection([70000, 65536]), 612);
    expect(plan.ids).toEqual([]);
    expect(plan.extension).toBeNull();
  });

  test.each([
    [700, 87, 'Importing this sprite sheet at index #700 will require 87 additional blank (1x1) sprites to be added to the end of the sprite pool. This operation cannot be undone.'],
    [614, 1, 'Importing this sprite sheet at index #614 will require 1 additional blank (1x1) sprite to be added to the end of the sprite pool. This operation cannot be undone.']
  ])('sheet at %i', (start, blanks, text) => {
    expect(sheetPromptText(start, blanks)).toBe(text);
  });
});
