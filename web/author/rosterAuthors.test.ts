import { describe, expect, it } from 'vitest';
import { rosterAuthors, type RosterDocument } from './rosterAuthors';

const A = 'a'.repeat(64);
const B = 'b'.repeat(64);
const C = 'c'.repeat(64);
const D = 'd'.repeat(64);

function monster(id: number, authors: string[], links: { targetId: number; authors: string[] }[] = []) {
  return { id, authors, evoLinks: links, defaultEvolutionId: null };
}

describe('rosterAuthors', () => {
  it('orders editors, then egg authors, then monster and link authors, without repeats', () => {
    const document: RosterDocument = {
      meta: { editors: [A], authorNames: { [A]: 'Ana', [C]: 'Cy' } },
      eggs: [{ id: 0, name: 'Sun', hatchMonsterId: null, authors: [B] }],
      monster: [monster(0, [A, C], [{ targetId: 0, authors: [D] }])]
    };
    expect(rosterAuthors(document).map((a) => [a.name, a.id])).toEqual([
      ['Ana', A],
      ['Unnamed Author', B],
      ['Cy', C],
      ['Unnamed Author', D]
    ]);
  });

  it('credits an author with every egg whose tree holds their work, by ascending egg id', () => {
    const document: RosterDocument = {
      meta: { editors: [], authorNames: {} },
      // listed out of id order on purpose
      eggs: [
        { id: 1, name: 'Moon', hatchMonsterId: 1, authors: [] },
        { id: 0, name: '', hatchMonsterId: 0, authors: [A] }
      ],
      monster: [monster(0, [], [{ targetId: 2, authors: [] }]), monster(1, [], [{ targetId: 2, authors: [] }]), monster(2, [C])]
    };
    const authors = rosterAuthors(document);
    expect(authors.map((a) => a.id)).toEqual([A, C]);
    expect(authors.find((a) => a.id === A)!.eggNames).toEqual(['Untitled']);
    expect(authors.find((a) => a.id === C)!.eggNames).toEqual(['Untitled', 'Moon']);
  });

  it('finds an author deep in a tree after its root and other trees have credited everyone else', () => {
    // Egg 0's root credits A and B; egg 1's root credits A only, and C comes three links later.
    const document: RosterDocument = {
      meta: { editors: [], authorNames: {} },
      eggs: [
        { id: 0, name: 'Both', hatchMonsterId: 0, authors: [] },
        { id: 1, name: 'Deep', hatchMonsterId: 1, authors: [] }
      ],
      monster: [
        monster(0, [A], [{ targetId: 0, authors: [B] }]),
        monster(1, [A], [{ targetId: 2, authors: [] }]),
        monster(2, [], [{ targetId: 3, authors: [] }]),
        { id: 3, authors: [C], evoLinks: [], defaultEvolutionId: null }
      ]
    };
    const credited = Object.fromEntries(rosterAuthors(document).map((a) => [a.id, a.eggNames]));
    expect(credited).toEqual({ [A]: ['Both', 'Deep'], [B]: ['Both'], [C]: ['Deep'] });
  });

  it('reads a document without editors or author lists (as an old file may be)', () => {
    const document: RosterDocument = {
      meta: {},
      eggs: [{ id: 0, name: 'E', hatchMonsterId: 0 }],
      monster: [{ id: 0, evoLinks: [{ targetId: 0 }], defaultEvolutionId: null }]
    };
    expect(rosterAuthors(document)).toEqual([]);
  });
});
