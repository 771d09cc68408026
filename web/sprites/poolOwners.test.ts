import { expect, test } from 'vitest';
import { spriteCellName } from './poolOwners.svelte';

const owner = { kind: 'monster' as const, entityId: 2, fieldKey: 'sprite', start: 11, length: 5, name: 'Sprout', label: 'Idle 2', color: '#336699' };

test.each([
  ['a free sprite says its id', { hasImage: true, damaged: false }, 'Sprite #12'],
  ['an empty slot says so', { hasImage: false, damaged: false }, 'Sprite #12, empty'],
  ['a damaged file says so', { hasImage: true, damaged: true }, 'Sprite #12, damaged'],
  ['an owned frame names its owner and frame', { hasImage: true, damaged: false, owner }, 'Sprite #12, Sprout: Idle 2'],
  ['an empty slot a record claims says both', { hasImage: false, damaged: false, owner }, 'Sprite #12, empty, Sprout: Idle 2'],
  ['an enemy-only gap says it needs no frame', { hasImage: false, damaged: false, owner: { ...owner, enemyBlank: true as const } }, 'Sprite #12, empty, Enemy-only: frame not needed']
])('%s', (_name, state, expected) => {
  expect(spriteCellName('Sprite #12', state)).toBe(expected);
});
