import { describe, expect, it } from 'vitest';
import {
  authorNamesFor,
  eggAuthorIds,
  eggsContainingMonster,
  eggTrees,
  evolutionPredecessors,
  evolutionSuccessors,
  treeMembers,
  treeMemberSet,
  type TreeMonster
} from './trees';

function monster(id: number, targets: number[] = [], def: number | null = null, authors: string[] = []): TreeMonster {
  return { id, evoLinks: targets.map((targetId) => ({ targetId, authors: [] })), defaultEvolutionId: def, authors };
}

describe('treeMembers', () => {
  // 0 → 1, 2 ; 1 → 3 (default) ; 2 → 3, 0 (cycle back) ; 3 → 3 (self) and to the missing 9
  const monsters = [monster(0, [1, 2]), monster(1, [], 3), monster(2, [3, 0]), monster(3, [3, 9])];

  it.each([
    ['the whole tree breadth-first, each once', 0, [0, 1, 2, 3]],
    ['a subtree', 1, [1, 3]],
    ['a self link ends the walk', 3, [3]],
    ['no start', null, []],
    ['a start that no monster has', 9, []]
  ])('%s', (_, start, members) => {
    expect(treeMembers(monsters, start)).toEqual(members);
  });

  it('follows links in link order before the default evolution', () => {
    const ms = [monster(0, [2], 1), monster(1), monster(2)];
    expect(treeMembers(ms, 0)).toEqual([0, 2, 1]);
  });

  it('goes by id, not by position', () => {
    const ms = [monster(5, [3]), monster(3, [], 5)];
    expect(treeMembers(ms, 3)).toEqual([3, 5]);
  });
});

describe('neighbours in the evolution graph', () => {
  // 0 → 1 twice and defaults to 1 ; 1 ↔ 2 (cycle) ; 2 → 2 (self) and to the missing 9
  const monsters = [monster(0, [1, 1], 1), monster(1, [2]), monster(2, [2, 9], 1)];

  it.each([
    [0, [1], []],
    [1, [2], [0, 2]],
    [2, [2, 1], [1, 2]],
    [9, [], [2]]
  ])('monster %i evolves into %j and from %j', (id, successors, predecessors) => {
    expect(evolutionSuccessors(monsters, id)).toEqual(successors);
    expect(evolutionPredecessors(monsters, id)).toEqual(predecessors);
  });

  it('finds the eggs whose tree holds a monster, hatch monster included, in list order', () => {
    const eggs = [
      { id: 0, hatchMonsterId: 1 },
      { id: 1, hatchMonsterId: 0 },
      { id: 2, hatchMonsterId: null }
    ];
    expect(eggsContainingMonster(eggs, monsters, 0)).toEqual([1]);
    expect(eggsContainingMonster(eggs, monsters, 2)).toEqual([0, 1]);
    expect(treeMemberSet(monsters, 1)).toEqual(new Set([1, 2]));
  });
});

describe('eggTrees', () => {
  it('lists eggs by ascending id without reordering the list itself', () => {
    const eggs = [
      { id: 1, hatchMonsterId: 1 },
      { id: 0, hatchMonsterId: null }
    ];
    const trees = eggTrees(eggs, [monster(0), monster(1, [0])]);
    expect(trees.map((t) => [t.egg.id, t.members])).toEqual([
      [0, []],
      [1, [1, 0]]
    ]);
    expect(eggs[0].id).toBe(1);
  });
});

describe('egg authors', () => {
  const A = 'a'.repeat(64);
  const B = 'b'.repeat(64);
  const C = 'c'.repeat(64);
  const D = 'd'.repeat(64);
  const document = {
    meta: { authorNames: { [A]: 'Ana', [B]: '' } },
    monster: [
      { ...monster(0, [], null, [C]), evoLinks: [{ targetId: 1, authors: [D, A] }] },
      monster(1, [], null, [B, C]),
      monster(2, [], null, [D]) // outside the tree
    ]
  };

  it('collects the egg, then each tree monster with its links, without repeats', () => {
    expect(eggAuthorIds(document, { id: 0, hatchMonsterId: 0, authors: [A] })).toEqual([A, C, D, B]);
  });

  it('an egg without a hatch monster credits only its own authors', () => {
    expect(eggAuthorIds(document, { id: 0, hatchMonsterId: null, authors: [B] })).toEqual([B]);
  });

  it('names authors, falling back for a missing or empty name', () => {
    expect(authorNamesFor(document, [A, B, C])).toEqual(['Ana', 'Unnamed Author', 'Unnamed Author']);
  });

  it('does not take names from the object prototype', () => {
    expect(authorNamesFor(document, ['constructor'])).toEqual(['Unnamed Author']);
  });
});
