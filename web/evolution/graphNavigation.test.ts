// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { builtInStatCatalog } from '../document/catalogs';
import { seededRandom } from '../document/seededRandom';
import { layoutAllEggs, layoutSingleEgg } from './eggTreeLayout';
import { graphNavigation, nextNode, type GraphDirection } from './graphNavigation';
import { egg, idOrder, monster, randomRoster } from './testTrees';

describe('nextNode', () => {
  // Columns, top to bottom: egg | 0 | 1 2 | 3 5 6 | 4. Links 0 → 1, 2, 6 (skipping a stage),
  // 2 → 3, 3 → 4 and the back link 4 → 5.
  const monsters = [
    monster(0, 0, [1, 2, 6]),
    monster(1, 1),
    monster(2, 1, [3]),
    monster(3, 2, [4]),
    monster(4, 3, [5]),
    monster(5, 2),
    monster(6, 2)
  ];
  const { nodes, edges } = layoutSingleEgg(egg(0, 0), monsters, builtInStatCatalog, idOrder);
  const navigation = graphNavigation(nodes, edges);

  it.each<[string, GraphDirection, string | null]>([
    ['d:5', 'up', 'd:3'],
    ['d:5', 'down', 'd:6'],
    ['d:3', 'up', null],
    ['d:6', 'down', null],
    ['egg:0', 'right', 'd:0'],
    // Both children stand as near: the upper one.
    ['d:0', 'right', 'd:1'],
    // A child in the next column before nearer nodes there.
    ['d:2', 'right', 'd:3'],
    ['d:3', 'left', 'd:2'],
    ['d:4', 'left', 'd:3'],
    // No child or parent in the next column: its nearest node, so the back link's target and
    // the skipped stage's node are reached too.
    ['d:1', 'right', 'd:3'],
    ['d:6', 'left', 'd:2'],
    ['d:5', 'left', 'd:1'],
    ['d:4', 'right', null],
    ['egg:0', 'left', null],
    ['d:9', 'right', null]
  ])('from %s %s goes to %s', (from, direction, to) => {
    expect(nextNode(navigation, from, direction)).toBe(to);
  });
});

describe('the arrow keys', () => {
  it('reach every node of random trees, one egg and all eggs, from the first node', () => {
    const directions: GraphDirection[] = ['up', 'down', 'left', 'right'];
    for (let seed = 1; seed <= 20; seed++) {
      const random = seededRandom(seed);
      const size = 2 + Math.floor(random() * 30);
      const monsters = randomRoster(random, size, 1 + random() * 2);
      const eggs = [egg(0, 0), egg(1, Math.floor(random() * size))];
      for (const { nodes, edges } of [layoutSingleEgg(eggs[0], monsters, builtInStatCatalog, idOrder), layoutAllEggs(eggs, monsters, builtInStatCatalog, idOrder)]) {
        const navigation = graphNavigation(nodes, edges);
        const reached = new Set([nodes[0].id]);
        for (const id of reached) {
          for (const direction of directions) {
            const next = nextNode(navigation, id, direction);
            if (next !== null) reached.add(next);
          }
        }
        expect(reached.size, `seed ${seed}`).toBe(nodes.length);
      }
    }
  });
});
