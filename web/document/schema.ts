// The roster document's records. Every record is plain JSON data; the factories write keys in
// the order declared here, and loaded documents may carry keys this program does not know,
// which serialisation keeps.

/** A public author id: 64 lowercase hexadecimal characters. */
export type PublicAuthorId = string;

export interface Credit {
  text: string;
  authorId: PublicAuthorId | null;
}

export interface ProjectMeta {
  rosterTitle: string;
  version: string;
  authorNames: Record<PublicAuthorId, string>;
  editors: PublicAuthorId[];
  credits: Credit[];
}

export interface ProjectSettings {
  baseSpriteCount: number;
  defaultBackgroundId: number | null;
}

export interface SpritePack {
  /** File offset of the sprite offset table, as text ("0x80000"). */
  base: string;
  /** File offset of the sprite size table, as text ("0x7C000"). */
  sizeTable: string;
  count: number;
}

export interface FirmwareProfile {
  spritePack: SpritePack;
}

export type StatKind = 'sprite' | 'enum' | 'number' | 'attackId';

export interface StatOption {
  value: number;
  label: string;
  hidden?: true;
}

export interface StatDef {
  key: string;
  name?: string;
  kind?: StatKind;
  order?: number;
  min?: number;
  max?: number;
  default?: number | null;
  frames?: number;
  enemyStat?: true;
  options?: StatOption[];
}

export type MonsterStats = Record<string, number | null>;

export type ConditionOp = '=' | '≠' | '≥' | '≤';

export interface Condition {
  variableId: string;
  op: ConditionOp;
  value: number;
}

export interface ConditionSet {
  conditions: Condition[];
  /** Present only on sets made by paste or egg import. */
  name?: string;
}

export interface EvoLink {
  targetId: number;
  conditionSets: ConditionSet[];
  authors: PublicAuthorId[];
}

export interface Monster {
  id: number;
  name: string;
  color: string;
  enemyOnly: boolean;
  stats: MonsterStats;
  evoLinks: EvoLink[];
  defaultEvolutionId: number | null;
  authors: PublicAuthorId[];
}

export type UnlockCondition =
  | null
  | { type: 'monsterRaised'; value: number | null }
  | { type: 'connectionBattles'; value: number }
  | { type: 'questBeaten'; value: number };

export type UnlockType = NonNullable<UnlockCondition>['type'];

export interface Egg {
  id: number;
  name: string;
  baseSpriteId: number | null;
  hatchMonsterId: number | null;
  unlockCondition: UnlockCondition;
  authors: PublicAuthorId[];
}

export type BackgroundMode = 'static' | 'timeShifted';

export interface Background {
  id: number;
  name: string;
  mode: BackgroundMode;
  spriteId: number | null;
  unlockCondition: UnlockCondition;
}

export type TimeOfDay = 'day' | 'twilight' | 'night';

export interface QuestBattle {
  monsterId: number | null;
  power: number;
}

export interface QuestStage {
  id: number;
  backgroundId: number | null;
  timeOfDay: TimeOfDay | null;
  battles: QuestBattle[];
}

export type ConditionVariableKind = 'number' | 'background' | 'boolean';

/** An upper bound that depends on the document: the length of one of its lists, or a stat of the owning monster. */
export type ConditionMax = number | { bound: 'questStages' } | { stat: string };

export interface ConditionVariable {
  id: string;
  name: string;
  kind: ConditionVariableKind;
  min: number;
  max: ConditionMax;
  hexId?: number;
  flag?: number;
}

/** One sprite of the working folder, as the back end reports it. */
export interface SpriteInfo {
  id: number;
  width: number;
  height: number;
}

export interface ProjectDocument {
  meta: ProjectMeta;
  settings: ProjectSettings;
  firmwareProfile: FirmwareProfile;
  statCatalog: StatDef[];
  /** The key is singular in stored documents. */
  monster: Monster[];
  eggs: Egg[];
  sprites: SpriteInfo[];
  backgrounds: Background[];
  questStages: QuestStage[];
  mods: unknown[];
  conditionVariables: ConditionVariable[];
}

/** Where a move takes a record in its list. */
export type MoveDirection = 'up' | 'down' | 'top' | 'bottom';
