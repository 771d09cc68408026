// How a monster's stage and attribute read in lists, tiles and headers.

import { attributeBadges, attributeKey, stageKey } from '../../document/catalogs';
import { formatStatValue } from '../../document/readers';
import type { Monster, StatDef } from '../../document/schema';

export function stageText(monster: Monster, statCatalog: readonly StatDef[]): string {
  return formatStatValue(statCatalog, stageKey, monster.stats[stageKey] ?? null);
}

export function attributeText(monster: Monster, statCatalog: readonly StatDef[]): string {
  return formatStatValue(statCatalog, attributeKey, monster.stats[attributeKey] ?? null);
}

/**
 * The two-letter badge of the attribute (null counts as 0); a value without a badge reads "?" in
 * muted text. `name` is what assistive tools say for it, since two letters say little.
 */
export function attributeBadge(monster: Monster, statCatalog: readonly StatDef[]): { label: string; color: string; name: string } {
  const value = monster.stats[attributeKey] ?? 0;
  const badge = attributeBadges[value] ?? { label: '?', color: 'var(--app-muted)' };
  return { ...badge, name: `Attribute: ${formatStatValue(statCatalog, attributeKey, value)}` };
}
