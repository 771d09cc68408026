// Copy and paste of roster parts: the payload each copy builds, and the road of one paste, which
// changes the document only at its last step, through one store operation.

import { battleCap, projectStore, questStageCap, spriteIdKey } from '../document';
import type { ConditionSet, Monster, QuestBattle, QuestStage } from '../document';
import { recordName } from '../document/spriteOwnership';
import { battleCountText, battleName, stageName } from '../editors/shared/questRules';
import { announcements } from '../shell/announcements.svelte';
import { uiState } from '../shell/uiState.svelte';
import { readClip, reportPasteError, copyClip, type ClipKind } from './clipboard';
import { recordPrompt, type ReferencePrompt, type ReferenceKindWord } from './references';
import { conditionPrompts, conditionSetPayload, resolvedConditions } from './conditionPaste';
import { sanitizeConditionSet, sanitizeMonsterStats, sanitizeQuestBattle, sanitizeQuestStage, type PastedBattle, type SanitizeResult } from './sanitize';

export interface PasteDialogs {
  invalid: () => Promise<boolean>;
  references: (prompts: readonly ReferencePrompt[]) => Promise<Map<string, number | null> | null>;
}

const unreadable = 'Clipboard data could not be read.';
const stageLimit = `Couldn't paste stage. The maximum of ${questStageCap} stages has been reached.`;

function battlePayload(battle: QuestBattle) {
  const monster = battle.monsterId === null ? undefined : projectStore.getMonster(battle.monsterId);
  return { monsterId: battle.monsterId, monsterName: monster ? monster.name : null, power: battle.power };
}

export function copyMonsterStats(monster: Monster): Promise<void> {
  const stats = Object.fromEntries(Object.entries(monster.stats).filter(([key]) => key !== spriteIdKey));
  return copyClip('monsterStats', { stats });
}

export function copyQuestBattle(battle: QuestBattle): Promise<void> {
  return copyClip('questBattle', battlePayload(battle));
}

export function copyQuestStage(stage: QuestStage): Promise<void> {
  const background = stage.backgroundId === null ? undefined : projectStore.getBackground(stage.backgroundId);
  return copyClip('questStage', {
    backgroundId: stage.backgroundId,
    backgroundName: background ? background.name : null,
    timeOfDay: stage.timeOfDay,
    battles: stage.battles.map(battlePayload)
  });
}

export function copyConditionSet(set: ConditionSet): Promise<void> {
  return copyClip('conditionSet', conditionSetPayload(set, projectStore.data));
}

/** Steps 1, 3 and 4 of every paste: the clip, its cleaning, and the user's word on invalid fields. */
async function cleaned<T>(
  kind: ClipKind,
  sanitize: (payload: unknown) => SanitizeResult<T> | null,
  dialogs: PasteDialogs,
  before?: () => boolean
): Promise<T | null> {
  const payload = await readClip(kind);
  if (payload === null) return null;
  if (before && !before()) return null;
  const result = sanitize(payload);
  if (!result) {
    reportPasteError(unreadable);
    return null;
  }
  if (result.issues.length > 0) {
    console.warn(`[paste] ${kind} issues:`, result.issues);
    if (!(await dialogs.invalid())) return null;
  }
  return result.value;
}

/** A paste from a menu changes what the focus is not on: a listener hears what came in, and where. */
function announcePasted(what: string, into?: string): void {
  announcements.say(into === undefined ? `${what} pasted.` : `${what} pasted into ${into}.`);
}

function prompt(key: string, id: number | null, name: string | null, kindWord: ReferenceKindWord): ReferencePrompt {
  const records = kindWord === 'monster' ? projectStore.data.monster : projectStore.data.backgrounds;
  return recordPrompt(key, id, name, kindWord, records);
}

function battlePrompts(battles: readonly PastedBattle[]): ReferencePrompt[] {
  return battles.map((battle, i) => prompt(`battle:${i}`, battle.monsterId, battle.monsterName, 'monster'));
}

function resolvedBattles(battles: readonly PastedBattle[], answers: Map<string, number | null>): QuestBattle[] {
  return battles.map((battle, i) => ({ monsterId: answers.get(`battle:${i}`) ?? null, power: battle.power }));
}

export async function pasteMonsterStats(monsterId: number, dialogs: PasteDialogs): Promise<void> {
  const value = await cleaned('monsterStats', (p) => sanitizeMonsterStats(p, projectStore.data.statCatalog), dialogs);
  if (!value) return;
  projectStore.pasteMonsterStats(monsterId, value.stats);
  announcePasted('Stats', recordName(projectStore.getMonster(monsterId)?.name ?? ''));
}

export async function pasteQuestBattle(stageId: number, dialogs: PasteDialogs): Promise<void> {
  const battle = await cleaned('questBattle', (p) => sanitizeQuestBattle(p, projectStore.data.statCatalog), dialogs);
  if (!battle) return;
  const answers = await dialogs.references([prompt('enemy', battle.monsterId, battle.monsterName, 'monster')]);
  if (!answers) return;
  if (!projectStore.pasteQuestBattle(stageId, { monsterId: answers.get('enemy') ?? null, power: battle.power })) {
    reportPasteError(`Couldn't paste battle. This stage already has the maximum of ${battleCap} battles.`);
    return;
  }
  announcePasted(battleName((projectStore.getQuestStage(stageId)?.battles.length ?? 1) - 1), stageName(stageId));
}

export async function pasteQuestStageNew(dialogs: PasteDialogs): Promise<void> {
  const atCap = () => {
    if (!projectStore.atQuestStageCap) return true;
    reportPasteError(stageLimit);
    return false;
  };
  const stage = await cleaned('questStage', (p) => sanitizeQuestStage(p, projectStore.data.statCatalog), dialogs, atCap);
  if (!stage) return;
  const answers = await dialogs.references([
    prompt('bg', stage.backgroundId, stage.backgroundName, 'background'),
    ...battlePrompts(stage.battles)
  ]);
  if (!answers) return;
  const backgroundId = answers.get('bg') ?? null;
  const background = backgroundId === null ? undefined : projectStore.getBackground(backgroundId);
  const created = projectStore.pasteQuestStageNew({
    backgroundId,
    timeOfDay: background?.mode === 'timeShifted' ? stage.timeOfDay : null,
    battles: resolvedBattles(stage.battles, answers)
  });
  if (!created) {
    reportPasteError(stageLimit);
    return;
  }
  uiState.selectQuestStage(created.id);
  uiState.questStageScrollFocusId = created.id;
  announcePasted(stageName(created.id));
}

export async function pasteQuestBattlesInto(stageId: number, dialogs: PasteDialogs): Promise<void> {
  const stage = await cleaned('questStage', (p) => sanitizeQuestStage(p, projectStore.data.statCatalog), dialogs);
  if (!stage) return;
  const answers = await dialogs.references(battlePrompts(stage.battles));
  if (!answers) return;
  if (!projectStore.pasteQuestBattlesInto(stageId, resolvedBattles(stage.battles, answers))) {
    reportPasteError(
      `Couldn't paste. Adding these ${stage.battles.length} battles would exceed the ${battleCap}-battle limit for a stage.`
    );
    return;
  }
  announcePasted(battleCountText(stage.battles.length), stageName(stageId));
}

/** Into set `setIndex` of the link, or as a new set of the link when it is null. */
export async function pasteConditionSet(
  monsterId: number,
  linkIndex: number,
  setIndex: number | null,
  dialogs: PasteDialogs
): Promise<void> {
  const sanitize = (payload: unknown) => {
    const doc = projectStore.data;
    return sanitizeConditionSet(payload, doc.conditionVariables, doc, projectStore.getMonster(monsterId));
  };
  const set = await cleaned('conditionSet', sanitize, dialogs);
  if (!set) return;
  const answers = await dialogs.references(conditionPrompts(set.conditions, projectStore.data.backgrounds));
  if (!answers) return;
  const conditions = resolvedConditions(set.conditions, answers, projectStore.data, projectStore.getMonster(monsterId));
  if (setIndex !== null) {
    if (projectStore.pasteConditionsInto(monsterId, linkIndex, setIndex, conditions))
      announcePasted('Conditions', `Condition Set ${setIndex + 1}`);
    return;
  }
  const setCount = projectStore.getMonster(monsterId)?.evoLinks[linkIndex]?.conditionSets.length ?? 0;
  const pasted: ConditionSet = set.name === undefined ? { conditions } : { name: set.name, conditions };
  if (!projectStore.pasteConditionSetNew(monsterId, linkIndex, pasted)) return;
  uiState.selectEvoConditionSet(setCount);
  announcePasted(`Condition Set ${setCount + 1}`);
}
