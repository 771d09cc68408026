// How quest stages show and keep their background's time of day.

import { recordName } from '../../document/spriteOwnership';
import type { Background, Monster, QuestBattle, QuestStage, TimeOfDay } from '../../document/schema';

export const timeOfDayOptions: readonly { value: TimeOfDay; label: string }[] = [
  { value: 'day', label: 'Day' },
  { value: 'twilight', label: 'Twilight' },
  { value: 'night', label: 'Night' }
];

const timeOffset: Record<TimeOfDay, number> = { day: 0, twilight: 1, night: 2 };

export const stageName = (id: number) => `Stage ${id + 1}`;
export const battleName = (index: number) => `Battle ${index + 1}`;
/** Who a battle is against: the enemy's name, or the prompt to pick one. */
export const battleEnemyText = (battle: QuestBattle, monsters: ReadonlyMap<number, Monster>) =>
  battle.monsterId === null ? 'Pick an enemy' : recordName(monsters.get(battle.monsterId)?.name ?? '');

/** A battle as assistive tools read it, on its card and its row: two battles alike differ by their place. */
export const battleSummary = (index: number, battle: QuestBattle, monsters: ReadonlyMap<number, Monster>) =>
  `${battleName(index)}: ${battleEnemyText(battle, monsters)}, Power: ${battle.power}`;
export const battleCountText = (count: number) => `${count} ${count === 1 ? 'battle' : 'battles'}`;

/**
 * The sprite a background shows at a time of day: a time-shifted run holds day, twilight and
 * night in that order (no time reads as day); a static background ignores the time.
 */
export function backgroundFrame(background: Background | undefined, time: TimeOfDay | null): number | null {
  if (!background || background.spriteId === null) return null;
  if (background.mode !== 'timeShifted') return background.spriteId;
  return background.spriteId + timeOffset[time ?? 'day'];
}

/**
 * The time of day a stage keeps after its background changes: a time-shifted background keeps a
 * set time and starts at day; a static background and the engine default have none.
 */
export function timeOfDayFor(background: Background | undefined, current: TimeOfDay | null): TimeOfDay | null {
  if (background?.mode !== 'timeShifted') return null;
  return current ?? 'day';
}

/** Whether the stage editor offers the time of day: only while the background is time-shifted. */
export function offersTimeOfDay(stage: QuestStage, backgrounds: readonly Background[]): boolean {
  if (stage.backgroundId === null) return false;
  return backgrounds.find((b) => b.id === stage.backgroundId)?.mode === 'timeShifted';
}
