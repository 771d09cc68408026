// The editing operations of the project store: the only way the document changes. Each one that
// changes anything ends in exactly one `commit`, so each is one undo step (field edits carry the
// field's key, so a burst of typing joins into one); deletes and moves renumber their list and
// repair every reference to it. A missing record or an index out of range changes nothing and
// records no step.

import { commitKeys, type CommitKey } from './commitKeys';
import type { EggImportPlan } from './eggImportPlan';
import {
  createBackground,
  createCondition,
  createConditionSet,
  createEgg,
  createEvoLink,
  createMonster,
  createQuestBattle,
  createQuestStage,
  newMonsterColor,
  offersVariable
} from './factories';
import { backgroundCap, battleCap, eggCap, enemyStage, questStageCap } from './limits';
import { battlePowerBounds, conditionValueBounds, fitWithin, statValue } from './readers';
import {
  moveTarget,
  moveWithin,
  positionBeforeDelete,
  positionBeforeMove,
  renumberBackgrounds,
  renumberEggs,
  renumberMonsters,
  renumberQuestStages
} from './renumber';
import type {
  Background,
  BackgroundMode,
  Condition,
  ConditionOp,
  ConditionSet,
  Egg,
  EvoLink,
  Monster,
  MonsterStats,
  MoveDirection,
  ProjectDocument,
  QuestBattle,
  QuestStage,
  TimeOfDay,
  UnlockCondition
} from './schema';
import { creditText } from './authorship';
import { powerKey, spriteIdKey, stageKey } from './catalogs';
import { writeSpriteField, type SpriteField } from './spriteOwnership';
import { ProjectStoreCore, type MonsterChange } from './storeCore.svelte';

export type { AuthorSource, ProjectStoreOptions, SaveText } from './storeCore.svelte';

/** What a pasted quest stage brings; the new stage takes the next id. */
export type PastedQuestStage = Pick<QuestStage, 'backgroundId' | 'timeOfDay' | 'battles'>;

/**
 * Records returned by the adds belong to the tree current after their step; like every record,
 * they are replaced by the next store change.
 */
export class ProjectStore extends ProjectStoreCore {
  // ---- roster metadata ----

  setRosterTitle(text: string): void {
    this.#setField(this.doc.meta, 'rosterTitle', text, commitKeys.meta('rosterTitle'));
  }

  setRosterVersion(text: string): void {
    this.#setField(this.doc.meta, 'version', text, commitKeys.meta('version'));
  }

  /**
   * Appends a credit typed by the user, under the user's public id (none without an identity),
   * unless it is empty once trimmed or the same text is already credited; true when one was added.
   */
  addCredit(typed: string): boolean {
    const text = creditText(typed);
    const credits = this.doc.meta.credits;
    if (text === '' || credits.some((credit) => credit.text === text)) return false;
    credits.push({ text, authorId: this.authorId() });
    this.commit(commitKeys.meta('credits'));
    return true;
  }

  removeCredit(index: number): void {
    const credits = this.doc.meta.credits;
    if (!(index in credits)) return;
    credits.splice(index, 1);
    this.commit(commitKeys.meta('credits'));
  }

  // ---- monsters ----

  addMonster(name = 'New Monster'): Monster {
    const doc = this.doc;
    const id = doc.monster.length;
    const monster = createMonster(id, name, newMonsterColor(id, this.random), doc.statCatalog);
    doc.monster.push(monster);
    this.stampAuthor(monster.authors);
    this.commit();
    return this.doc.monster[id];
  }

  // Renumbering replaces each monster it changes, so the step keeps them as they are.
  deleteMonster(id: number): void {
    const before = this.doc.monster.slice();
    this.#deleteRecord(this.doc.monster, id, renumberMonsters, (index) => ({ earlier: positionBeforeDelete(index), before }));
  }

  moveMonster(id: number, direction: MoveDirection): number | null {
    const before = this.doc.monster.slice();
    return this.#moveRecord(this.doc.monster, id, direction, renumberMonsters, (from, to) => ({
      earlier: positionBeforeMove(from, to),
      before
    }));
  }

  setMonsterName(id: number, name: string): void {
    const monster = this.#monster(id);
    this.#setField(monster, 'name', name, commitKeys.monster(id, 'name'), monster);
  }

  setMonsterColor(id: number, color: string): void {
    const monster = this.#monster(id);
    this.#setField(monster, 'color', color, commitKeys.monster(id, 'color'), monster);
  }

  /**
   * The enemy-only switch: enemies stand at the hidden stage 7, and leaving it returns to stage 0.
   * With `detach` the monster also leaves every evolution and hatch, all in one step.
   */
  setMonsterEnemyOnly(id: number, enemyOnly: boolean, detach = false): void {
    const monster = this.#monster(id);
    if (!monster) return;
    monster.enemyOnly = enemyOnly;
    monster.stats[stageKey] = enemyOnly ? enemyStage : 0;
    if (!detach) {
      this.commit(commitKeys.monster(id, 'enemyOnly'), monster);
      return;
    }
    this.#detach(id);
    this.commit();
  }

  /** Sets one stat the monster has; a key it lacks changes nothing. */
  setMonsterStat(id: number, statKey: string, value: number | null): void {
    const monster = this.#monster(id);
    const stats = monster?.stats;
    if (stats && Object.hasOwn(stats, statKey)) this.#setField(stats, statKey, value, commitKeys.monster(id, statKey), monster);
  }

  // ---- eggs ----

  addEgg(name = 'New Egg'): Egg | null {
    const eggs = this.doc.eggs;
    if (eggs.length >= eggCap) return null;
    const egg = createEgg(eggs.length, name);
    eggs.push(egg);
    this.stampAuthor(egg.authors);
    this.commit();
    return this.doc.eggs[egg.id];
  }

  deleteEgg(id: number): void {
    this.#deleteRecord(this.doc.eggs, id, renumberEggs);
  }

  moveEgg(id: number, direction: MoveDirection): number | null {
    return this.#moveRecord(this.doc.eggs, id, direction, renumberEggs);
  }

  setEggName(id: number, name: string): void {
    this.#setField(this.#egg(id), 'name', name, commitKeys.egg(id, 'name'));
  }

  setEggBaseSprite(id: number, spriteId: number | null): void {
    this.#setField(this.#egg(id), 'baseSpriteId', spriteId, commitKeys.egg(id, 'baseSpriteId'));
  }

  setEggUnlock(id: number, unlock: UnlockCondition): void {
    this.#setField(this.#egg(id), 'unlockCondition', copyUnlock(unlock), commitKeys.egg(id, 'unlock'));
  }

  setEggHatchMonster(eggId: number, monsterId: number | null): void {
    const egg = this.doc.eggs.find((record) => record.id === eggId);
    if (!egg) return;
    egg.hatchMonsterId = monsterId;
    this.stampAuthor(egg.authors);
    this.commit(commitKeys.egg(eggId, 'hatchMonsterId'));
  }

  // ---- backgrounds ----

  /** The first background of a roster without a default becomes the default. */
  addBackground(name = 'New Background'): Background | null {
    const doc = this.doc;
    if (doc.backgrounds.length >= backgroundCap) return null;
    const background = createBackground(doc.backgrounds.length, name);
    doc.backgrounds.push(background);
    if (doc.settings.defaultBackgroundId === null) doc.settings.defaultBackgroundId = background.id;
    this.commit();
    return this.doc.backgrounds[background.id];
  }

  deleteBackground(id: number): void {
    this.#deleteRecord(this.doc.backgrounds, id, renumberBackgrounds);
  }

  moveBackground(id: number, direction: MoveDirection): number | null {
    return this.#moveRecord(this.doc.backgrounds, id, direction, renumberBackgrounds);
  }

  setDefaultBackground(id: number): void {
    const settings = this.doc.settings;
    if (settings.defaultBackgroundId === id) return;
    settings.defaultBackgroundId = id;
    this.commit();
  }

  setBackgroundName(id: number, name: string): void {
    this.#setField(this.#background(id), 'name', name, commitKeys.background(id, 'name'));
  }

  setBackgroundMode(id: number, mode: BackgroundMode): void {
    this.#setField(this.#background(id), 'mode', mode, commitKeys.background(id, 'mode'));
  }

  setBackgroundSprite(id: number, spriteId: number | null): void {
    this.#setField(this.#background(id), 'spriteId', spriteId, commitKeys.background(id, 'spriteId'));
  }

  /** The default background never has an unlock: one that gains a condition stops being the default. */
  setBackgroundUnlock(id: number, unlock: UnlockCondition): void {
    const background = this.#background(id);
    if (!background || sameValue(background.unlockCondition, unlock)) return;
    background.unlockCondition = copyUnlock(unlock);
    const settings = this.doc.settings;
    if (unlock !== null && settings.defaultBackgroundId === id) settings.defaultBackgroundId = null;
    this.commit(commitKeys.background(id, 'unlock'));
  }

  // ---- quest stages and battles ----

  /** A time-shifted background keeps the stage's time (day when none); any other has no time. */
  setQuestStageBackground(id: number, backgroundId: number | null): void {
    const stage = this.#stage(id);
    if (!stage) return;
    const background = backgroundId === null ? undefined : this.#background(backgroundId);
    stage.backgroundId = backgroundId;
    stage.timeOfDay = background?.mode === 'timeShifted' ? (stage.timeOfDay ?? 'day') : null;
    this.commit(commitKeys.questStage(id, 'bg'));
  }

  setQuestStageTime(id: number, timeOfDay: TimeOfDay | null): void {
    this.#setField(this.#stage(id), 'timeOfDay', timeOfDay, commitKeys.questStage(id, 'time'));
  }

  /** A new enemy brings its own power; picking the same enemy again keeps a hand-set power. */
  setQuestBattleEnemy(stageId: number, index: number, monsterId: number): void {
    const battle = this.#battle(stageId, index);
    const monster = this.#monster(monsterId);
    if (!battle || !monster) return;
    // The monster's power lies within the power stat's bounds; without a power stat in the
    // catalog, within what the battle's own field offers.
    if (battle.monsterId !== monsterId) battle.power = fitWithin(statValue(monster.stats, powerKey) ?? 0, battlePowerBounds(this.doc.statCatalog));
    battle.monsterId = monsterId;
    this.commit(commitKeys.questBattle(stageId, index, 'enemy'));
  }

  setQuestBattlePower(stageId: number, index: number, power: number): void {
    const battle = this.#battle(stageId, index);
    this.#setField(battle, 'power', power, commitKeys.questBattle(stageId, index, 'power'));
  }

  addQuestStage(): QuestStage | null {
    const stages = this.doc.questStages;
    if (stages.length >= questStageCap) return null;
    const stage = createQuestStage(stages.length);
    stages.push(stage);
    this.commit();
    return this.doc.questStages[stage.id];
  }

  deleteQuestStage(id: number): void {
    this.#deleteRecord(this.doc.questStages, id, renumberQuestStages);
  }

  moveQuestStage(id: number, direction: MoveDirection): number | null {
    return this.#moveRecord(this.doc.questStages, id, direction, renumberQuestStages);
  }

  addQuestBattle(stageId: number): QuestBattle | null {
    const stage = this.#stage(stageId);
    if (!stage || stage.battles.length >= battleCap) return null;
    stage.battles.push(createQuestBattle());
    this.commit();
    return this.#stage(stageId)!.battles.at(-1)!;
  }

  deleteQuestBattle(stageId: number, index: number): void {
    const stage = this.#stage(stageId);
    if (!stage || !(index in stage.battles)) return;
    stage.battles.splice(index, 1);
    this.commit();
  }

  moveQuestBattle(stageId: number, index: number, direction: MoveDirection): number | null {
    const stage = this.#stage(stageId);
    if (!stage || !Number.isInteger(index)) return null;
    const to = moveTarget(index, stage.battles.length, direction);
    if (to === null) return null;
    moveWithin(stage.battles, index, to);
    this.commit();
    return to;
  }

  // ---- evolutions ----

  addEvoLink(monsterId: number, targetId: number): void {
    const monster = this.#monster(monsterId);
    if (!monster) return;
    const link = createEvoLink(targetId);
    monster.evoLinks.push(link);
    this.stampAuthor(link.authors);
    this.commit(commitKeys.evoAddLink(monsterId));
  }

  deleteEvoLink(monsterId: number, linkIndex: number): void {
    const monster = this.#monster(monsterId);
    if (!monster || !this.#link(monsterId, linkIndex)) return;
    monster.evoLinks.splice(linkIndex, 1);
    this.commit();
  }

  setDefaultEvolution(monsterId: number, targetId: number | null): void {
    const monster = this.#monster(monsterId);
    if (!monster) return;
    monster.defaultEvolutionId = targetId;
    if (targetId !== null) this.stampAuthor(monster.authors);
    this.commit(commitKeys.evoDefault(monsterId), monster);
  }

  /** Whether the monster takes part in any evolution or hatches from an egg. */
  hasEvolutionInteractions(id: number): boolean {
    const doc = this.data;
    const monster = doc.monster.find((record) => record.id === id);
    if (monster && (monster.evoLinks.length > 0 || monster.defaultEvolutionId !== null)) return true;
    const linkedFrom = doc.monster.some(
      (other) => other.defaultEvolutionId === id || other.evoLinks.some((link) => link.targetId === id)
    );
    return linkedFrom || doc.eggs.some((egg) => egg.hatchMonsterId === id);
  }

  /** Cuts the monster out of every evolution and hatch; one step even when nothing changed. */
  detachFromEvolutions(id: number): void {
    this.#detach(id);
    this.commit();
  }

  #detach(id: number): void {
    const doc = this.doc;
    for (const monster of doc.monster) {
      if (monster.id === id) {
        monster.evoLinks = [];
        monster.defaultEvolutionId = null;
        continue;
      }
      monster.evoLinks = monster.evoLinks.filter((link) => link.targetId !== id);
      if (monster.defaultEvolutionId === id) monster.defaultEvolutionId = null;
    }
    for (const egg of doc.eggs) if (egg.hatchMonsterId === id) egg.hatchMonsterId = null;
  }

  addConditionSet(monsterId: number, linkIndex: number): void {
    const link = this.#link(monsterId, linkIndex);
    if (!link) return;
    link.conditionSets.push(createConditionSet());
    this.stampLink(monsterId, linkIndex);
    this.commit();
  }

  deleteConditionSet(monsterId: number, linkIndex: number, setIndex: number): void {
    const link = this.#link(monsterId, linkIndex);
    if (!link || !(setIndex in link.conditionSets)) return;
    link.conditionSets.splice(setIndex, 1);
    this.stampLink(monsterId, linkIndex);
    this.commit();
  }

  /** False when out of range or when the document offers no condition variable. */
  addCondition(monsterId: number, linkIndex: number, setIndex: number): boolean {
    const set = this.#set(monsterId, linkIndex, setIndex);
    if (!set) return false;
    const doc = this.doc;
    const condition = createCondition(doc.conditionVariables, doc.backgrounds.length);
    if (!condition) return false;
    // A number variable starts at its minimum, or at its bound where that lies below.
    const variable = doc.conditionVariables.find((entry) => entry.id === condition.variableId)!;
    if (variable.kind === 'number') condition.value = fitWithin(condition.value, conditionValueBounds(variable, doc, this.#monster(monsterId)));
    set.conditions.push(condition);
    this.stampLink(monsterId, linkIndex);
    this.commit();
    return true;
  }

  deleteCondition(monsterId: number, linkIndex: number, setIndex: number, conditionIndex: number): void {
    const set = this.#set(monsterId, linkIndex, setIndex);
    if (!set || !(conditionIndex in set.conditions)) return;
    set.conditions.splice(conditionIndex, 1);
    this.stampLink(monsterId, linkIndex);
    this.commit();
  }

  /** Changes a condition's variable and fits its value to the new variable; the operator stays. A variable not offered changes nothing. */
  updateConditionVariable(
    monsterId: number,
    linkIndex: number,
    setIndex: number,
    conditionIndex: number,
    variableId: string
  ): void {
    const doc = this.doc;
    const condition = this.#set(monsterId, linkIndex, setIndex)?.conditions[conditionIndex];
    const variable = doc.conditionVariables.find((entry) => entry.id === variableId);
    if (!condition || !variable || !offersVariable(variable, doc.backgrounds.length)) return;
    condition.variableId = variableId;
    const value = condition.value;
    if (variable.kind === 'boolean') {
      condition.value = value === 1 ? 1 : 0;
    } else if (variable.kind === 'background') {
      const inRange = Number.isInteger(value) && value >= 0 && value < doc.backgrounds.length;
      condition.value = inRange ? value : 0;
    } else {
      condition.value = fitWithin(value, conditionValueBounds(variable, doc, this.#monster(monsterId)));
    }
    this.stampLink(monsterId, linkIndex);
    this.commit(commitKeys.conditionVariable(monsterId, linkIndex, setIndex, conditionIndex));
  }

  setConditionOperator(monsterId: number, linkIndex: number, setIndex: number, conditionIndex: number, op: ConditionOp): void {
    this.#setConditionField(monsterId, linkIndex, setIndex, conditionIndex, 'op', op);
  }

  setConditionValue(monsterId: number, linkIndex: number, setIndex: number, conditionIndex: number, value: number): void {
    this.#setConditionField(monsterId, linkIndex, setIndex, conditionIndex, 'value', value);
  }

  #setConditionField<K extends 'op' | 'value'>(
    monsterId: number,
    linkIndex: number,
    setIndex: number,
    conditionIndex: number,
    field: K,
    value: Condition[K]
  ): void {
    const conditions = this.#set(monsterId, linkIndex, setIndex)?.conditions;
    const condition = conditions && conditionIndex in conditions ? conditions[conditionIndex] : undefined;
    if (!condition || condition[field] === value) return;
    condition[field] = value;
    this.stampLink(monsterId, linkIndex);
    this.commit(commitKeys.condition(monsterId, linkIndex, setIndex, conditionIndex, field), this.#monster(monsterId));
  }

  // ---- sprite fields ----

  /**
   * Writes sprite fields of any records in one step, as the sprite pool rules decide them: a run
   * given to one record together with the overlapping fields it clears, or broken runs emptied.
   * `late`: the change ends the last step of the same key (a typed id settled after a question),
   * however long the question took.
   */
  setSpriteFields(
    changes: readonly { field: SpriteField; value: number | null }[],
    key: CommitKey | null = null,
    late = false
  ): void {
    if (changes.length === 0) return;
    for (const { field, value } of changes) writeSpriteField(this.doc, field, value);
    this.commit(key, undefined, late);
  }

  // ---- pastes (payloads already sanitised and resolved by the paste layer) ----

  /**
   * Copies every pasted stat the monster has, except its sprite; one step even when nothing
   * changed. The stage keeps the target's own rule, which only the enemy-only switch changes: an
   * enemy keeps the enemy stage, and a normal monster never takes it.
   */
  pasteMonsterStats(monsterId: number, stats: MonsterStats): void {
    const monster = this.#monster(monsterId);
    if (!monster) return;
    for (const key of Object.keys(monster.stats)) {
      if (key === spriteIdKey || !Object.hasOwn(stats, key)) continue;
      if (key === stageKey && (monster.enemyOnly || stats[key] === enemyStage)) continue;
      monster.stats[key] = stats[key];
    }
    this.commit();
  }

  pasteQuestBattle(stageId: number, battle: QuestBattle): boolean {
    const stage = this.#stage(stageId);
    if (!stage || stage.battles.length >= battleCap) return false;
    stage.battles.push({ ...battle });
    this.commit();
    return true;
  }

  pasteQuestStageNew(stage: PastedQuestStage): QuestStage | null {
    const stages = this.doc.questStages;
    if (stages.length >= questStageCap) return null;
    const created: QuestStage = {
      id: stages.length,
      backgroundId: stage.backgroundId,
      timeOfDay: stage.timeOfDay,
      battles: stage.battles.map((battle) => ({ ...battle }))
    };
    stages.push(created);
    this.commit();
    return this.doc.questStages[created.id];
  }

  /** All or nothing: adds the battles only when the stage stays within the battle cap. */
  pasteQuestBattlesInto(stageId: number, battles: readonly QuestBattle[]): boolean {
    const stage = this.#stage(stageId);
    if (!stage || stage.battles.length + battles.length > battleCap) return false;
    for (const battle of battles) stage.battles.push({ ...battle });
    this.commit();
    return true;
  }

  pasteConditionSetNew(monsterId: number, linkIndex: number, set: ConditionSet): boolean {
    const link = this.#link(monsterId, linkIndex);
    if (!link) return false;
    const created: ConditionSet = { conditions: set.conditions.map((condition) => ({ ...condition })) };
    if ('name' in set) created.name = set.name;
    link.conditionSets.push(created);
    this.stampLink(monsterId, linkIndex);
    this.commit();
    return true;
  }

  pasteConditionsInto(monsterId: number, linkIndex: number, setIndex: number, conditions: readonly Condition[]): boolean {
    const set = this.#set(monsterId, linkIndex, setIndex);
    if (!set) return false;
    for (const condition of conditions) set.conditions.push({ ...condition });
    this.stampLink(monsterId, linkIndex);
    this.commit();
    return true;
  }

  // ---- egg import ----

  /**
   * One step; the plan's ids already continue the lists, so nothing is renumbered or stamped.
   * The plan is made before the sprite copy is awaited: when the roster changed meanwhile so that
   * its ids no longer continue the lists (or the eggs would pass the cap), applying it would
   * point its references at the wrong records, so it is refused with false and changes nothing.
   */
  applyEggImport(plan: EggImportPlan): boolean {
    const doc = this.doc;
    const continues = (records: readonly { id: number }[], start: number) =>
      records.every((record, k) => record.id === start + k);
    if (
      !continues(plan.newMonsters, doc.monster.length) ||
      !continues(plan.newEggs, doc.eggs.length) ||
      doc.eggs.length + plan.newEggs.length > eggCap
    ) {
      return false;
    }
    doc.monster.push(...plan.newMonsters);
    for (const graft of plan.grafts) {
      const monster = doc.monster.find((record) => record.id === graft.existingId);
      if (!monster) continue;
      monster.evoLinks.push(...graft.links);
      if (graft.setDefault !== null && monster.defaultEvolutionId === null) monster.defaultEvolutionId = graft.setDefault;
      for (const author of graft.authors) if (!monster.authors.includes(author)) monster.authors.push(author);
    }
    doc.eggs.push(...plan.newEggs);
    const names = doc.meta.authorNames;
    for (const [id, name] of Object.entries(plan.authorNames)) if (!Object.hasOwn(names, id)) names[id] = name;
    this.commit();
    return true;
  }

  // ---- lookups on the raw document ----

  /**
   * One field edit: a step keyed by the field, none when the record is missing or the value stays.
   * A field of a monster names that monster.
   */
  #setField<T extends object, K extends keyof T>(
    record: T | undefined,
    field: K,
    value: T[K],
    key: CommitKey,
    monster?: Monster
  ): void {
    if (!record || sameValue(record[field], value)) return;
    record[field] = value;
    this.commit(key, monster);
  }

  #egg(id: number): Egg | undefined {
    return this.doc.eggs.find((record) => record.id === id);
  }

  #background(id: number): Background | undefined {
    return this.doc.backgrounds.find((record) => record.id === id);
  }

  #battle(stageId: number, index: number): QuestBattle | undefined {
    const battles = this.#stage(stageId)?.battles;
    return battles && index in battles ? battles[index] : undefined;
  }

  #monster(id: number): Monster | undefined {
    return this.doc.monster.find((record) => record.id === id);
  }

  #stage(id: number): QuestStage | undefined {
    return this.doc.questStages.find((record) => record.id === id);
  }

  #link(monsterId: number, linkIndex: number): EvoLink | undefined {
    const links = this.#monster(monsterId)?.evoLinks;
    return links && linkIndex in links ? links[linkIndex] : undefined;
  }

  #set(monsterId: number, linkIndex: number, setIndex: number): ConditionSet | undefined {
    const sets = this.#link(monsterId, linkIndex)?.conditionSets;
    return sets && setIndex in sets ? sets[setIndex] : undefined;
  }

  #deleteRecord<T extends { id: number }>(
    list: T[],
    id: number,
    renumber: (doc: ProjectDocument) => void,
    change?: (index: number) => MonsterChange
  ): void {
    const index = list.findIndex((record) => record.id === id);
    if (index < 0) return;
    list.splice(index, 1);
    renumber(this.doc);
    this.commit(null, change?.(index));
  }

  #moveRecord<T extends { id: number }>(
    list: T[],
    id: number,
    direction: MoveDirection,
    renumber: (doc: ProjectDocument) => void,
    change?: (from: number, to: number) => MonsterChange
  ): number | null {
    const from = list.findIndex((record) => record.id === id);
    const to = from < 0 ? null : moveTarget(from, list.length, direction);
    if (to === null) return null;
    moveWithin(list, from, to);
    renumber(this.doc);
    this.commit(null, change?.(from, to));
    return to;
  }
}

/** Values of fields are plain data: numbers, texts, flags, or small records such as an unlock. */
function sameValue(a: unknown, b: unknown): boolean {
  return a === b || (typeof a === 'object' && typeof b === 'object' && JSON.stringify(a) === JSON.stringify(b));
}

/** The store keeps its own copy, so the caller's record never becomes part of the document. */
function copyUnlock(unlock: UnlockCondition): UnlockCondition {
  return unlock === null ? null : { ...unlock };
}

/** The one store of the open project. */
export const projectStore = new ProjectStore();
