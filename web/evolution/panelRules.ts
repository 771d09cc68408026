// Rules of the Evolutions tab and its panels that need no component: what a pick may target,
// how selections follow a deletion, the counts and labels the rows show.

import type { Egg, Monster } from '../document/schema';
import type { LinkSel } from './edgeRouting';

export interface TargetPick {
  sourceId: number;
  mode: 'add' | 'default';
}

/** Whether clicking this monster's node completes the pick. */
export function isPickable(pick: TargetPick, target: Monster, source: Monster | undefined): boolean {
  if (target.enemyOnly) return false;
  if (pick.mode === 'default') return true;
  return source !== undefined && !source.evoLinks.some((link) => link.targetId === target.id);
}

/**
 * Where a selected index goes when the entry at `deleted` is removed from its list: gone when it
 * was that entry, one lower when it was above it.
 */
export function indexAfterDelete(selected: number | null, deleted: number): number | null {
  if (selected === null || selected < deleted) return selected;
  return selected === deleted ? null : selected - 1;
}

/** The link selection after deleting link `deleted`; "default" and null stay. */
export function linkSelAfterDelete(selected: LinkSel | null, deleted: number): LinkSel | null {
  return typeof selected === 'number' ? indexAfterDelete(selected, deleted) : selected;
}

/** "no conditions", "1 set", "3 sets". */
export function setCountText(count: number): string {
  if (count === 0) return 'no conditions';
  return `${count} ${count === 1 ? 'set' : 'sets'}`;
}

/** "empty", "1 condition", "2 conditions". */
export function conditionCountText(count: number): string {
  if (count === 0) return 'empty';
  return `${count} ${count === 1 ? 'condition' : 'conditions'}`;
}

export function monsterName(monster: Monster | undefined, missing: string): string {
  if (!monster) return missing;
  return monster.name === '' ? 'Untitled' : monster.name;
}

/** A search keeps names containing the text and ids whose digits contain it; blank keeps all. */
export function memberMatches(monster: Monster, query: string): boolean {
  const text = query.trim().toLowerCase();
  if (text === '') return true;
  return monster.name.toLowerCase().includes(text) || String(monster.id).includes(text);
}

export function eggOptionLabel(egg: Egg): string {
  return `#${egg.id} ${egg.name === '' ? 'Unnamed' : egg.name}`;
}

/** "Author: A" or "Authors: A, B"; empty without names. */
export function authorLine(names: readonly string[]): string {
  if (names.length === 0) return '';
  return `${names.length === 1 ? 'Author' : 'Authors'}: ${names.join(', ')}`;
}

export interface DrilldownState {
  monsterId: number | null;
  linkSel: LinkSel | null;
  setIndex: number | null;
}

/**
 * The drill-down that still points at something: a monster that is not shown or gone ends it, a
 * link index past the links drops the link and set, a set index past the sets drops the set.
 */
export function validDrilldown(state: DrilldownState, monsters: readonly Monster[], shown: ReadonlySet<number>): DrilldownState {
  const none: DrilldownState = { monsterId: null, linkSel: null, setIndex: null };
  if (state.monsterId === null) return none;
  const monster = monsters.find((m) => m.id === state.monsterId);
  if (!monster || !shown.has(state.monsterId)) return none;
  const { linkSel } = state;
  if (typeof linkSel !== 'number') return { monsterId: monster.id, linkSel, setIndex: null };
  const link = monster.evoLinks[linkSel];
  if (!link) return { monsterId: monster.id, linkSel: null, setIndex: null };
  const setIndex = state.setIndex !== null && state.setIndex in link.conditionSets ? state.setIndex : null;
  return { monsterId: monster.id, linkSel, setIndex };
}

/** The egg the tab shows: the first egg when none is chosen or the chosen one is gone. */
export function shownEggId(chosen: number | 'all' | null, eggs: readonly Egg[]): number | 'all' | null {
  if (chosen === 'all') return 'all';
  if (chosen !== null && eggs.some((egg) => egg.id === chosen)) return chosen;
  return eggs[0]?.id ?? null;
}
