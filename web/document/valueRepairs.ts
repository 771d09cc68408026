// Values of a document read from a file that lie outside the ranges the editors keep are brought
// back the way the editors themselves would bring them: a number field clamps and writes whole
// numbers, a picker clears, a condition follows the variable it names or goes with it. The gate
// runs this after the ids are mended, so that every reference it reads names a record.

import { connectionBattlesMax, connectionBattlesMin } from './limits';
import { battlePowerBounds, questBeatenMax, resolveConditionMax, statDefsByKey } from './readers';
import { variablesById } from './renumber';
import type { ConditionVariable, Monster, ProjectDocument, StatDef, UnlockCondition } from './schema';
import { isWholeIn } from './values';

/** Between the bounds that are given, whole; an upper bound below the lower one wins, as in the editors. */
function clamp(value: number, min = -Number.MAX_SAFE_INTEGER, max = Number.MAX_SAFE_INTEGER): number {
  return Math.min(max, Math.max(min, Math.round(value)));
}

function fittedStat(def: StatDef, value: number): number | null {
  switch (def.kind) {
    // The gate only lets a sprite id through.
    case 'sprite':
      return value;
    // The attack picker offers the ids in range or none.
    case 'attackId':
      return isWholeIn(value, def.min, def.max) ? value : null;
    // A choice of options: a value without an option shows as its number, but never as a fraction.
    case 'enum':
      return isWholeIn(value) ? value : (def.default ?? def.min ?? 0);
    default:
      return clamp(value, def.min, def.max);
  }
}

/**
 * The values a stat can hold as a condition's bound: a stat without a value reads as 0, and only
 * number and attack stats are kept within their bounds.
 */
function statReach(def: StatDef | undefined): [number, number] {
  const bounded = def?.kind === 'number' || def?.kind === 'attackId';
  const low = (bounded ? def.min : undefined) ?? -Number.MAX_SAFE_INTEGER;
  const high = (bounded ? def.max : undefined) ?? Number.MAX_SAFE_INTEGER;
  return [Math.min(0, low), Math.max(0, high)];
}

/** Fits a value as choosing its variable does: between `min` and the bound, a bound below `min` winning. */
function fittedConditionValue(variable: ConditionVariable, value: number, monster: Monster, doc: ProjectDocument, defs: Map<string, StatDef>): number {
  if (variable.kind === 'boolean') return value === 1 ? 1 : 0;
  // Renumbering keeps only values that name a background.
  if (variable.kind === 'background') return value;
  const max = variable.max;
  if (typeof max === 'number') return clamp(value, variable.min, max);
  // A bound on a stat or on the quest stages is what the stat or the stage count was when the
  // variable was chosen. Both change afterwards and leave the conditions as they are (deleting
  // stages drops only the conditions above the stages left), so a condition may have been fitted
  // to any value the bound could have, one below `min` included.
  const [low, high] = Object.hasOwn(max, 'stat')
    ? statReach(defs.get((max as { stat: string }).stat))
    : [0, resolveConditionMax(variable, doc, monster)];
  return clamp(value, Math.min(variable.min, low), high);
}

function fittedUnlock(unlock: UnlockCondition, stageCount: number): UnlockCondition {
  if (unlock?.type === 'connectionBattles') {
    const value = clamp(unlock.value, connectionBattlesMin, connectionBattlesMax);
    return value === unlock.value ? unlock : { ...unlock, value };
  }
  if (unlock?.type === 'questBeaten' && !isWholeIn(unlock.value, 1, questBeatenMax(stageCount))) return null;
  return unlock;
}

/**
 * Brings every value into its range, in place; answers how many it changed. With
 * `pickDefaultBackground`, the default background is the first one without an unlock, as the
 * migration means it, found once the unlocks are mended.
 */
export function mendValues(doc: ProjectDocument, pickDefaultBackground: boolean): number {
  let changes = 0;
  const put = <T extends object, K extends keyof T>(record: T, key: K, value: T[K]) => {
    if (Object.is(record[key], value)) return;
    record[key] = value;
    changes += 1;
  };
  const defs = statDefsByKey(doc.statCatalog);
  // Stats first: a condition bounded by a stat reads the mended stat.
  for (const monster of doc.monster) {
    const stats = monster.stats;
    for (const key of Object.keys(stats)) {
      const def = defs.get(key);
      const value = stats[key];
      if (def !== undefined && value !== null) put(stats, key, fittedStat(def, value));
    }
  }
  const variables = variablesById(doc);
  for (const monster of doc.monster) {
    for (const link of monster.evoLinks) {
      for (const set of link.conditionSets) {
        for (let i = set.conditions.length - 1; i >= 0; i--) {
          const condition = set.conditions[i];
          const variable = variables.get(condition.variableId);
          if (variable === undefined) {
            set.conditions.splice(i, 1);
            changes += 1;
          } else put(condition, 'value', fittedConditionValue(variable, condition.value, monster, doc, defs));
        }
      }
    }
  }
  const stageCount = doc.questStages.length;
  for (const record of [...doc.eggs, ...doc.backgrounds]) put(record, 'unlockCondition', fittedUnlock(record.unlockCondition, stageCount));
  const power = battlePowerBounds(doc.statCatalog);
  for (const stage of doc.questStages) {
    // A stage on a static background keeps its time: switching a background to static in its own
    // editor leaves the stages' times as they are, and the stage editor then ignores it.
    if (stage.backgroundId === null) put(stage, 'timeOfDay', null);
    for (const battle of stage.battles) put(battle, 'power', clamp(battle.power, power.min, power.max));
  }
  // Unlocks are mended above, so the default is judged by the unlock it keeps.
  const settings = doc.settings;
  if (pickDefaultBackground) {
    const free = doc.backgrounds.findIndex((background) => background.unlockCondition === null);
    put(settings, 'defaultBackgroundId', free < 0 ? null : free);
  } else if (settings.defaultBackgroundId !== null && doc.backgrounds[settings.defaultBackgroundId].unlockCondition !== null) {
    put(settings, 'defaultBackgroundId', null);
  }
  return changes;
}
