// The all-eggs view draws every egg's tree, a monster once in each tree that holds it. Rosters
// have no cap on monsters, and sixteen trees of a thousand members each would take the page
// minutes and gigabytes to draw; past this many nodes the tab asks for one egg instead.

import { eggTrees, type TreeEgg, type TreeMonster } from './trees';

export const allEggsNodeLimit = 2000;

export const allEggsTooLargeMessage = 'This roster is too large to show all eggs at once; choose one egg.';

/** Whether all trees together, each with its egg's node, hold more nodes than the view draws. */
export function allEggsTooLarge(eggs: readonly TreeEgg[], monsters: readonly TreeMonster[]): boolean {
  let nodes = 0;
  for (const { members } of eggTrees(eggs, monsters)) {
    nodes += 1 + members.length;
    if (nodes > allEggsNodeLimit) return true;
  }
  return false;
}
