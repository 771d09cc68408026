// Monsters, eggs, backgrounds and quest stages are identified by their position. After a delete
// or a move these functions make every id equal its position again and repair every reference,
// so nothing ever points at the wrong record.

import type { Condition, ConditionSet, ConditionVariable, Monster, MoveDirection, ProjectDocument, UnlockCondition } from './schema';

/** Old id → new position; a later record with a duplicated id wins. */
function positionsById(records: readonly { id: number }[]): Map<number, number> {
  const map = new Map<number, number>();
  records.forEach((record, position) => map.set(record.id, position));
  return map;
}

function mapOrNull(map: Map<number, number>, id: number | null): number | null {
  if (id === null) return null;
  return map.get(id) ?? null;
}

/** A "monsterRaised" unlock follows its monster, or disappears as a whole with it. */
function remapMonsterUnlock(unlock: UnlockCondition, map: Map<number, number>): UnlockCondition {
  if (!unlock || unlock.type !== 'monsterRaised' || unlock.value === null) return unlock;
  const value = map.get(unlock.value);
  return value === undefined ? null : { ...unlock, value };
}

/**
 * Monsters whose id or evolution references change are replaced by new records, and within them
 * only the changed links; the others, and every record put aside, stay as they were. A step can
 * then take the renumbered records as they are instead of copying them anew.
 */
export function renumberMonsters(doc: ProjectDocument): void {
  const map = positionsById(doc.monster);
  doc.monster.forEach((monster, position) => (doc.monster[position] = renumberedMonster(monster, position, map)));
  for (const egg of doc.eggs) {
    egg.hatchMonsterId = mapOrNull(map, egg.hatchMonsterId);
    egg.unlockCondition = remapMonsterUnlock(egg.unlockCondition, map);
  }
  for (const background of doc.backgrounds) {
    background.unlockCondition = remapMonsterUnlock(background.unlockCondition, map);
  }
  for (const stage of doc.questStages) {
    for (const battle of stage.battles) battle.monsterId = mapOrNull(map, battle.monsterId);
  }
}

function renumberedMonster(monster: Monster, position: number, map: Map<number, number>): Monster {
  const links = monster.evoLinks;
  const same = links.every((link) => map.get(link.targetId) === link.targetId);
  const evoLinks = same
    ? links
    : links
        .filter((link) => map.has(link.targetId))
        .map((link) => (map.get(link.targetId) === link.targetId ? link : { ...link, targetId: map.get(link.targetId)! }));
  const defaultEvolutionId = mapOrNull(map, monster.defaultEvolutionId);
  if (monster.id === position && same && defaultEvolutionId === monster.defaultEvolutionId) return monster;
  return { ...monster, id: position, evoLinks, defaultEvolutionId };
}

/** Nothing in the document refers to an egg by id. */
export function renumberEggs(doc: ProjectDocument): void {
  doc.eggs.forEach((egg, position) => (egg.id = position));
}

/** Calls `visit` on every condition of every set, each set walked from its end so `visit` may remove. */
function forEachConditionFromEnd(
  doc: ProjectDocument,
  visit: (condition: Condition, index: number, set: ConditionSet) => void
): void {
  for (const monster of doc.monster) {
    for (const link of monster.evoLinks) {
      for (const set of link.conditionSets) {
        for (let i = set.conditions.length - 1; i >= 0; i--) visit(set.conditions[i], i, set);
      }
    }
  }
}

export function variablesById(doc: ProjectDocument): Map<string, ConditionVariable> {
  const map = new Map<string, ConditionVariable>();
  for (const variable of doc.conditionVariables) if (!map.has(variable.id)) map.set(variable.id, variable);
  return map;
}

export function renumberBackgrounds(doc: ProjectDocument): void {
  const map = positionsById(doc.backgrounds);
  for (const stage of doc.questStages) {
    if (stage.backgroundId === null) continue;
    stage.backgroundId = mapOrNull(map, stage.backgroundId);
    if (stage.backgroundId === null) stage.timeOfDay = null;
  }
  const variables = variablesById(doc);
  forEachConditionFromEnd(doc, (condition, index, set) => {
    if (variables.get(condition.variableId)?.kind !== 'background') return;
    const value = map.get(condition.value);
    if (value === undefined) set.conditions.splice(index, 1);
    else condition.value = value;
  });
  doc.settings.defaultBackgroundId = mapOrNull(map, doc.settings.defaultBackgroundId);
  doc.backgrounds.forEach((background, position) => (background.id = position));
}

/**
 * `unlockMax` is the highest quest-beaten unlock that stays. After a delete it is the number of
 * stages left, so a roster left without stages drops every such unlock; the gate passes the
 * highest the unlock editor offers, which is 1 on a roster without stages.
 */
export function renumberQuestStages(doc: ProjectDocument, unlockMax = doc.questStages.length): void {
  doc.questStages.forEach((stage, position) => (stage.id = position));
  pruneQuestStageBounds(doc, doc.questStages.length, unlockMax);
}

/**
 * Quest-stage conditions and unlocks count beaten stages rather than naming one, so a move leaves
 * them alone; only those that ask for more stages than exist are dropped.
 */
function pruneQuestStageBounds(doc: ProjectDocument, stageCount: number, unlockMax: number): void {
  const variables = variablesById(doc);
  forEachConditionFromEnd(doc, (condition, index, set) => {
    const variable = variables.get(condition.variableId);
    if (!variable || variable.kind !== 'number') return;
    const max = variable.max;
    if (typeof max === 'object' && 'bound' in max && max.bound === 'questStages' && condition.value > stageCount) {
      set.conditions.splice(index, 1);
    }
  });
  for (const record of [...doc.eggs, ...doc.backgrounds]) {
    const unlock = record.unlockCondition;
    if (unlock?.type === 'questBeaten' && (unlock.value ?? 0) > unlockMax) record.unlockCondition = null;
  }
}

/** The index a move takes a record to, or null when it cannot move that way. */
export function moveTarget(from: number, length: number, direction: MoveDirection): number | null {
  const last = length - 1;
  if (from < 0 || from > last) return null;
  switch (direction) {
    case 'up':
      return from === 0 ? null : from - 1;
    case 'down':
      return from === last ? null : from + 1;
    case 'top':
      return from === 0 ? null : 0;
    case 'bottom':
      return from === last ? null : last;
  }
}

/** Where the record at a position after `moveWithin(list, from, to)` stood before it. */
export function positionBeforeMove(from: number, to: number): (index: number) => number {
  return (index) => {
    if (index === to) return from;
    if (from < to && index >= from && index < to) return index + 1;
    if (from > to && index > to && index <= from) return index - 1;
    return index;
  };
}

/** Where the record at a position after the one at `removed` was taken out stood before. */
export function positionBeforeDelete(removed: number): (index: number) => number {
  return (index) => (index < removed ? index : index + 1);
}

/** Takes the record out and inserts it at `to`; the records between shift by one. */
export function moveWithin<T>(list: T[], from: number, to: number): void {
  const [record] = list.splice(from, 1);
  list.splice(to, 0, record);
}
