// What assistive tools say about the graph's nodes: each node by its monster or egg, and the keys
// that really act on a focused monster node.

export const nodeInstructions =
  "Press Enter to show this monster's evolutions, or to close them when they are shown. While a graph node is being picked, Enter picks this monster.";

export function monsterNodeLabel(name: string, monsterId: number, selected: boolean): string {
  return `${name} #${monsterId}${selected ? ', selected' : ''}`;
}

export function eggNodeLabel(name: string, eggId: number): string {
  return `${name}, egg #${eggId}`;
}
