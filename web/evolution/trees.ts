// Egg trees: which monsters an egg can grow into. The one rule of tree membership, used by every
// evolution screen, the Overview's author credits and the egg import.

/** What the tree readers need of a monster. */
export interface TreeMonster {
  id: number;
  evoLinks: readonly { targetId: number; authors?: readonly string[] | null }[];
  defaultEvolutionId: number | null;
  authors?: readonly string[] | null;
}

/** What the tree readers need of an egg. */
export interface TreeEgg {
  id: number;
  hatchMonsterId: number | null;
  authors?: readonly string[] | null;
}

/** What the author readers need of a document. */
export interface AuthoredDocument {
  meta: { authorNames?: Readonly<Record<string, string>> | null };
  monster: readonly TreeMonster[];
}

export const UNNAMED_AUTHOR = 'Unnamed Author';

function monstersById<M extends TreeMonster>(monsters: readonly M[]): Map<number, M> {
  const byId = new Map<number, M>();
  for (const monster of monsters) if (!byId.has(monster.id)) byId.set(monster.id, monster);
  return byId;
}

/**
 * The monsters reachable from start by links and default evolutions, breadth-first, each once.
 * Cycles and self links end the walk; targets that no monster has are ignored.
 */
export function treeMembers(monsters: readonly TreeMonster[], start: number | null): number[] {
  return treeMembersIn(monstersById(monsters), start);
}

/** `treeMembers` over an index made once, for callers that walk many trees of one roster. */
export function treeMembersIn(byId: ReadonlyMap<number, TreeMonster>, start: number | null): number[] {
  return walkTree(byId, start, () => false);
}

/** The walk of `treeMembersIn`, showing each member to `visit` as it is reached; ends early when `visit` says so. */
function walkTree<M extends TreeMonster>(byId: ReadonlyMap<number, M>, start: number | null, visit: (monster: M) => boolean): number[] {
  if (start === null || !byId.has(start)) return [];
  // Taken in the order first reached, which is the order a breadth-first walk first visits them.
  const members = [start];
  const reached = new Set(members);
  const reach = (target: number) => {
    if (!reached.has(target) && byId.has(target)) {
      reached.add(target);
      members.push(target);
    }
  };
  for (let next = 0; next < members.length; next++) {
    const monster = byId.get(members[next])!;
    if (visit(monster)) break;
    for (const link of monster.evoLinks) reach(link.targetId);
    if (monster.defaultEvolutionId !== null) reach(monster.defaultEvolutionId);
  }
  return members;
}

export function treeMemberSet(monsters: readonly TreeMonster[], start: number | null): Set<number> {
  return new Set(treeMembers(monsters, start));
}

/** What the monster evolves into: its link targets in link order, then its default evolution. */
export function evolutionSuccessors(monsters: readonly TreeMonster[], id: number): number[] {
  const byId = monstersById(monsters);
  const monster = byId.get(id);
  if (!monster) return [];
  const successors = new Set<number>();
  for (const link of monster.evoLinks) if (byId.has(link.targetId)) successors.add(link.targetId);
  const fallback = monster.defaultEvolutionId;
  if (fallback !== null && byId.has(fallback)) successors.add(fallback);
  return [...successors];
}

/** The monsters, in list order and each once, that link to the monster or default to it. */
export function evolutionPredecessors(monsters: readonly TreeMonster[], id: number): number[] {
  const predecessors = new Set<number>();
  for (const monster of monsters) {
    if (monster.defaultEvolutionId === id || monster.evoLinks.some((link) => link.targetId === id)) {
      predecessors.add(monster.id);
    }
  }
  return [...predecessors];
}

/** The ids of the eggs, in list order, whose tree holds the monster (the hatch monster included). */
export function eggsContainingMonster(
  eggs: readonly TreeEgg[],
  monsters: readonly TreeMonster[],
  id: number
): number[] {
  return eggs.filter((egg) => treeMemberSet(monsters, egg.hatchMonsterId).has(id)).map((egg) => egg.id);
}

/** Every egg, by ascending id, with the members of its tree. The egg list itself is not reordered. */
export function eggTrees<E extends TreeEgg>(
  eggs: readonly E[],
  monsters: readonly TreeMonster[]
): { egg: E; members: number[] }[] {
  return [...eggs]
    .sort((a, b) => a.id - b.id)
    .map((egg) => ({ egg, members: treeMembers(monsters, egg.hatchMonsterId) }));
}

/**
 * The public ids credited for one egg, first-seen order: the egg's own authors, then for each
 * monster of its tree (tree order) the monster's authors and those of each of its links.
 */
export function eggAuthorIds(document: AuthoredDocument, egg: TreeEgg): string[] {
  return [...eggsAuthorSets(document, [egg])[0]];
}

/**
 * The ids of `eggAuthorIds` of each egg, in the given order, with one index of the monsters for
 * them all. Callers that only ask who is credited pass `everyone`, the ids the whole roster
 * credits: an egg's walk ends once it credits them all, which in a roster of few authors is near
 * its tree's root.
 */
export function eggsAuthorSets(document: AuthoredDocument, eggs: readonly TreeEgg[], everyone?: ReadonlySet<string>): Set<string>[] {
  const byId = monstersById(document.monster);
  // Trees share most of their monsters: each monster's ids are gathered once for every egg.
  const credited = new Map<number, string[]>();
  const creditsOf = (id: number): string[] => {
    let ids = credited.get(id);
    if (ids === undefined) {
      const monster = byId.get(id)!;
      const own = new Set<string>(monster.authors ?? []);
      for (const link of monster.evoLinks) for (const author of link.authors ?? []) own.add(author);
      ids = [...own];
      credited.set(id, ids);
    }
    return ids;
  };
  return eggs.map((egg) => {
    const ids = new Set<string>(egg.authors ?? []);
    const all = () => everyone !== undefined && ids.size >= everyone.size;
    if (!all()) {
      walkTree(byId, egg.hatchMonsterId, (monster) => {
        for (const author of creditsOf(monster.id)) ids.add(author);
        return all();
      });
    }
    return ids;
  });
}

/** The display name of each id; "Unnamed Author" where the document has none or an empty one. */
export function authorNamesFor(document: AuthoredDocument, ids: readonly string[]): string[] {
  const names = document.meta.authorNames ?? {};
  return ids.map((id) => (Object.hasOwn(names, id) && names[id] ? names[id] : UNNAMED_AUTHOR));
}
