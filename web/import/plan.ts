// The egg import's plan, made from the other project and the open one without touching the
// store. The other project is read as its file gave it: every list may be missing or malformed,
// and every copied field is checked before it is used.

import {
  conditionOps,
  conditionValueBounds,
  connectionBattlesMax,
  connectionBattlesMin,
  defaultStats,
  eggRunSize,
  isColorText,
  isPlainObject,
  isWholeIn,
  lastSpriteIdCeiling,
  monsterCap,
  monsterRunSize,
  newMonsterColor,
  ownValue,
  shownValue,
  spriteIdKey
} from '../document';
import type {
  Condition,
  ConditionSet,
  ConditionVariable,
  Egg,
  EggImportGraft,
  EggImportPlan,
  EvoLink,
  ImportWarnings,
  Monster,
  MonsterStats,
  ProjectDocument,
  SpriteCopy,
  StatDef,
  UnlockCondition
} from '../document';
import { treeMembersIn } from '../evolution/trees';
import { sanitizeMonsterStats } from '../clips/sanitize';
import { NameBook, sanitizeAuthorIds, sanitizeAuthorNames } from './names';

type Raw = Record<string, unknown>;

export type NameMatchKind = 'monster' | 'background' | 'unlock';

export interface NameMatch {
  key: string;
  dedupeKey: string;
  kind: NameMatchKind;
  copiedLabel: string;
  matchedLabel: string;
  matchedId: number;
  acceptLabel: string;
  rejectLabel: string;
}

export interface NameMatchQuestion {
  kind: NameMatchKind;
  copiedLabel: string;
  matchedLabel: string;
  acceptLabel: string;
  rejectLabel: string;
  index: number;
  total: number;
}

export interface NameMatchAnswer {
  accept: boolean;
  applyToAll: boolean;
}

export type Decisions = Record<string, 'accept' | 'reject'>;

/** The parts of a source record the import reads, after the shape checks. */
interface SourceMonster {
  id: number;
  raw: Raw;
  name: string;
  enemyOnly: boolean;
  evoLinks: { targetId: number; raw: Raw }[];
  defaultEvolutionId: number | null;
}

interface SourceEgg {
  id: number;
  raw: Raw;
  name: string;
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function records(value: unknown): Raw[] {
  return listOf(value).filter(isPlainObject);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function orUntitled(name: string): string {
  return name === '' ? 'Untitled' : name;
}

function idOf(record: Raw): number | null {
  const id = ownValue(record, 'id');
  return isWholeIn(id, 0) ? id : null;
}

/**
 * What the import reads of the other project, read once per source: every lookup of a flow goes
 * through these maps, so the work grows with the file and not with its square. Where a crafted
 * file repeats an id, the first record of it is the one meant, everywhere (the tree walk too).
 */
interface SourceIndex {
  monsters: SourceMonster[];
  monsterById: Map<number, SourceMonster>;
  eggs: SourceEgg[];
  eggById: Map<number, SourceEgg>;
  backgroundNameById: Map<number, string>;
}

const sourceIndexes = new WeakMap<object, SourceIndex>();

function indexSource(source: unknown): SourceIndex {
  if (!isPlainObject(source)) return indexOf(null);
  let index = sourceIndexes.get(source);
  if (!index) {
    index = indexOf(source);
    sourceIndexes.set(source, index);
  }
  return index;
}

function firstById<T extends { id: number }>(list: readonly T[]): Map<number, T> {
  const byId = new Map<number, T>();
  for (const entry of list) if (!byId.has(entry.id)) byId.set(entry.id, entry);
  return byId;
}

function indexOf(source: Raw | null): SourceIndex {
  const monsters: SourceMonster[] = [];
  for (const raw of records(source && ownValue(source, 'monster'))) {
    const id = idOf(raw);
    if (id === null) continue;
    const target = ownValue(raw, 'defaultEvolutionId');
    monsters.push({
      id,
      raw,
      name: text(ownValue(raw, 'name')),
      enemyOnly: ownValue(raw, 'enemyOnly') === true,
      evoLinks: records(ownValue(raw, 'evoLinks')).flatMap((link) => {
        const targetId = ownValue(link, 'targetId');
        return isWholeIn(targetId, 0) ? [{ targetId, raw: link }] : [];
      }),
      defaultEvolutionId: isWholeIn(target, 0) ? target : null
    });
  }
  const eggs = records(source && ownValue(source, 'eggs')).flatMap((raw) => {
    const id = idOf(raw);
    return id === null ? [] : [{ id, raw, name: text(ownValue(raw, 'name')) }];
  });
  const backgroundNameById = new Map<number, string>();
  for (const raw of records(source && ownValue(source, 'backgrounds'))) {
    const id = idOf(raw);
    if (id !== null && !backgroundNameById.has(id)) backgroundNameById.set(id, text(ownValue(raw, 'name')));
  }
  return { monsters, monsterById: firstById(monsters), eggs, eggById: firstById(eggs), backgroundNameById };
}

export function sourceEggs(source: unknown): SourceEgg[] {
  return indexSource(source).eggs;
}

export function newImportWarnings(): ImportWarnings {
  return {
    monstersCreated: 0,
    monstersReused: 0,
    eggsCreated: 0,
    monstersRenamed: [],
    eggsRenamed: [],
    droppedStatKeys: [],
    defaultedStatKeys: [],
    notes: []
  };
}

function note(warnings: ImportWarnings, entity: string, detail: string): void {
  warnings.notes.push({ entity: orUntitled(entity), detail });
}

export function collectImportTrees(
  source: unknown,
  eggIds: readonly number[]
): { eggs: SourceEgg[]; monsterIds: number[]; enemyOnlyExcluded: string[] } {
  const { eggById, monsterById } = indexSource(source);
  const eggs = eggIds.flatMap((id) => eggById.get(id) ?? []);
  const seen = new Set<number>();
  const monsterIds: number[] = [];
  const enemyOnlyExcluded: string[] = [];
  for (const egg of eggs) {
    const hatch = ownValue(egg.raw, 'hatchMonsterId');
    for (const id of treeMembersIn(monsterById, isWholeIn(hatch, 0) ? hatch : null)) {
      if (seen.has(id)) continue;
      seen.add(id);
      const monster = monsterById.get(id)!;
      if (monster.enemyOnly) enemyOnlyExcluded.push(orUntitled(monster.name));
      else monsterIds.push(id);
    }
  }
  return { eggs, monsterIds, enemyOnlyExcluded };
}

const matchLabels: Record<NameMatchKind, [string, string]> = {
  monster: ['Reuse existing', 'Create new'],
  background: ['Use matched', 'Drop condition'],
  unlock: ['Use matched', 'Remove unlock']
};

function conditionsOf(link: Raw): Raw[][] {
  return records(ownValue(link, 'conditionSets')).map((set) => records(ownValue(set, 'conditions')));
}

/** The first record of each name, in list order; `keep` leaves records out. */
function firstByName<T extends { name: string }>(list: readonly T[], keep: (record: T) => boolean = () => true): Map<string, T> {
  const byName = new Map<string, T>();
  for (const record of list) if (keep(record) && !byName.has(record.name)) byName.set(record.name, record);
  return byName;
}

function variablesById(target: ProjectDocument): Map<string, ConditionVariable> {
  const byId = new Map<string, ConditionVariable>();
  for (const variable of target.conditionVariables) if (!byId.has(variable.id)) byId.set(variable.id, variable);
  return byId;
}

export function findNameMatches(source: unknown, target: ProjectDocument, eggIds: readonly number[]): NameMatch[] {
  const { eggs, monsterIds } = collectImportTrees(source, eggIds);
  const { monsterById, backgroundNameById } = indexSource(source);
  const imported = new Set(monsterIds);
  const variables = variablesById(target);
  // The lowest id among equal names: ids are positions, so the first in list order.
  const twinByName = firstByName(
    [...target.monster].sort((a, b) => a.id - b.id),
    (monster) => !monster.enemyOnly
  );
  const backgroundByName = firstByName(target.backgrounds);
  const monsterByName = firstByName(target.monster);
  const matches: NameMatch[] = [];
  const keys = new Set<string>();
  const add = (kind: NameMatchKind, key: string, copied: string, matched: { id: number; name: string } | undefined) => {
    if (!matched || keys.has(key)) return;
    keys.add(key);
    const [acceptLabel, rejectLabel] = matchLabels[kind];
    matches.push({
      key,
      dedupeKey: key,
      kind,
      copiedLabel: orUntitled(copied),
      matchedLabel: `${orUntitled(matched.name)} (#${matched.id})`,
      matchedId: matched.id,
      acceptLabel,
      rejectLabel
    });
  };
  for (const id of monsterIds) {
    const name = monsterById.get(id)!.name;
    add('monster', `monster:${id}`, name, twinByName.get(name));
  }
  for (const id of monsterIds) {
    for (const link of monsterById.get(id)!.evoLinks) {
      for (const conditions of conditionsOf(link.raw)) {
        for (const condition of conditions) {
          const variableId = ownValue(condition, 'variableId');
          const variable = typeof variableId === 'string' ? variables.get(variableId) : undefined;
          const value = ownValue(condition, 'value');
          if (variable?.kind !== 'background' || !isWholeIn(value, 0)) continue;
          const name = backgroundNameById.get(value);
          if (name === undefined) continue;
          add('background', `background:${name}`, name, backgroundByName.get(name));
        }
      }
    }
  }
  for (const egg of eggs) {
    const unlock = ownValue(egg.raw, 'unlockCondition');
    if (!isPlainObject(unlock) || ownValue(unlock, 'type') !== 'monsterRaised') continue;
    const value = ownValue(unlock, 'value');
    if (!isWholeIn(value, 0) || imported.has(value)) continue;
    const raised = monsterById.get(value);
    if (!raised) continue;
    add('unlock', `unlock:${raised.name}`, raised.name, monsterByName.get(raised.name));
  }
  return matches;
}

export async function resolveNameMatches(
  matches: readonly NameMatch[],
  ask: (question: NameMatchQuestion) => Promise<NameMatchAnswer | null>
): Promise<Decisions | null> {
  const seen = new Set<string>();
  const distinct = matches.filter((match) => !seen.has(match.dedupeKey) && seen.add(match.dedupeKey));
  const choices = new Map<string, boolean>();
  let fixed: boolean | null = null;
  let index = 0;
  for (const match of distinct) {
    let accept: boolean | null = fixed;
    if (accept === null) {
      index += 1;
      const { kind, copiedLabel, matchedLabel, acceptLabel, rejectLabel } = match;
      const answer = await ask({ kind, copiedLabel, matchedLabel, acceptLabel, rejectLabel, index, total: distinct.length });
      if (!answer) return null;
      accept = answer.accept;
      if (answer.applyToAll) fixed = accept;
    }
    choices.set(match.dedupeKey, accept);
  }
  const decisions: Decisions = {};
  for (const match of matches) decisions[match.key] = choices.get(match.dedupeKey) ? 'accept' : 'reject';
  return decisions;
}

interface Context {
  source: SourceIndex;
  target: ProjectDocument;
  variables: Map<string, ConditionVariable>;
  decisions: Decisions;
  matchesByKey: Map<string, NameMatch>;
  idMap: Map<number, number>;
  warnings: ImportWarnings;
}

function accepted(context: Context, key: string): NameMatch | undefined {
  const match = context.matchesByKey.get(key);
  return match && context.decisions[key] === 'accept' ? match : undefined;
}

export function convertConditionSets(sets: unknown, owner: Monster, context: Context): ConditionSet[] {
  const { target, warnings } = context;
  return records(sets).map((set) => {
    const conditions: Condition[] = [];
    for (const raw of records(ownValue(set, 'conditions'))) {
      const variableId = ownValue(raw, 'variableId');
      const variable = typeof variableId === 'string' ? context.variables.get(variableId) : undefined;
      if (!variable) {
        note(warnings, owner.name, `Dropped an evolution condition. This project has no "${shownValue(variableId)}" variable.`);
        continue;
      }
      const rawOp = ownValue(raw, 'op');
      const op = conditionOps.find((candidate) => candidate === rawOp) ?? '=';
      const value = ownValue(raw, 'value');
      if (variable.kind === 'background') {
        const name = (isWholeIn(value, 0) ? context.source.backgroundNameById.get(value) : undefined) ?? null;
        const match = name === null ? undefined : accepted(context, `background:${name}`);
        if (match) conditions.push({ variableId: variable.id, op, value: match.matchedId });
        else if (name === null) {
          note(warnings, owner.name, `Dropped a "${variable.name}" evolution condition. It pointed at a background that is not in the file you imported from.`);
        } else {
          note(warnings, owner.name, `Dropped a "${variable.name}" evolution condition. No background here is being used for "${name}".`);
        }
      } else if (variable.kind === 'boolean') {
        conditions.push({ variableId: variable.id, op, value: value === 1 ? 1 : 0 });
      } else {
        const bounds = conditionValueBounds(variable, target, owner);
        if (isWholeIn(value, bounds.min, bounds.max)) conditions.push({ variableId: variable.id, op, value });
        else if (typeof variable.max === 'object' && 'bound' in variable.max && variable.max.bound === 'questStages') {
          const n = target.questStages.length;
          note(warnings, owner.name, `Dropped the evolution condition "${variable.name}". It needed quest stage ${shownValue(value)} beaten, and this project has ${n} ${n === 1 ? 'stage' : 'stages'}.`);
        } else {
          note(warnings, owner.name, `Evolution condition "${variable.name}" was set to ${shownValue(value)}, which is out of range here (${bounds.min} to ${bounds.max}), so it was reset to ${bounds.min}.`);
          conditions.push({ variableId: variable.id, op, value: bounds.min });
        }
      }
    }
    const name = ownValue(set, 'name');
    return typeof name === 'string' ? { conditions, name } : { conditions };
  });
}

export function convertUnlock(unlock: unknown, eggName: string, context: Context): UnlockCondition {
  if (!isPlainObject(unlock)) return null;
  const { target, warnings } = context;
  const type = ownValue(unlock, 'type');
  const value = ownValue(unlock, 'value');
  if (type === 'monsterRaised') {
    if (value === null) return null;
    const mapped = isWholeIn(value, 0) ? context.idMap.get(value) : undefined;
    if (mapped !== undefined) return { type: 'monsterRaised', value: mapped };
    const raised = isWholeIn(value, 0) ? context.source.monsterById.get(value) : undefined;
    const match = raised ? accepted(context, `unlock:${raised.name}`) : undefined;
    if (match) return { type: 'monsterRaised', value: match.matchedId };
    note(
      warnings,
      eggName,
      raised
        ? `Removed its unlock condition. It needed you to raise "${raised.name}", and no monster here matches.`
        : 'Removed its unlock condition. It needed a monster that is not in the file you imported from.'
    );
    return null;
  }
  if (type === 'questBeaten') {
    const n = target.questStages.length;
    if (isWholeIn(value, 1, n)) return { type: 'questBeaten', value };
    note(warnings, eggName, `Removed its unlock condition. It needed quest stage ${shownValue(value)} beaten, and this project has ${n} ${n === 1 ? 'stage' : 'stages'}.`);
    return null;
  }
  if (type === 'connectionBattles') {
    const battles = isWholeIn(value) ? value : connectionBattlesMin;
    return { type: 'connectionBattles', value: Math.min(connectionBattlesMax, Math.max(connectionBattlesMin, battles)) };
  }
  return null;
}

/** A run start that is a whole sprite id whose whole run lies inside the id range. */
function runStart(value: unknown, runSize: number): number | null {
  return isWholeIn(value, 0, lastSpriteIdCeiling - runSize + 1) ? value : null;
}

export function buildEggImport(
  source: unknown,
  target: ProjectDocument,
  eggIds: readonly number[],
  decisions: Decisions
): EggImportPlan {
  const warnings = newImportWarnings();
  const { eggs, monsterIds, enemyOnlyExcluded } = collectImportTrees(source, eggIds);
  for (const name of enemyOnlyExcluded) note(warnings, name, 'Not imported. Enemy-only monsters cannot take part in an evolution tree.');
  const matches = findNameMatches(source, target, eggIds);
  const index = indexSource(source);
  const context: Context = {
    source: index,
    target,
    variables: variablesById(target),
    decisions,
    matchesByKey: new Map(matches.map((match) => [match.key, match] as const)),
    idMap: new Map(),
    warnings
  };
  const monsters = index.monsterById;

  const created: SourceMonster[] = [];
  const reused: SourceMonster[] = [];
  let nextMonsterId = target.monster.length;
  for (const id of monsterIds) {
    const match = accepted(context, `monster:${id}`);
    if (match) {
      context.idMap.set(id, match.matchedId);
      reused.push(monsters.get(id)!);
    } else {
      context.idMap.set(id, nextMonsterId++);
      created.push(monsters.get(id)!);
    }
  }
  warnings.monstersCreated = created.length;
  warnings.monstersReused = reused.length;

  const spriteMappings: SpriteCopy[] = [];
  // A loop, not Math.max(...ids): a full pool holds 65,536 ids, past what a call takes as arguments.
  let nextSprite = (target.settings?.baseSpriteCount ?? 0) - 1;
  for (const sprite of target.sprites) if (sprite.id > nextSprite) nextSprite = sprite.id;
  nextSprite += 1;
  const allocate = (start: number | null, runSize: number): number | null => {
    if (start === null) return null;
    const dest = nextSprite;
    for (let i = 0; i < runSize; i++) spriteMappings.push({ src: start + i, dest: dest + i });
    nextSprite += runSize;
    return dest;
  };
  const monsterSprites = created.map((monster) => {
    const stats = ownValue(monster.raw, 'stats');
    return allocate(runStart(isPlainObject(stats) ? ownValue(stats, spriteIdKey) : null, monsterRunSize), monsterRunSize);
  });
  const eggSprites = eggs.map((egg) => allocate(runStart(ownValue(egg.raw, 'baseSpriteId'), eggRunSize), eggRunSize));

  const monsterNames = new NameBook(new Set(target.monster.map((monster) => monster.name)));
  const catalog = target.statCatalog;
  const catalogByKey = new Map<string, StatDef>();
  for (const def of catalog) if (!catalogByKey.has(def.key)) catalogByKey.set(def.key, def);
  const newMonsters: Monster[] = created.map((monster, i) => {
    const id = context.idMap.get(monster.id)!;
    const name = monsterNames.take(monster.name);
    if (name !== monster.name) warnings.monstersRenamed.push(`${orUntitled(monster.name)} → ${name}`);
    const rawStats = ownValue(monster.raw, 'stats');
    const sourceStats: Raw = isPlainObject(rawStats) ? rawStats : {};
    const stats: MonsterStats = defaultStats(catalog);
    const cleaned = sanitizeMonsterStats({ stats: sourceStats }, catalog)!.value.stats;
    for (const [key, value] of Object.entries(cleaned)) {
      stats[key] = value;
      if (value !== sourceStats[key]) {
        const label = catalogByKey.get(key)?.name ?? key;
        note(warnings, name, `${label} had a value this project cannot use. The value has been ${value === null ? 'cleared' : 'reset to its default'}.`);
      }
    }
    for (const key of Object.keys(sourceStats)) {
      if (key !== spriteIdKey && !catalogByKey.has(key)) warnings.droppedStatKeys.push(key);
    }
    for (const def of catalog) {
      if (def.key !== spriteIdKey && !Object.hasOwn(sourceStats, def.key)) warnings.defaultedStatKeys.push(def.name ?? def.key);
    }
    stats[spriteIdKey] = monsterSprites[i];
    const color = ownValue(monster.raw, 'color');
    const record: Monster = {
      id,
      name,
      color: isColorText(color) ? color : newMonsterColor(id),
      enemyOnly: false,
      stats,
      evoLinks: [],
      defaultEvolutionId: null,
      authors: sanitizeAuthorIds(ownValue(monster.raw, 'authors'))
    };
    for (const link of monster.evoLinks) {
      const mapped = context.idMap.get(link.targetId);
      if (mapped === undefined) continue;
      record.evoLinks.push({
        targetId: mapped,
        conditionSets: convertConditionSets(ownValue(link.raw, 'conditionSets'), record, context),
        authors: sanitizeAuthorIds(ownValue(link.raw, 'authors'))
      });
    }
    record.defaultEvolutionId =
      monster.defaultEvolutionId === null ? null : (context.idMap.get(monster.defaultEvolutionId) ?? null);
    return record;
  });

  const targetMonsters = firstById(target.monster);
  const newMonsterById = firstById(newMonsters);
  const label = (id: number) => newMonsterById.get(id)?.name ?? targetMonsters.get(id)?.name ?? `#${id}`;
  const grafts: EggImportGraft[] = [];
  const linkTargets = new Map<number, Set<number>>();
  const defaultsSet = new Set<number>();
  for (const monster of reused) {
    const existingId = context.idMap.get(monster.id)!;
    const existing = targetMonsters.get(existingId);
    if (!existing) continue;
    let targets = linkTargets.get(existingId);
    if (!targets) {
      targets = new Set(existing.evoLinks.map((link) => link.targetId));
      linkTargets.set(existingId, targets);
    }
    const links: EvoLink[] = [];
    for (const link of monster.evoLinks) {
      const mapped = context.idMap.get(link.targetId);
      if (mapped === undefined) continue;
      if (targets.has(mapped)) {
        note(warnings, existing.name, `Already evolves into ${label(mapped)}, so the imported evolution to it was not added again.`);
        continue;
      }
      targets.add(mapped);
      links.push({
        targetId: mapped,
        conditionSets: convertConditionSets(ownValue(link.raw, 'conditionSets'), existing, context),
        authors: sanitizeAuthorIds(ownValue(link.raw, 'authors'))
      });
    }
    let setDefault: number | null = null;
    const mappedDefault = monster.defaultEvolutionId === null ? undefined : context.idMap.get(monster.defaultEvolutionId);
    if (mappedDefault !== undefined) {
      if (existing.defaultEvolutionId === null && !defaultsSet.has(existingId)) {
        setDefault = mappedDefault;
        defaultsSet.add(existingId);
      } else {
        note(warnings, existing.name, `Kept its existing default evolution, so the imported default (${label(mappedDefault)}) was not applied.`);
      }
    }
    const authors = sanitizeAuthorIds(ownValue(monster.raw, 'authors'));
    if (links.length > 0 || setDefault !== null || authors.length > 0) grafts.push({ existingId, links, setDefault, authors });
  }

  const eggNames = new NameBook(new Set(target.eggs.map((egg) => egg.name)));
  const newEggs: Egg[] = eggs.map((egg, k) => {
    const name = eggNames.take(egg.name);
    if (name !== egg.name) warnings.eggsRenamed.push(`${orUntitled(egg.name)} → ${name}`);
    const hatch = ownValue(egg.raw, 'hatchMonsterId');
    const hatchMonsterId = isWholeIn(hatch, 0) ? (context.idMap.get(hatch) ?? null) : null;
    if (hatchMonsterId === null) note(warnings, name, 'Imported with no hatch monster. Pick one before patching.');
    return {
      id: target.eggs.length + k,
      name,
      baseSpriteId: eggSprites[k],
      hatchMonsterId,
      unlockCondition: convertUnlock(ownValue(egg.raw, 'unlockCondition'), name, context),
      authors: sanitizeAuthorIds(ownValue(egg.raw, 'authors'))
    };
  });
  warnings.eggsCreated = newEggs.length;
  const collator = new Intl.Collator();
  warnings.droppedStatKeys = [...new Set(warnings.droppedStatKeys)].sort(collator.compare);
  warnings.defaultedStatKeys = [...new Set(warnings.defaultedStatKeys)].sort(collator.compare);

  const referenced = new Set<string>();
  const addAuthors = (record: { authors: readonly string[] }) => record.authors.forEach((id) => referenced.add(id));
  for (const monster of newMonsters) [monster, ...monster.evoLinks].forEach(addAuthors);
  for (const graft of grafts) [graft, ...graft.links].forEach(addAuthors);
  newEggs.forEach(addAuthors);
  const meta = isPlainObject(source) ? ownValue(source, 'meta') : null;
  const authorNames = sanitizeAuthorNames(isPlainObject(meta) ? ownValue(meta, 'authorNames') : null, referenced);

  return { newMonsters, newEggs, grafts, spriteMappings, warnings, authorNames };
}

/**
 * Why the plan cannot be applied, or null when it can: the ids it gives out must stay within the
 * 16-bit range that sprite and monster ids share.
 */
export function planOverflow(plan: EggImportPlan): string | null {
  if (plan.newMonsters.some((monster) => monster.id >= monsterCap)) return 'Not enough monster ids are left for the imported monsters.';
  if (plan.spriteMappings.some((copy) => copy.dest > lastSpriteIdCeiling)) return 'Not enough sprite ids are left for the imported sprites.';
  return null;
}
