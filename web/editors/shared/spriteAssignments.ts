// The sprite fields of eggs, backgrounds and monsters handed to the sprite pool rules: a typed id
// is checked when its field is left, a picked id is assigned, and each one names its record's run.

import { commitKeys, projectStore } from '../../document';
import { eggRunSize, timeShiftedRunSize } from '../../document/limits';
import { monsterRunLength } from '../../document/readers';
import { backgroundSpriteField, eggSpriteField, type SpriteRun } from '../../document/spriteOwnership';
import { assignSpriteRun, checkSpriteRun, type CollisionBody } from '../../sprites/assign';

const eggRun = (id: number, start: number): SpriteRun => ({
  start,
  length: eggRunSize,
  kind: 'egg',
  entityId: id,
  fieldKey: eggSpriteField
});

function backgroundRun(id: number, start: number, length?: number): SpriteRun {
  const shifted = projectStore.getBackground(id)?.mode === 'timeShifted';
  return {
    start,
    length: length ?? (shifted ? timeShiftedRunSize : 1),
    kind: 'background',
    entityId: id,
    fieldKey: backgroundSpriteField
  };
}

function monsterRun(id: number, statKey: string, start: number, length?: number): SpriteRun {
  const enemyOnly = projectStore.getMonster(id)?.enemyOnly ?? false;
  return { start, length: length ?? monsterRunLength(enemyOnly), kind: 'monster', entityId: id, fieldKey: statKey };
}

export async function checkEggSprite(id: number, previous: number | null): Promise<void> {
  const start = projectStore.getEgg(id)?.baseSpriteId ?? null;
  if (start !== null) await checkSpriteRun(projectStore, eggRun(id, start), previous, commitKeys.egg(id, 'baseSpriteId'));
}

export function pickEggSprite(id: number, start: number): Promise<boolean> {
  return assignSpriteRun(projectStore, eggRun(id, start), commitKeys.egg(id, 'baseSpriteId'));
}

export async function checkBackgroundSprite(id: number, previous: number | null): Promise<void> {
  const start = projectStore.getBackground(id)?.spriteId ?? null;
  if (start !== null) await checkSpriteRun(projectStore, backgroundRun(id, start), previous, commitKeys.background(id, 'spriteId'));
}

export function pickBackgroundSprite(id: number, start: number): Promise<boolean> {
  return assignSpriteRun(projectStore, backgroundRun(id, start), commitKeys.background(id, 'spriteId'));
}

/**
 * Turning a static background time-shifted claims two more sprites after its own. The claim and
 * the mode share the mode's key, so they are one step.
 */
export async function claimTimeShiftedRun(id: number, start: number, body: CollisionBody): Promise<boolean> {
  const key = commitKeys.background(id, 'mode');
  if (!(await assignSpriteRun(projectStore, backgroundRun(id, start, timeShiftedRunSize), key, body))) return false;
  projectStore.setBackgroundMode(id, 'timeShifted');
  return true;
}

/** A normal monster needs the whole run of 15 where the enemy used 8; one step with the switch. */
export async function claimMonsterRun(id: number, start: number, length: number, body: CollisionBody): Promise<boolean> {
  const key = commitKeys.monster(id, 'enemyOnly');
  if (!(await assignSpriteRun(projectStore, monsterRun(id, 'spriteId', start, length), key, body))) return false;
  projectStore.setMonsterEnemyOnly(id, false);
  return true;
}

/** True when the typed id may stay. */
export async function checkMonsterSprite(id: number, statKey: string, previous: number | null): Promise<boolean> {
  const start = projectStore.getMonster(id)?.stats[statKey] ?? null;
  if (start === null) return false;
  return checkSpriteRun(projectStore, monsterRun(id, statKey, start), previous, commitKeys.monster(id, statKey));
}

export function pickMonsterSprite(id: number, statKey: string, start: number): Promise<boolean> {
  return assignSpriteRun(projectStore, monsterRun(id, statKey, start), commitKeys.monster(id, statKey));
}
