import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { projectStore } from '../../document';
import type { StatDef } from '../../document';
import { stubResizeObserver } from '../../shell/fixtures/resizeObserver';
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

// A catalog of its own may bound a stat otherwise than the built-in one: the field and the attack
// picker offer only what the catalog takes, so the next open keeps what the user chose.
describe('a stat field keeps to the bounds of the document\'s own catalog', () => {
  test.each<[string, StatDef, string, string]>([
    ['a number stat bounded only above, by -3', { key: 'chill', name: 'Chill', kind: 'number', max: -3 }, '-3', '-3'],
    ['a number stat from 70,000 up', { key: 'far', name: 'Far', kind: 'number', min: 70000 }, '70000', '70000']
  ])('%s', (_, def, min, max) => {
    projectStore.reset(null);
    const monster = projectStore.addMonster('Sprout');
    render(StatField, { monster, def });
    const field = screen.getByLabelText(def.name!) as HTMLInputElement;
    expect([field.min, field.max]).toEqual([min, max]);
  });

  // The picker's grid measures with a ResizeObserver.
  beforeAll(stubResizeObserver);

  test.each([
    ['Home', 'Select attack 10'],
    ['End', 'Select attack 50']
  ])('the attack picker of attacks 10 to 50 reaches no further than them with %s', async (key, label) => {
    projectStore.reset(null);
    const monster = projectStore.addMonster('Sprout');
    render(StatField, { monster, def: { key: 'attackId', name: 'Attack ID', kind: 'attackId', min: 10, max: 50 } });
    await fireEvent.click(screen.getByRole('button', { name: 'Pick attack for Attack ID' }));
    const first = await screen.findByRole('button', { name: /^Attack 10\b/ });
    await fireEvent.keyDown(first, { key: key === 'Home' ? 'End' : 'Home' });
    await fireEvent.keyDown(document.activeElement ?? first, { key });
    expect(await screen.findByRole('button', { name: label })).toBeTruthy();
  });
});
