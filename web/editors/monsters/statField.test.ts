import { cleanup, render } from '@testing-library/svelte';
import { afterEach, expect, test } from 'vitest';
import { projectStore } from '../../document';
import type { StatDef } from '../../document';
import StatField from './StatField.svelte';

afterEach(cleanup);

// A catalog read from a file may name a stat like a member every object inherits; a monster that
// does not hold it shows it unset, never the inherited member.
test.each<StatDef['kind']>(['number', 'sprite', 'enum', 'attackId'])('a stat of kind %s named like an inherited member shows unset', (kind) => {
  projectStore.reset(null);
  const monster = projectStore.addMonster('Sprout');
  const def: StatDef = { key: 'constructor', name: 'Odd', kind, min: 0, max: 9, options: [{ value: 0, label: 'Zero' }] };
  const { container } = render(StatField, { monster, def });
  const shown = [...container.querySelectorAll('input, select')].map((field) => (field as HTMLInputElement).value).join('|');
  expect(container.textContent + shown).not.toMatch(/function|native code|NaN/);
});
