// What assistive tools say about the graph's nodes: each node by its monster or egg, and the keys
// that really act on a focused node. Whether a monster is drilled into is a state of its node,
// not part of its name.

export const nodeInstructions =
  "Up and Down move within the stage column, Right to a child and Left to a parent. Enter shows a monster's evolutions, or closes them when they are shown; while a graph node is being picked, Enter picks the monster. Ctrl+Enter goes to the monster or egg. Shift+F10 opens a monster's menu.";

export function monsterNodeLabel(name: string, monsterId: number): string {
  return `${name} #${monsterId}`;
}

export function eggNodeLabel(name: string, eggId: number): string {
  return `${name}, egg #${eggId}`;
}
