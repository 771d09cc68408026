import { expect, test } from 'vitest';
import { builtInStatCatalog } from '../../document/catalogs';
import { createMonster } from '../../document/factories';
import type { UnlockCondition } from '../../document/schema';
import { unlockText } from './unlockText';

const monsters = [createMonster(0, 'Sprout', '#fff', builtInStatCatalog), createMonster(1, '', '#fff', builtInStatCatalog)];

test.each<[UnlockCondition, string | null]>([
  [null, null],
  [{ type: 'monsterRaised', value: null }, 'Unlocked by raising a Monster (unset)'],
  [{ type: 'monsterRaised', value: 0 }, 'Unlocked by raising Sprout'],
  [{ type: 'monsterRaised', value: 1 }, 'Unlocked by raising Untitled'],
  [{ type: 'monsterRaised', value: 7 }, 'Unlocked by raising Untitled'],
  [{ type: 'connectionBattles', value: 1 }, 'Unlocked by winning 1 connection battle'],
  [{ type: 'connectionBattles', value: 2 }, 'Unlocked by winning 2 connection battles'],
  [{ type: 'connectionBattles', value: null as unknown as number }, 'Unlocked by winning 0 connection battles'],
  [{ type: 'questBeaten', value: 3 }, 'Unlocked by beating quest stage 3'],
  [{ type: 'questBeaten', value: null as unknown as number }, 'Unlocked by beating quest stage 0']
])('%j reads %j', (condition, text) => {
  expect(unlockText(condition, monsters)).toBe(text);
});
