// Limits of the document and the sizes of sprite runs, shared by the store and every editor.

export const productName = 'Nimbrel App';

export const eggCap = 16;
export const backgroundCap = 16;
export const questStageCap = 50;
export const battleCap = 10;
/** Monster ids are 16-bit, like sprite ids: 0 to 65535. */
export const monsterCap = 65536;
/** Input limit of monster, egg and background names; loaded data is not cut. */
export const nameMaxLength = 32;
export const creditMaxLength = 64;

export const enemyStage = 7;
/** Attacks are numbered 0 to 116; attack n is drawn by sprite n + 1. */
export const lastAttackId = 116;
/** The bounds of a battle's power where the catalog's power stat gives none. */
export const powerFieldMin = 0;
export const powerFieldMax = 250;
export const connectionBattlesMin = 1;
export const connectionBattlesMax = 100;
export const maxBaseSpriteCount = 65536;
/** The pool ceiling: the highest sprite id a project file holds. */
export const lastSpriteIdCeiling = 65535;

export const monsterRunSize = 15;
export const enemyRunSize = 8;
export const eggRunSize = 3;
export const timeShiftedRunSize = 3;
/** The only offsets of an enemy-only run that hold frames; the rest are blanks. */
export const enemyFrameOffsets = [1, 6, 7] as const;

export const spriteMemoryFirstWord = 0x240000;
export const spriteMemoryLastWord = 0x5fe7ff;
export const spriteMemoryWords = spriteMemoryLastWord - spriteMemoryFirstWord + 1;
/** Words counted for a pool id without a sprite: what a 1 × 1 sprite takes. */
export const emptySpriteWords = 3;
export const spriteDisplaySize = 96;

/** Undo and redo stacks each keep this many steps. */
export const historyLimit = 100;
/** Commits with the same key closer together than this form one step. */
export const coalesceWindowMs = 600;
