// The realistic roster the benchmarks use: 1,000 monsters with evolution links, conditions and
// authors, 16 eggs and backgrounds, 50 quest stages of 10 battles (about 1.8 MB of JSON with a
// 613-sprite list). Every sprite run stays inside the pool, so opening it asks nothing. A smaller
// roster of the same kind is the peer of benchmarks that compare roster sizes.

import { createMonster, createProject } from '../../web/document/factories';
import type { ConditionSet, ProjectDocument, SpriteInfo } from '../../web/document/schema';

const author = 'a'.repeat(64);

export function realisticDocument(sprites: SpriteInfo[], monsters = 1000): ProjectDocument {
  const doc = createProject();
  const variables = ['age', 'weight', 'currentBackground'];
  const lastRunStart = Math.max(0, doc.settings.baseSpriteCount - 15);
  for (let id = 0; id < monsters; id++) {
    const monster = createMonster(id, `Monster ${id}`, '#336699', doc.statCatalog);
    monster.stats.spriteId = (id * 15) % lastRunStart;
    monster.authors = [author];
    monster.evoLinks = [1, 2, 3].map((step) => ({
      targetId: (id + step) % monsters,
      conditionSets: [0, 1].map(
        (): ConditionSet => ({ conditions: variables.map((variableId, k) => ({ variableId, op: '≥', value: k })) })
      ),
      authors: [author]
    }));
    monster.defaultEvolutionId = (id + 1) % monsters;
    doc.monster.push(monster);
  }
  doc.meta.rosterTitle = 'Benchmark Roster';
  doc.meta.authorNames = { [author]: 'Bench Author' };
  for (let id = 0; id < 16; id++) {
    doc.eggs.push({ id, name: `Egg ${id}`, baseSpriteId: 3 * id, hatchMonsterId: (id * 60) % monsters, unlockCondition: null, authors: [] });
    doc.backgrounds.push({ id, name: `Background ${id}`, mode: 'static', spriteId: 100 + id, unlockCondition: null });
  }
  doc.settings.defaultBackgroundId = 0;
  for (let id = 0; id < 50; id++) {
    doc.questStages.push({
      id,
      backgroundId: id % 16,
      timeOfDay: null,
      battles: Array.from({ length: 10 }, (_, i) => ({ monsterId: (id * 10 + i) % monsters, power: i }))
    });
  }
  doc.sprites = sprites;
  return doc;
}

/** A sprite list of `count` sprites of one size, ids 0 to count - 1. */
export function spriteList(count: number, size = 64): SpriteInfo[] {
  return Array.from({ length: count }, (_, id) => ({ id, width: size, height: size }));
}
