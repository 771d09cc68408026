import { authorNamesFor, eggsAuthorSets, type AuthoredDocument, type TreeEgg } from '../evolution/trees';

/** One author the roster credits, with the eggs that credit them. */
export interface RosterAuthor {
  id: string;
  name: string;
  eggNames: string[];
}

export interface RosterDocument extends AuthoredDocument {
  meta: AuthoredDocument['meta'] & { editors?: readonly string[] | null };
  eggs: readonly (TreeEgg & { name: string })[];
}

const UNTITLED = 'Untitled';

/**
 * Everyone the roster credits, first-seen order: the editors, then the authors of each egg, then
 * each monster's authors followed by those of its links (eggs and monsters by ascending id).
 */
export function rosterAuthors(document: RosterDocument): RosterAuthor[] {
  const ids = new Set<string>(document.meta.editors ?? []);
  const eggs = [...document.eggs].sort((a, b) => a.id - b.id);
  for (const egg of eggs) for (const id of egg.authors ?? []) ids.add(id);
  for (const monster of [...document.monster].sort((a, b) => a.id - b.id)) {
    for (const id of monster.authors ?? []) ids.add(id);
    for (const link of monster.evoLinks) for (const id of link.authors ?? []) ids.add(id);
  }
  const eggIds = eggsAuthorSets(document, eggs, ids);
  const eggCredits = eggs.map((egg, i) => ({ name: egg.name || UNTITLED, ids: eggIds[i] }));
  const list = [...ids];
  const names = authorNamesFor(document, list);
  return list.map((id, i) => ({
    id,
    name: names[i],
    eggNames: eggCredits.filter((egg) => egg.ids.has(id)).map((egg) => egg.name)
  }));
}
