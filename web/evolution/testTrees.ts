// Small rosters for the evolution tests: monsters by stage and links, eggs by hatch monster.

import type { ColumnOrdering } from './columnOrder';
import type { Egg, Monster } from '../document/schema';

export function monster(id: number, stage: number | null, links: number[] = [], fallback: number | null = null, name = `M${id}`): Monster {
  return {
    id,
    name,
    color: `#${String(id).padStart(6, '0')}`,
    enemyOnly: false,
    stats: { spriteId: 100 + id * 15, stage },
    evoLinks: links.map((targetId) => ({ targetId, conditionSets: [], authors: [] })),
    defaultEvolutionId: fallback,
    authors: []
  };
}

export function egg(id: number, hatchMonsterId: number | null, name = `Egg ${id}`): Egg {
  return { id, name, baseSpriteId: 9000 + id, hatchMonsterId, unlockCondition: null, authors: [] };
}

/** Orders every column by monster id, so fixtures do not depend on the layered layout's heuristics. */
export const idOrder: ColumnOrdering = (nodes) =>
  new Map(nodes.map((node) => [node.id, node.id.startsWith('egg:') ? -1 : Number(node.id.slice(node.id.lastIndexOf(':') + 1))]));
