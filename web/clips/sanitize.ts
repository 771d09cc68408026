// Clip payloads come from outside (any build with the same sealing settings can make one), so
// every field is checked against the target project before a paste may use it. Payload keys are
// only ever read as own properties and results are built from entries, so a key such as
// "__proto__" cannot reach an object's prototype.

import { battleCap, battlePowerBounds, conditionOps, conditionValueBounds, isPlainObject, isWholeIn, ownValue, powerKey, spriteIdKey, startStat, statDefByKey, statDefsByKey } from '../document';
import type { Payload } from '../document';
import type {
  ConditionOp,
  ConditionVariable,
  ConditionVariableKind,
  Monster,
  MonsterStats,
  ProjectDocument,
  StatDef,
  TimeOfDay
} from '../document';

export interface SanitizeResult<T> {
  value: T;
  issues: string[];
}

export interface PastedBattle {
  monsterId: number | null;
  monsterName: string | null;
  power: number;
}

export interface PastedStage {
  backgroundId: number | null;
  backgroundName: string | null;
  timeOfDay: TimeOfDay | null;
  battles: PastedBattle[];
}

export interface PastedCondition {
  variableId: string;
  op: ConditionOp;
  value: number;
  kind: ConditionVariableKind;
  backgroundName?: string | null;
}

export interface PastedConditionSet {
  name?: string;
  conditions: PastedCondition[];
}

/** Record ids: whole numbers from 0. */
function idOrNull(value: unknown): number | null {
  return isWholeIn(value, 0) ? value : null;
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

export function sanitizeMonsterStats(
  payload: unknown,
  statCatalog: readonly StatDef[]
): SanitizeResult<{ stats: MonsterStats }> | null {
  if (!isPlainObject(payload)) return null;
  const source = ownValue(payload, 'stats');
  if (!isPlainObject(source)) return null;
  const entries: [string, number | null][] = [];
  const issues: string[] = [];
  const defs = statDefsByKey(statCatalog);
  for (const key of Object.keys(source)) {
    if (key === spriteIdKey) continue;
    const def = defs.get(key);
    if (!def) continue;
    const value = source[key];
    if (def.kind === 'sprite' || def.kind === 'attackId') {
      if (value === null) entries.push([key, null]);
      else if (isWholeIn(value, def.min, def.max)) entries.push([key, value]);
      else {
        entries.push([key, null]);
        issues.push(
          isWholeIn(value) ? `${key}: out of range, reset to null` : `${key}: invalid reference value, reset to null`
        );
      }
    } else if (def.kind === 'enum') {
      if (isWholeIn(value) && (def.options ?? []).some((option) => option.value === value)) entries.push([key, value]);
      else {
        entries.push([key, def.default ?? null]);
        issues.push(`${key}: invalid enum value, reset to default`);
      }
    } else if (isWholeIn(value, def.min, def.max)) entries.push([key, value]);
    else {
      entries.push([key, startStat(def)]);
      issues.push(`${key}: out of range, reset to default`);
    }
  }
  return { value: { stats: Object.fromEntries(entries) }, issues };
}

export function sanitizeQuestBattle(payload: unknown, statCatalog: readonly StatDef[]): SanitizeResult<PastedBattle> | null {
  if (!isPlainObject(payload)) return null;
  const issues: string[] = [];
  // Within what the battle's power field offers, also where the catalog has no power stat.
  const bounds = battlePowerBounds(statCatalog);
  let power = ownValue(payload, 'power');
  if (!isWholeIn(power, bounds.min, bounds.max)) {
    power = statDefByKey(statCatalog, powerKey)?.default ?? bounds.min;
    issues.push('power: out of range, reset to default');
  }
  return {
    value: {
      monsterId: idOrNull(ownValue(payload, 'monsterId')),
      monsterName: textOrNull(ownValue(payload, 'monsterName')),
      power: power as number
    },
    issues
  };
}

const timesOfDay: readonly string[] = ['day', 'twilight', 'night'];

export function sanitizeQuestStage(payload: unknown, statCatalog: readonly StatDef[]): SanitizeResult<PastedStage> | null {
  if (!isPlainObject(payload)) return null;
  const issues: string[] = [];
  const time = ownValue(payload, 'timeOfDay');
  let timeOfDay: TimeOfDay | null = null;
  if (typeof time === 'string' && timesOfDay.includes(time)) timeOfDay = time as TimeOfDay;
  else if (time !== null) issues.push('timeOfDay: invalid value, reset to null');
  const battles: PastedBattle[] = [];
  const list = ownValue(payload, 'battles');
  if (Array.isArray(list)) {
    for (const entry of list) {
      const battle = isPlainObject(entry) ? sanitizeQuestBattle(entry, statCatalog) : null;
      if (!battle) {
        issues.push('battles: dropped a malformed entry');
        continue;
      }
      issues.push(...battle.issues);
      battles.push(battle.value);
    }
    // No stage holds more battles than the cap, so a longer list cannot come from a real copy.
    if (battles.length > battleCap) {
      battles.length = battleCap;
      issues.push(`battles: more than ${battleCap}, the rest dropped`);
    }
  } else {
    issues.push('battles: not an array, reset to empty');
  }
  return {
    value: {
      backgroundId: idOrNull(ownValue(payload, 'backgroundId')),
      backgroundName: textOrNull(ownValue(payload, 'backgroundName')),
      timeOfDay,
      battles
    },
    issues
  };
}

export function sanitizeConditionSet(
  payload: unknown,
  variables: readonly ConditionVariable[],
  document: ProjectDocument,
  monster: Monster | null | undefined
): SanitizeResult<PastedConditionSet> | null {
  if (!isPlainObject(payload)) return null;
  const issues: string[] = [];
  const conditions: PastedCondition[] = [];
  const list = ownValue(payload, 'conditions');
  if (Array.isArray(list)) {
    for (const entry of list) {
      if (!isPlainObject(entry)) {
        issues.push('conditions: dropped a malformed entry');
        continue;
      }
      const variable = variables.find((candidate) => candidate.id === ownValue(entry, 'variableId'));
      if (!variable) continue;
      const rawOp = ownValue(entry, 'op');
      let op: ConditionOp = '=';
      if (conditionOps.includes(rawOp as ConditionOp)) op = rawOp as ConditionOp;
      else issues.push(`${variable.id}: invalid op, reset to '='`);
      const raw = ownValue(entry, 'value');
      const condition: PastedCondition = { variableId: variable.id, op, value: 0, kind: variable.kind };
      if (variable.kind === 'background') {
        condition.value = idOrNull(raw) ?? -1;
        condition.backgroundName = textOrNull(ownValue(entry, 'backgroundName'));
      } else if (variable.kind === 'boolean') {
        if (raw === 0 || raw === 1) condition.value = raw;
        else issues.push(`${variable.id}: invalid boolean value, reset to 0`);
      } else {
        const bounds = conditionValueBounds(variable, document, monster);
        if (isWholeIn(raw, bounds.min, bounds.max)) condition.value = raw;
        else {
          condition.value = bounds.min;
          issues.push(`${variable.id}: out of range, reset to minimum`);
        }
      }
      conditions.push(condition);
    }
  } else {
    issues.push('conditions: not an array, reset to empty');
  }
  const name = ownValue(payload, 'name');
  const value: PastedConditionSet = typeof name === 'string' ? { name, conditions } : { conditions };
  return { value, issues };
}
