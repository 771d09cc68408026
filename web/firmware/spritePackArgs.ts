import { maxBaseSpriteCount, parseNumberText, type SpritePack } from '../document';

export interface SpritePackArgs {
  base: number;
  sizeTable: number;
  count: number;
}

const U32_MAX = 0xffffffff;

const isWholeIn = (n: unknown, min: number, max: number): n is number =>
  typeof n === 'number' && Number.isInteger(n) && n >= min && n <= max;

/**
 * The firmware import's arguments from the project's firmware profile, or the sentence that says
 * which one cannot be sent: the command channel would refuse a value outside its 32-bit field with
 * a technical message, and a count beyond the sprite-id range would fill ids no project can hold.
 */
export function spritePackArgs(pack: SpritePack): SpritePackArgs | { error: string } {
  const base = parseNumberText(pack.base);
  const sizeTable = parseNumberText(pack.sizeTable);
  const count: unknown = pack.count;
  if (!isWholeIn(base, 0, U32_MAX))
    return { error: `The firmware profile's sprite offset table position is not a whole number from 0 to ${U32_MAX}.` };
  if (!isWholeIn(sizeTable, 0, U32_MAX))
    return { error: `The firmware profile's sprite size table position is not a whole number from 0 to ${U32_MAX}.` };
  if (!isWholeIn(count, 1, maxBaseSpriteCount))
    return { error: `The firmware profile's sprite count is not a whole number from 1 to ${maxBaseSpriteCount}.` };
  return { base, sizeTable, count };
}
