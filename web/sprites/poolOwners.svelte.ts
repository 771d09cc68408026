// The owner of every pool id, worked out once per document change and shared by every grid.

import { projectStore } from '../document';
import { spriteOwnerMap, type FrameOwner } from '../document/spriteOwnership';

class PoolOwners {
  readonly map: ReadonlyMap<number, FrameOwner> = $derived(spriteOwnerMap(projectStore.data));
}

export const poolOwners = new PoolOwners();

const kindTitles = { monster: 'Monster', egg: 'Egg', background: 'Background' } as const;

export function ownerTip(owner: FrameOwner, manage: boolean): string {
  if (owner.enemyBlank) return 'Enemy-only: frame not needed';
  const head = `${owner.name}: ${owner.label}`;
  return manage ? `${head}\nClick to go to ${kindTitles[owner.kind]}` : head;
}

/**
 * What a sprite cell says to assistive tools, which see no picture and no tint: its name, then
 * whether it is empty or damaged, then whose frame it is.
 */
export function spriteCellName(name: string, state: { hasImage: boolean; damaged: boolean; owner?: FrameOwner }): string {
  const parts = [name];
  if (!state.hasImage) parts.push('empty');
  else if (state.damaged) parts.push('damaged');
  if (state.owner) parts.push(ownerTip(state.owner, false));
  return parts.join(', ');
}
