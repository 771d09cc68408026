// Commit keys name the field a step changes, so that quick successive changes of one field form
// one undo step. They are built only here: a key spelled by hand could silently never coalesce.

declare const commitKeyBrand: unique symbol;
export type CommitKey = string & { readonly [commitKeyBrand]: true };

const key = (text: string) => text as CommitKey;

export type MetaField = 'rosterTitle' | 'version' | 'credits' | 'authorName';
/** A monster's own fields, or the key of one of its stats. */
export type MonsterField = 'name' | 'color' | 'enemyOnly' | (string & {});
export type EggField = 'name' | 'baseSpriteId' | 'unlock' | 'hatchMonsterId';
export type BackgroundField = 'name' | 'mode' | 'spriteId' | 'unlock';
export type QuestStageField = 'bg' | 'time';
export type QuestBattleField = 'enemy' | 'power';
export type ConditionField = 'op' | 'value';

export const commitKeys = {
  meta: (field: MetaField) => key(`meta:${field}`),
  monster: (id: number, field: MonsterField) => key(`monster:${id}:${field}`),
  egg: (id: number, field: EggField) => key(`egg:${id}:${field}`),
  background: (id: number, field: BackgroundField) => key(`bg:${id}:${field}`),
  questStage: (id: number, field: QuestStageField) => key(`quest:${id}:${field}`),
  questBattle: (stageId: number, index: number, field: QuestBattleField) => key(`quest:${stageId}:${index}:${field}`),
  evoAddLink: (monsterId: number) => key(`evo:${monsterId}:addLink`),
  evoDefault: (monsterId: number) => key(`evo:${monsterId}:default`),
  conditionVariable: (monsterId: number, link: number, set: number, condition: number) =>
    key(`evo:${monsterId}:${link}:${set}:${condition}:var`),
  condition: (monsterId: number, link: number, set: number, condition: number, field: ConditionField) =>
    key(`evo:cond:${monsterId}:${link}:${set}:${condition}:${field}`)
};

