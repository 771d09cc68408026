// The built-in catalogs. They are never changed: every document receives deep copies.

import type { ConditionMax, ConditionVariableKind, FirmwareProfile, StatDef, StatOption, UnlockType } from './schema';

export const spriteIdKey = 'spriteId';
export const attackIdKey = 'attackId';
export const stageKey = 'stage';
export const attributeKey = 'attribute';
export const powerKey = 'power';

export const stageOptions: readonly StatOption[] = [
  { value: 0, label: 'Baby I' },
  { value: 1, label: 'Baby II' },
  { value: 2, label: 'Child' },
  { value: 3, label: 'Adult' },
  { value: 4, label: 'Perfect' },
  { value: 5, label: 'Ultimate' },
  { value: 6, label: 'Super Ultimate' },
  { value: 7, label: 'Enemy', hidden: true }
];

export const attributeOptions: readonly StatOption[] = [
  { value: 0, label: 'Free' },
  { value: 1, label: 'Virus' },
  { value: 2, label: 'Data' },
  { value: 3, label: 'Vaccine' }
];

export interface AttributeBadge {
  label: string;
  color: string;
}

/** Badge of each attribute value; a value without one shows "?" in the muted text colour. */
export const attributeBadges: Readonly<Record<number, AttributeBadge>> = {
  0: { label: 'Fr', color: '#4a9eff' },
  1: { label: 'Vi', color: '#9b5de5' },
  2: { label: 'Da', color: '#52b788' },
  3: { label: 'Va', color: '#e05c5c' }
};

export const builtInStatCatalog: readonly StatDef[] = [
  { key: 'spriteId', name: 'Sprite ID', kind: 'sprite', order: 1, min: 0, frames: 15, enemyStat: true },
  { key: 'stage', name: 'Stage', kind: 'enum', order: 2, default: 0, options: [...stageOptions] },
  { key: 'maxStamina', name: 'Max Stamina', kind: 'number', order: 7, min: 0, max: 65535, default: 0 },
  { key: 'minWeight', name: 'Min Weight', kind: 'number', order: 6, min: 0, max: 99, default: 0 },
  { key: 'evoTimer', name: 'Evolution Timer', kind: 'number', order: 9, min: 1, max: 65535, default: 1 },
  { key: 'sleepHour', name: 'Sleep Hour', kind: 'number', order: 13, min: 19, max: 23, default: 20 },
  { key: 'sleepMinute', name: 'Sleep Minute', kind: 'number', order: 14, min: 0, max: 59, default: 0 },
  { key: 'wakeHour', name: 'Wake Hour', kind: 'number', order: 15, min: 3, max: 12, default: 8 },
  { key: 'wakeMinute', name: 'Wake Minute', kind: 'number', order: 16, min: 0, max: 59, default: 0 },
  { key: 'hungerTimer', name: 'Hunger Timer', kind: 'number', order: 10, min: 1, max: 65535, default: 1 },
  { key: 'strengthTimer', name: 'Strength Timer', kind: 'number', order: 11, min: 1, max: 65535, default: 1 },
  { key: 'poopTimer', name: 'Poop Timer', kind: 'number', order: 12, min: 1, max: 65535, default: 1 },
  { key: 'healAmount', name: 'Heals Required', kind: 'number', order: 7, min: 0, max: 10, default: 0 },
  {
    key: 'attribute',
    name: 'Attribute',
    kind: 'enum',
    order: 3,
    default: 0,
    enemyStat: true,
    options: [...attributeOptions]
  },
  { key: 'power', name: 'Power', kind: 'number', order: 4, min: 0, max: 250, default: 0, enemyStat: true },
  { key: 'attackId', name: 'Attack ID', kind: 'attackId', order: 5, min: 0, max: 116, enemyStat: true }
];

export const builtInFirmwareProfile: Readonly<FirmwareProfile> = {
  spritePack: { base: '0x80000', sizeTable: '0x7C000', count: 613 }
};

/** A catalog entry before `buildConditionVariables` fills in the defaults and reads the hex id. */
export interface BuiltInConditionVariable {
  id: string;
  name: string;
  kind?: ConditionVariableKind;
  hexId?: string;
  flag?: number;
  min?: number;
  max?: ConditionMax;
}

export const builtInConditionVariables: readonly BuiltInConditionVariable[] = [
  { id: 'careMistakes', name: 'Care Mistakes', hexId: '0x82F', min: 0, max: 5 },
  { id: 'currentBackground', name: 'Current Background', kind: 'background', hexId: '0x824' },
  { id: 'winRate', name: 'Win Rate (%)', flag: 1, min: 0, max: 100 },
  { id: 'injured', name: 'Injured', kind: 'boolean', flag: 2 },
  { id: 'connectionWins', name: 'Connection Wins', hexId: '0x84A', min: 0, max: 100 },
  { id: 'questStageBeaten', name: 'Quest Stage Beaten', hexId: '0x84B', min: 0, max: { bound: 'questStages' } },
  { id: 'age', name: 'Age', hexId: '0x828', min: 0, max: 99 },
  { id: 'weight', name: 'Weight', hexId: '0x829', min: 0, max: 99 },
  { id: 'overfeeds', name: 'Overfeeds', hexId: '0x82A', min: 0, max: 10 },
  { id: 'stamina', name: 'Stamina', hexId: '0x82B', min: 0, max: { stat: 'maxStamina' } },
  { id: 'totalBattles', name: 'Total Battles', hexId: '0x82C', min: 0, max: 999 },
  { id: 'stageBattles', name: 'Battles (Current Evo Stage)', hexId: '0x82D', min: 0, max: 15 },
  { id: 'battlesWon', name: 'Total Battles Won', hexId: '0x82E', min: 0, max: 999 },
  { id: 'injuries', name: 'Injuries', hexId: '0x830', min: 0, max: 15 },
  { id: 'sleepDisturbs', name: 'Sleep Disturbs', hexId: '0x831', min: 0, max: 46 },
  { id: 'trainings', name: 'Trainings', hexId: '0x832', min: 0, max: 64 },
  { id: 'proteinOverdoses', name: 'Protein Overdoses', hexId: '0x833', min: 0, max: 7 },
  { id: 'traited', name: 'Traited', kind: 'boolean', hexId: '0x834' },
  { id: 'poopsOnScreen', name: 'Poops on Screen', hexId: '0xCE5', min: 0, max: 8 },
  { id: 'currentHunger', name: 'Current Hunger', hexId: '0xCDF', min: 0, max: 4 },
  { id: 'currentStrength', name: 'Current Strength', hexId: '0xCE1', min: 0, max: 4 },
  { id: 'clockHour', name: 'Clock Hour', hexId: '0xCAF', min: 0, max: 23 },
  { id: 'clockMinute', name: 'Clock Minute', hexId: '0xCAE', min: 0, max: 59 }
];

export const monsterFrameRoles: readonly string[] = [
  'Idle 1', 'Idle 2', 'Happy', 'Angry', 'Train 1', 'Train 2', 'Attack 1', 'Attack 2',
  'Eat 1', 'Eat 2', 'Refuse', 'Sleep 1', 'Sleep 2', 'Sick 1', 'Sick 2'
];
export const eggFrameRoles: readonly string[] = ['Hatching 1', 'Hatching 2', 'Hatched'];
export const backgroundFrameRoles: readonly string[] = ['Day', 'Twilight', 'Night'];

/** Labels of the unlock types, in the order the unlock editors offer them; null stands for no condition. */
export const unlockTypeLabels: readonly { type: UnlockType | null; label: string }[] = [
  { type: null, label: 'None' },
  { type: 'monsterRaised', label: 'Specific Monster raised' },
  { type: 'connectionBattles', label: 'Connection battles won' },
  { type: 'questBeaten', label: 'Quest stage beaten' }
];
