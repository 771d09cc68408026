// The one-line description of an egg's or a background's unlock condition.

import { recordName } from '../../document/spriteOwnership';
import type { Monster, UnlockCondition } from '../../document/schema';

/** Null when there is no condition. A raised monster that no longer exists reads "Untitled". */
export function unlockText(condition: UnlockCondition, monsters: readonly Monster[]): string | null {
  if (condition === null) return null;
  switch (condition.type) {
    case 'monsterRaised': {
      if (condition.value === null) return 'Unlocked by raising a Monster (unset)';
      const monster = monsters.find((m) => m.id === condition.value);
      return `Unlocked by raising ${recordName(monster?.name ?? '')}`;
    }
    case 'connectionBattles': {
      const n = condition.value ?? 0;
      return `Unlocked by winning ${n} connection ${n === 1 ? 'battle' : 'battles'}`;
    }
    case 'questBeaten':
      return `Unlocked by beating quest stage ${condition.value ?? 0}`;
  }
}
