// The enemy-only switch of a monster and the offer to clear the frames an enemy does not use.
// Each flow acts on the monster it started with, found again by id after every question.

import { projectStore } from '../../document';
import { spriteIdKey } from '../../document/catalogs';
import { monsterRunSize } from '../../document/limits';
import { enemyBlankIds } from '../../document/readers';
import { recordName } from '../../document/spriteOwnership';
import { dialogs } from '../../shell/dialogs.svelte';
import { addSpritePlaceholders } from '../../sprites/commands';
import { spriteFailureText } from '../../sprites/poolRules';
import { claimMonsterRun } from '../shared/spriteAssignments';
import { clearUnusedFramesBody, enemyOffCollisionBody, makeEnemyOnlyBody } from '../shared/switchTexts';

const spriteStart = (id: number) => projectStore.getMonster(id)?.stats[spriteIdKey] ?? null;
const nameOf = (id: number) => recordName(projectStore.getMonster(id)?.name ?? '');

/** Optional: replaces the enemy's unused frames with placeholders. Sprite files are never undone. */
export async function clearEnemyBlankFrames(id: number, start: number | null): Promise<void> {
  if (start === null || !projectStore.getMonster(id)?.enemyOnly) return;
  const clear = await dialogs.ask({
    title: 'Clear unused frames?',
    kind: 'warning',
    accent: true,
    body: clearUnusedFramesBody(nameOf(id))
  });
  if (!clear) return;
  const ids = enemyBlankIds(start);
  try {
    const report = await addSpritePlaceholders(ids);
    projectStore.setSprites(report.sprites);
    const text = spriteFailureText(report.failed, ids);
    if (text !== null) await dialogs.notify({ title: 'Some frames were not cleared', body: text, kind: 'error' });
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    await dialogs.notify({ title: 'Could not clear frames', body: text, kind: 'error' });
  }
}

/** True when the monster ended with the asked-for state. */
export async function toggleEnemyOnly(id: number, enemyOnly: boolean): Promise<boolean> {
  const start = spriteStart(id);
  if (!enemyOnly && start !== null) {
    const name = nameOf(id);
    return claimMonsterRun(id, start, monsterRunSize, (overlaps) => enemyOffCollisionBody(name, start, overlaps.length));
  }
  if (enemyOnly && projectStore.hasEvolutionInteractions(id)) {
    const proceed = await dialogs.confirm({
      title: 'Make enemy-only?',
      kind: 'warning',
      accent: true,
      confirmLabel: 'Continue',
      cancelLabel: 'Cancel',
      body: makeEnemyOnlyBody(nameOf(id))
    });
    if (!proceed) return false;
    projectStore.setMonsterEnemyOnly(id, true, true);
  } else {
    projectStore.setMonsterEnemyOnly(id, enemyOnly);
  }
  if (enemyOnly) await clearEnemyBlankFrames(id, spriteStart(id));
  return true;
}
