import { describe, expect, it } from 'vitest';
import { allEggsNodeLimit, allEggsTooLarge } from './allEggsLimit';
import type { TreeEgg, TreeMonster } from './trees';

/** Monsters 0 … count − 1, each evolving into the next. */
function chain(count: number): TreeMonster[] {
  return Array.from({ length: count }, (_, id) => ({ id, evoLinks: id + 1 < count ? [{ targetId: id + 1 }] : [], defaultEvolutionId: null }));
}

const egg = (id: number, hatchMonsterId: number | null): TreeEgg => ({ id, hatchMonsterId });

describe('allEggsTooLarge', () => {
  const limit = allEggsNodeLimit;
  it.each([
    ['one tree filling the view with its egg', chain(limit - 1), [egg(0, 0)], false],
    ['one tree one node past it', chain(limit), [egg(0, 0)], true],
    ['two trees sharing every monster: each draws its own node of it', chain(limit / 2), [egg(0, 0), egg(1, 0)], true],
    ['two trees sharing half of it', chain(limit / 2), [egg(0, 0), egg(1, limit / 2 - 2)], false],
    ['monsters that no egg reaches', chain(3 * limit).map((m) => ({ ...m, evoLinks: m.id === 10 ? [] : m.evoLinks })), [egg(0, 0)], false],
    ['eggs without a hatch monster', chain(10), [egg(0, null), egg(1, null)], false]
  ])('%s', (_, monsters, eggs, tooLarge) => {
    expect(allEggsTooLarge(eggs, monsters)).toBe(tooLarge);
  });
});
