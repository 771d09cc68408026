import { describe, expect, test } from 'vitest';
import { createProject, cutToLength, defaultStats, nameMaxLength } from '../document';
import { seededRandom } from '../document/seededRandom';
import type { Monster, ProjectDocument } from '../document';
import { NameBook, sanitizeAuthorIds, sanitizeAuthorNames } from './names';
import { buildEggImport, collectImportTrees, findNameMatches, planOverflow, resolveNameMatches } from './plan';

function monster(id: number, name: string, links: number[] = [], extra: Partial<Monster> = {}): Monster {
  const doc = createProject();
  return {
    id,
    name,
    color: '#112233',
    enemyOnly: false,
    stats: { ...defaultStats(doc.statCatalog), spriteId: 100 + id * 15 },
    evoLinks: links.map((targetId) => ({ targetId, conditionSets: [], authors: [] })),
    defaultEvolutionId: null,
    authors: [],
    ...extra
  };
}

function egg(id: number, name: string, hatchMonsterId: number | null, baseSpriteId: number | null = 10 + id * 3) {
  return { id, name, baseSpriteId, hatchMonsterId, unlockCondition: null, authors: [] };
}

/** Egg 2 hatches 0 → 1 → 2(enemy-only) → 3; egg 5 hatches 4 → 1. */
function sourceProject(): ProjectDocument {
  const doc = createProject();
  doc.monster = [
    monster(0, 'Pip', [1]),
    monster(1, 'Tovi', [2]),
    monster(2, 'Brute', [3], { enemyOnly: true }),
    monster(3, 'Apex'),
    monster(4, 'Dot', [1])
  ];
  doc.eggs = [egg(0, 'Other', null), egg(1, 'Other2', null), egg(2, 'Blue', 0), egg(3, 'x', null), egg(4, 'y', null), egg(5, 'Red', 4)];
  return doc;
}

function targetProject(): ProjectDocument {
  const doc = createProject();
  doc.monster = [monster(0, 'Tovi'), monster(1, 'Zed')];
  doc.eggs = [egg(0, 'Red', 0)];
  doc.sprites = Array.from({ length: 613 }, (_, id) => ({ id, width: 1, height: 1 }));
  return doc;
}

describe('uniqueName', () => {
  test.each([
    ['Tovi', [], 'Tovi'],
    ['Tovi', ['Tovi'], 'Tovi (new)'],
    ['Tovi', ['Tovi', 'Tovi (new)'], 'Tovi (new 2)'],
    ['A'.repeat(32), ['A'.repeat(32)], `${'A'.repeat(26)} (new)`],
    // A free name is taken as it is: loaded names are not held to the input limit.
    ['B'.repeat(40), [], 'B'.repeat(40)],
    [`${'C'.repeat(31)}😀`, [], `${'C'.repeat(31)}😀`],
    // The cut before the suffix would fall inside the emoji: the whole character goes instead.
    [`${'D'.repeat(25)}😀x`, [`${'D'.repeat(25)}😀x`], `${'D'.repeat(25)} (new)`],
    [`${'E'.repeat(24)}😀x`, [`${'E'.repeat(24)}😀x`], `${'E'.repeat(24)}😀 (new)`],
    // Nor inside a joined emoji, nor between a letter and its accent.
    [`${'F'.repeat(20)}👨‍👩‍👧`, [`${'F'.repeat(20)}👨‍👩‍👧`], `${'F'.repeat(20)} (new)`],
    [`${'G'.repeat(25)}e\u0301`, [`${'G'.repeat(25)}e\u0301`], `${'G'.repeat(25)} (new)`],
    [`${'H'.repeat(24)}e\u0301`, [`${'H'.repeat(24)}e\u0301`], `${'H'.repeat(24)}e\u0301 (new)`]
  ])('%s against %j', (name, taken, expected) => {
    const result = new NameBook(new Set(taken)).take(name);
    expect(result).toBe(expected);
    expect(result).not.toMatch(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]|\u200d \(/);
  });

  /** The names as they were worked out before the book remembered its searches: each from "(new)" on. */
  function searchedFromStart(name: string, taken: Set<string>): string {
    if (!taken.has(name)) return name;
    for (let n = 1; ; n++) {
      const suffix = n === 1 ? ' (new)' : ` (new ${n})`;
      const candidate = cutToLength(name, nameMaxLength - suffix.length).trimEnd() + suffix;
      if (!taken.has(candidate)) return candidate;
    }
  }

  // Long names that share their start share suffixed names too, at some widths of the number.
  test.each([1, 2, 3])('seed %i: the book hands out the names a search from the start would', (seed) => {
    const random = seededRandom(seed);
    const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)];
    const stems = ['Tovi', 'Tovi (new)', 'A'.repeat(24), `${'A'.repeat(24)}B`, `${'A'.repeat(23)} CD`, `${'A'.repeat(22)}😀😀`];
    const taken = new Set(Array.from({ length: 40 }, () => pick(stems) + pick(['', ' (new)', ' (new 2)', ' (new 12)'])));
    const names = Array.from({ length: 400 }, () => pick(stems));
    const book = new NameBook(new Set(taken));
    for (const name of names) {
      const expected = searchedFromStart(name, taken);
      taken.add(expected);
      expect(book.take(name)).toBe(expected);
    }
  });

  test.each([
    ['a short name', 'Tovi'],
    ['a name at the limit', 'N'.repeat(nameMaxLength)]
  ])('16,000 records of %s cost a few lookups each', (_, name) => {
    let lookups = 0;
    const taken = new (class extends Set<string> {
      has(value: string): boolean {
        lookups++;
        return super.has(value);
      }
    })([name]);
    const book = new NameBook(taken);
    const names = Array.from({ length: 16_000 }, () => book.take(name));
    expect(names.slice(0, 3)).toEqual([cutToLength(name, nameMaxLength - 6) + ' (new)', ...[2, 3].map((n) => cutToLength(name, nameMaxLength - 8) + ` (new ${n})`)]);
    expect(names.at(-1)).toBe(cutToLength(name, nameMaxLength - 12) + ' (new 16000)');
    expect(new Set(names).size).toBe(16_000);
    expect(lookups).toBeLessThan(3 * 16_000);
  });

  test.each([
    ['a surrogate pair', `${'a'.repeat(63)}😀`, 'a'.repeat(63)],
    ['a joined emoji', `${'b'.repeat(60)}👨‍👩‍👧`, 'b'.repeat(60)],
    ['a letter and its accent', `${'c'.repeat(63)}e\u0301`, 'c'.repeat(63)],
    ['whole characters that fit', `  ${'d'.repeat(56)}👨‍👩‍👧  `, `${'d'.repeat(56)}👨‍👩‍👧`]
  ])('an imported author name is cut to 64 code units between whole characters: %s', (_, name, kept) => {
    const id = 'a'.repeat(64);
    expect(sanitizeAuthorNames({ [id]: name }, new Set([id]))).toEqual({ [id]: kept });
  });

  test('author ids are public ids, once each', () => {
    const id = 'a'.repeat(64);
    expect(sanitizeAuthorIds([id, id, 'A'.repeat(64), 3, 'b'.repeat(63)])).toEqual([id]);
    expect(sanitizeAuthorIds('x')).toEqual([]);
  });
});

describe('egg import plan', () => {
  test('collects trees in tick order and passes through enemy-only monsters', () => {
    expect(collectImportTrees(sourceProject(), [5, 2])).toEqual(
      expect.objectContaining({ monsterIds: [4, 1, 3, 0], enemyOnlyExcluded: ['Brute'] })
    );
  });

  test('assigns ids and sprites in tick order', () => {
    const source = sourceProject();
    const plan = buildEggImport(source, targetProject(), [5, 2], {});
    expect(plan.newEggs.map((e) => [e.id, e.name, e.baseSpriteId, e.hatchMonsterId])).toEqual([
      [1, 'Red (new)', 613 + 4 * 15, 2],
      [2, 'Blue', 613 + 4 * 15 + 3, 5]
    ]);
    expect(plan.newMonsters.map((m) => [m.id, m.name, m.stats.spriteId])).toEqual([
      [2, 'Dot', 613],
      [3, 'Tovi (new)', 628],
      [4, 'Apex', 643],
      [5, 'Pip', 658]
    ]);
    expect(plan.spriteMappings.slice(0, 2)).toEqual([{ src: 160, dest: 613 }, { src: 161, dest: 614 }]);
    expect(plan.spriteMappings).toHaveLength(4 * 15 + 2 * 3);
    // Tovi's only link pointed at the enemy-only monster, which stays behind.
    expect(plan.newMonsters[1].evoLinks).toEqual([]);
    expect(plan.warnings.monstersRenamed).toEqual(['Tovi → Tovi (new)']);
    expect(plan.warnings.notes).toContainEqual({ entity: 'Brute', detail: 'Not imported. Enemy-only monsters cannot take part in an evolution tree.' });
  });

  test('a reused monster maps to the match and grafts its links', async () => {
    const source = sourceProject();
    const target = targetProject();
    const matches = findNameMatches(source, target, [2]);
    expect(matches.map((m) => [m.key, m.matchedLabel])).toEqual([['monster:1', 'Tovi (#0)']]);
    const decisions = await resolveNameMatches(matches, async () => ({ accept: true, applyToAll: false }));
    const plan = buildEggImport(source, target, [2], decisions!);
    expect(plan.warnings).toMatchObject({ monstersCreated: 2, monstersReused: 1 });
    expect(plan.newMonsters.map((m) => m.name)).toEqual(['Pip', 'Apex']);
    expect(plan.newMonsters[0].evoLinks.map((l) => l.targetId)).toEqual([0]);
    expect(plan.grafts).toEqual([]);
  });

  test('refuses untrusted fields of the source', () => {
    const source = sourceProject() as unknown as Record<string, unknown>;
    const monsters = source.monster as Monster[];
    monsters[0].color = 'red';
    monsters[1].color = '#AABBCC';
    monsters[0].stats.spriteId = 65530;
    monsters[3].stats.spriteId = 2.5;
    monsters[3].evoLinks = 'junk' as never;
    const plan = buildEggImport(source, targetProject(), [2], {});
    const [pip, second, apex] = plan.newMonsters;
    for (const { color } of [pip, second]) expect(color).toMatch(/^#[0-9a-f]{6}$/);
    expect(pip.stats.spriteId).toBeNull();
    expect(apex.stats.spriteId).toBeNull();
    expect(buildEggImport({ eggs: 'x', monster: null }, targetProject(), [2], {}).newEggs).toEqual([]);
  });

  test('a plan past the last sprite id or the last monster id does not fit', () => {
    const fullPool = targetProject();
    // Every id of the pool: more than a call takes as arguments.
    fullPool.sprites = Array.from({ length: 65536 }, (_, id) => ({ id, width: 1, height: 1 }));
    expect(planOverflow(buildEggImport(sourceProject(), fullPool, [2], {}))).toBe('Not enough sprite ids are left for the imported sprites.');
    const fullRoster = targetProject();
    const [tovi] = fullRoster.monster;
    fullRoster.monster = Array.from({ length: 65534 }, (_, id) => ({ ...tovi, id, name: `M${id}` }));
    expect(planOverflow(buildEggImport(sourceProject(), fullRoster, [2], {}))).toBe('Not enough monster ids are left for the imported monsters.');
    expect(planOverflow(buildEggImport(sourceProject(), targetProject(), [2], {}))).toBeNull();
  });

  test('an object where text or a number belongs takes the dropped or removed path with its note', () => {
    const source = sourceProject();
    const odd = { toString: 0 } as never;
    source.monster[0].evoLinks[0].conditionSets = [{ conditions: [{ variableId: odd, op: '=', value: 1 }] }];
    source.eggs[2].unlockCondition = { type: 'questBeaten', value: odd };
    const plan = buildEggImport(source, targetProject(), [2], {});
    expect(plan.newMonsters[0].evoLinks[0].conditionSets).toEqual([{ conditions: [] }]);
    expect(plan.newEggs[0].unlockCondition).toBeNull();
    expect(plan.warnings.notes).toEqual(
      expect.arrayContaining([
        { entity: 'Pip', detail: 'Dropped an evolution condition. This project has no "an object" variable.' },
        { entity: 'Blue', detail: 'Removed its unlock condition. It needed quest stage an object beaten, and this project has 0 stages.' }
      ])
    );
  });

  test('where a crafted source repeats a monster id, the tree walk and the copy mean the same record', () => {
    const source = sourceProject();
    source.monster.push(monster(1, 'Impostor', [], { stats: { ...source.monster[1].stats, spriteId: 900 } }));
    const plan = buildEggImport(source, targetProject(), [2], {});
    expect(plan.newMonsters.map((m) => m.name)).toEqual(['Pip', 'Tovi (new)', 'Apex']);
    expect(plan.spriteMappings.some((copy) => copy.src === 900)).toBe(false);
  });
});
