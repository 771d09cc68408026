// One egg tree as the column layout sees it: a node per member plus the egg, and an edge per link
// and default evolution between members.

import { enemyStage } from '../document/limits';
import { stageKey } from '../document/catalogs';
import { nodeHeight, nodeWidth } from './layoutConstants';
import { treeMembers, type TreeEgg, type TreeMonster } from './trees';

/** One box to place. Stages are integers; the egg stands at −1. */
export interface LayoutNode {
  id: string;
  stage: number;
  width: number;
  height: number;
}

/** Repeated pairs and self loops are allowed; every occurrence counts in degrees and fans. */
export interface LayoutEdge {
  from: string;
  to: string;
}

export interface GraphMonster extends TreeMonster {
  stats: Readonly<Record<string, number | null>>;
}

export interface TreeGraph<M extends GraphMonster = GraphMonster> {
  members: number[];
  memberSet: Set<number>;
  monsterMap: Map<number, M>;
  nodeId: (monsterId: number) => string;
  eggNodeId: string;
  layoutNodes: LayoutNode[];
  layoutEdges: LayoutEdge[];
  stageById: Map<number, number>;
}

export const eggStage = -1;

/** A monster's node; with an egg id the node belongs to that egg's tree in the all-eggs view. */
export function monsterNodeId(monsterId: number, eggId?: number): string {
  return eggId === undefined ? `d:${monsterId}` : `d:${eggId}:${monsterId}`;
}

export function eggNodeId(eggId: number): string {
  return `egg:${eggId}`;
}

/** The prefix of monster node ids: empty for one egg, "{eggId}:" when all eggs are shown. */
export function allEggsPrefix(eggId: number): string {
  return `${eggId}:`;
}

/**
 * The column a monster stands in. Stages come from files and are not trusted: anything but an
 * integer from 0 to the enemy stage is brought into that range, so a stray value cannot make
 * columns without end or a column the layout never visits.
 */
export function layoutStage(monster: GraphMonster): number {
  const stage = monster.stats[stageKey];
  if (typeof stage !== 'number' || !Number.isFinite(stage)) return 0;
  return Math.min(enemyStage, Math.max(0, Math.floor(stage)));
}

export function buildTreeGraph<M extends GraphMonster>(egg: TreeEgg, monsters: readonly M[], prefix: string): TreeGraph<M> {
  const members = treeMembers(monsters, egg.hatchMonsterId);
  const memberSet = new Set(members);
  const monsterMap = new Map<number, M>();
  for (const monster of monsters) if (memberSet.has(monster.id) && !monsterMap.has(monster.id)) monsterMap.set(monster.id, monster);
  const nodeId = (monsterId: number) => `d:${prefix}${monsterId}`;
  const eggNode = eggNodeId(egg.id);

  const stageById = new Map<number, number>();
  const layoutNodes: LayoutNode[] = [{ id: eggNode, stage: eggStage, width: nodeWidth, height: nodeHeight }];
  for (const id of members) {
    const stage = layoutStage(monsterMap.get(id)!);
    stageById.set(id, stage);
    layoutNodes.push({ id: nodeId(id), stage, width: nodeWidth, height: nodeHeight });
  }

  const layoutEdges: LayoutEdge[] = [];
  if (egg.hatchMonsterId !== null && memberSet.has(egg.hatchMonsterId)) {
    layoutEdges.push({ from: eggNode, to: nodeId(egg.hatchMonsterId) });
  }
  for (const id of members) {
    const monster = monsterMap.get(id)!;
    for (const link of monster.evoLinks) {
      if (memberSet.has(link.targetId)) layoutEdges.push({ from: nodeId(id), to: nodeId(link.targetId) });
    }
    const fallback = monster.defaultEvolutionId;
    if (fallback !== null && memberSet.has(fallback)) layoutEdges.push({ from: nodeId(id), to: nodeId(fallback) });
  }

  return { members, memberSet, monsterMap, nodeId, eggNodeId: eggNode, layoutNodes, layoutEdges, stageById };
}
