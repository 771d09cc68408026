// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { egg, monster } from './testTrees';
import { buildTreeGraph, monsterNodeId } from './treeGraph';

describe('buildTreeGraph', () => {
  it('lists the egg, then the members, with an edge per link and default between members', () => {
    // 0 → 1 by link and default, 1 → 9 (no monster), 1 → 1 ; 2 is outside the tree.
    const monsters = [monster(0, 0, [1], 1), monster(1, 1, [9, 1]), monster(2, 1, [0])];
    const tree = buildTreeGraph(egg(4, 0), monsters, '4:');
    expect(tree.members).toEqual([0, 1]);
    expect(tree.eggNodeId).toBe('egg:4');
    expect(tree.layoutNodes).toEqual([
      { id: 'egg:4', stage: -1, width: 120, height: 132 },
      { id: 'd:4:0', stage: 0, width: 120, height: 132 },
      { id: 'd:4:1', stage: 1, width: 120, height: 132 }
    ]);
    expect(tree.layoutEdges.map((e) => `${e.from}>${e.to}`)).toEqual(['egg:4>d:4:0', 'd:4:0>d:4:1', 'd:4:0>d:4:1', 'd:4:1>d:4:1']);
  });

  it('has only the egg node when the hatch monster is missing', () => {
    const tree = buildTreeGraph(egg(0, 3), [monster(0, 0)], '');
    expect(tree.layoutNodes.map((n) => n.id)).toEqual(['egg:0']);
    expect(tree.layoutEdges).toEqual([]);
  });

  it.each([
    [null, 0],
    [3, 3],
    [7, 7],
    [2.6, 2],
    [-4, 0],
    [1e9, 7],
    [Number.NaN, 0],
    ['2' as unknown as number, 0]
  ])('lays out a monster of stage %s in column %i', (stage, column) => {
    const tree = buildTreeGraph(egg(0, 0), [monster(0, stage)], '');
    expect(tree.stageById.get(0)).toBe(column);
    expect(tree.layoutNodes[1].stage).toBe(column);
  });

  it('names monster nodes with and without an egg', () => {
    expect([monsterNodeId(5), monsterNodeId(5, 2)]).toEqual(['d:5', 'd:2:5']);
  });
});
