import { describe, expect, test } from 'vitest';
import { createBackground, createEgg, createMonster, createProject } from './factories';
import type { ProjectDocument } from './schema';
import { brokenRuns, writeSpriteField, overlappingOwners, ownerRuns, spriteOwnerMap } from './spriteOwnership';

/** A roster whose sprite fields are given as [name, start] (monsters also [name, start, enemyOnly]). */
function roster(parts: {
  monsters?: [string, number | null, boolean?][];
  eggs?: [string, number | null][];
  backgrounds?: [string, number | null, ('static' | 'timeShifted')?][];
}): ProjectDocument {
  const doc = createProject();
  (parts.monsters ?? []).forEach(([name, start, enemyOnly], id) => {
    const monster = createMonster(id, name, `#10203${id}`, doc.statCatalog);
    monster.stats.spriteId = start;
    monster.enemyOnly = enemyOnly ?? false;
    doc.monster.push(monster);
  });
  (parts.eggs ?? []).forEach(([name, start], id) => {
    const egg = createEgg(id, name);
    egg.baseSpriteId = start;
    doc.eggs.push(egg);
  });
  (parts.backgrounds ?? []).forEach(([name, start, mode], id) => {
    const background = createBackground(id, name);
    background.spriteId = start;
    background.mode = mode ?? 'static';
    doc.backgrounds.push(background);
  });
  return doc;
}

describe('ownership', () => {
  test('runs in order monsters, eggs, backgrounds, with their lengths and names', () => {
    const doc = roster({
      monsters: [['', 300], ['Skip', null], ['Foe', 200, true]],
      eggs: [['Egg', 10]],
      backgrounds: [['Sky', 50, 'timeShifted'], ['Wall', 60]]
    });
    expect(ownerRuns(doc).map((o) => [o.kind, o.entityId, o.fieldKey, o.start, o.length, o.name, o.label])).toEqual([
      ['monster', 0, 'spriteId', 300, 15, 'Untitled', 'Idle 1'],
      ['monster', 2, 'spriteId', 200, 8, 'Foe', 'Idle 1'],
      ['egg', 0, 'baseSpriteId', 10, 3, 'Egg', 'Hatching 1'],
      ['background', 0, 'spriteId', 50, 3, 'Sky', 'Day'],
      ['background', 1, 'spriteId', 60, 1, 'Wall', 'Background']
    ]);
  });

  test('an overlap goes to the monster; each run lists the other as overlapping', () => {
    const doc = roster({ monsters: [['Mon', 100]], eggs: [['Egg', 110]] });
    const map = spriteOwnerMap(doc);
    expect([110, 111, 112].map((id) => map.get(id)?.kind)).toEqual(['monster', 'monster', 'monster']);
    expect(map.get(112)?.label).toBe('Sleep 2');
    const eggRun = { start: 110, length: 3, kind: 'egg' as const, entityId: 0, fieldKey: 'baseSpriteId' };
    const monsterRun = { start: 100, length: 15, kind: 'monster' as const, entityId: 0, fieldKey: 'spriteId' };
    expect(overlappingOwners(doc, eggRun).map((o) => o.name)).toEqual(['Mon']);
    expect(overlappingOwners(doc, monsterRun).map((o) => o.name)).toEqual(['Egg']);
    // The field's own value never counts as its own overlap.
    expect(overlappingOwners(doc, { ...monsterRun, start: 105 }).map((o) => o.name)).toEqual(['Egg']);
  });

  test('an enemy-only run: blanks everywhere but its three frames', () => {
    const map = spriteOwnerMap(roster({ monsters: [['Foe', 200, true]] }));
    const rows = [...Array(9).keys()].map((k) => [200 + k, map.get(200 + k)?.label, map.get(200 + k)?.enemyBlank ?? false]);
    expect(rows).toEqual([
      [200, 'Idle 1', true],
      [201, 'Idle 2', false],
      [202, 'Happy', true],
      [203, 'Angry', true],
      [204, 'Train 1', true],
      [205, 'Train 2', true],
      [206, 'Attack 1', false],
      [207, 'Attack 2', false],
      [208, undefined, false]
    ]);
  });

  test.each([
    ['fits exactly', 612, 598, []],
    ['passes by one', 612, 599, [613]],
    ['starts beyond the end', 612, 700, [700, 701, 702, 703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713, 714]]
  ])('broken runs: %s', (_name, lastId, start, missing) => {
    const doc = roster({ monsters: [['Mon', start]] });
    const broken = brokenRuns(doc, lastId);
    expect(broken.flatMap((run) => run.missingIds)).toEqual(missing);
  });

  test('a run so far out that adding one changes nothing still ends with its last frame', () => {
    const [broken] = brokenRuns(roster({ monsters: [['Mon', 1e300]] }), 612);
    expect(broken.missingIds).toHaveLength(15);
  });

  test('writing a sprite field sets it and skips a missing record', () => {
    const doc = roster({ monsters: [['Mon', 5]], eggs: [['Egg', 7]], backgrounds: [['Bg', 9]] });
    writeSpriteField(doc, { kind: 'monster', entityId: 0, fieldKey: 'spriteId' }, null);
    writeSpriteField(doc, { kind: 'egg', entityId: 0, fieldKey: 'baseSpriteId' }, 40);
    writeSpriteField(doc, { kind: 'background', entityId: 4, fieldKey: 'spriteId' }, null);
    expect([doc.monster[0].stats.spriteId, doc.eggs[0].baseSpriteId, doc.backgrounds[0].spriteId]).toEqual([null, 40, 9]);
  });
});
