// A monster's colour while the system chooser is open: it shows at once wherever the monster is
// marked (lists, gallery), while the document takes it only when a colour is picked, so that one
// pick is one undo step however long the chooser stayed open.

import { monsterColor } from '../../document/readers';
import type { Monster } from '../../document/schema';

class ColorPreview {
  monsterId = $state<number | null>(null);
  color = $state('');

  show(monsterId: number, color: string): void {
    this.monsterId = monsterId;
    this.color = color;
  }

  clear(): void {
    this.monsterId = null;
  }

  /** The colour to show for the monster: the chooser's while it previews this monster. */
  of(monster: Monster): string {
    return this.monsterId === monster.id && !monster.enemyOnly ? this.color : monsterColor(monster);
  }

  /** The previewed colour of this monster, or null. */
  pending(monsterId: number): string | null {
    return this.monsterId === monsterId ? this.color : null;
  }
}

export const colorPreview = new ColorPreview();
