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

/**
 * A roster whose monsters 0 … size − 1 all grow from monster 0, with about edgesPerMember links
 * and defaults per monster: mostly to the next stage, some skipping stages, back links and self
 * links, as authors draw them.
 */
export function randomRoster(random: () => number, size: number, edgesPerMember: number, maxStage = 6): Monster[] {
  const pick = (n: number) => Math.floor(random() * n);
  const stages = [0];
  const monsters = [monster(0, 0)];
  for (let id = 1; id < size; id++) {
    const parent = pick(id);
    const stage = random() < 0.85 ? Math.min(maxStage, stages[parent] + 1) : pick(maxStage + 1);
    stages.push(stage);
    monsters.push(monster(id, stage));
    monsters[parent].evoLinks.push({ targetId: id, conditionSets: [], authors: [] });
  }
  const byStage = (stage: number) => monsters.filter((m) => stages[m.id] === stage);
  for (let extra = Math.round(size * (edgesPerMember - 1)) - 1; extra > 0; extra--) {
    const source = monsters[pick(size)];
    const roll = random();
    const next = byStage(stages[source.id] + 1);
    const target = roll < 0.04 ? source.id : roll < 0.75 && next.length ? next[pick(next.length)].id : pick(size);
    if (source.defaultEvolutionId === null && random() < 0.3) source.defaultEvolutionId = target;
    else source.evoLinks.push({ targetId: target, conditionSets: [], authors: [] });
  }
  return monsters;
}
