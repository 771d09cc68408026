// Record factories: each writes its keys in the order stored documents use.

import { builtInConditionVariables, builtInFirmwareProfile, builtInStatCatalog } from './catalogs';
import { isReferenceStat, parseNumberText, statFieldBounds } from './readers';
import type {
  Background,
  Condition,
  ConditionSet,
  ConditionVariable,
  Egg,
  EvoLink,
  Monster,
  MonsterStats,
  ProjectDocument,
  QuestBattle,
  QuestStage,
  StatDef
} from './schema';

/** A deep copy of plain JSON data. */
export function cloneJson<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

export function buildConditionVariables(): ConditionVariable[] {
  return builtInConditionVariables.map((entry) => {
    const kind = entry.kind ?? 'number';
    const variable: ConditionVariable = {
      id: entry.id,
      name: entry.name,
      kind,
      min: entry.min ?? 0,
      max: entry.max !== undefined ? cloneJson(entry.max) : kind === 'boolean' ? 1 : 65535
    };
    if (entry.hexId !== undefined) variable.hexId = parseNumberText(entry.hexId);
    else if (entry.flag !== undefined) variable.flag = entry.flag;
    return variable;
  });
}

export function createProject(): ProjectDocument {
  const firmwareProfile = cloneJson(builtInFirmwareProfile);
  return {
    meta: { rosterTitle: '', version: '1.0', authorNames: {}, editors: [], credits: [] },
    settings: { baseSpriteCount: firmwareProfile.spritePack.count, defaultBackgroundId: null },
    firmwareProfile,
    statCatalog: cloneJson(builtInStatCatalog) as StatDef[],
    monster: [],
    eggs: [],
    sprites: [],
    backgrounds: [],
    questStages: [],
    mods: [],
    conditionVariables: buildConditionVariables()
  };
}

/** The value a new monster starts with: null for references, else the default, the minimum, or 0 where the stat's bounds take it. */
export function startStat(def: StatDef): number | null {
  return isReferenceStat(def.kind) ? null : (def.default ?? statFieldBounds(def).min);
}

/** One value per catalog entry, in catalog order. */
export function defaultStats(statCatalog: readonly StatDef[]): MonsterStats {
  const stats: MonsterStats = {};
  for (const def of statCatalog) stats[def.key] = startStat(def);
  return stats;
}

/**
 * Successive indices step round the colour wheel by the golden angle from 25 degrees, so
 * neighbours differ; saturation and lightness vary a little at random.
 */
export function newMonsterColor(index: number, random: () => number = Math.random): string {
  const h = (((index * 137.508 + 25) % 360) + 360) % 360;
  const s = (32 + random() * 12) / 100;
  const l = (60 + random() * 10) / 100;
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + h / 30) % 12;
    const value = l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(value * 255).toString(16).padStart(2, '0');
  };
  return `#${channel(0)}${channel(8)}${channel(4)}`;
}

export function createMonster(id: number, name: string, color: string, statCatalog: readonly StatDef[]): Monster {
  return {
    id,
    name,
    color,
    enemyOnly: false,
    stats: defaultStats(statCatalog),
    evoLinks: [],
    defaultEvolutionId: null,
    authors: []
  };
}

export function createEvoLink(targetId: number): EvoLink {
  return { targetId, conditionSets: [], authors: [] };
}

export function createConditionSet(): ConditionSet {
  return { conditions: [] };
}

/**
 * A condition takes a background variable only while the roster has a background: its value would
 * name none, and the next open would drop the condition.
 */
export function offersVariable(variable: ConditionVariable, backgroundCount: number): boolean {
  return variable.kind !== 'background' || backgroundCount > 0;
}

/** On the first variable offered; null when none is, and callers then add nothing. */
export function createCondition(conditionVariables: readonly ConditionVariable[], backgroundCount: number): Condition | null {
  const first = conditionVariables.find((variable) => offersVariable(variable, backgroundCount));
  if (!first) return null;
  return { variableId: first.id, op: '=', value: first.kind === 'number' ? first.min : 0 };
}

export function createEgg(id: number, name = 'New Egg'): Egg {
  return { id, name, baseSpriteId: null, hatchMonsterId: null, unlockCondition: null, authors: [] };
}

export function createBackground(id: number, name = 'New Background'): Background {
  return { id, name, mode: 'static', spriteId: null, unlockCondition: null };
}

export function createQuestStage(id: number): QuestStage {
  return { id, backgroundId: null, timeOfDay: null, battles: [] };
}

export function createQuestBattle(): QuestBattle {
  return { monsterId: null, power: 0 };
}
