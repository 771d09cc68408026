import { render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import MonsterNameList from './fixtures/MonsterNameList.svelte';
import { ProjectStore } from '../document';

test('a keyed list of records redraws an edited record, a move and the undos', () => {
  const store = new ProjectStore();
  store.addMonster('A');
  store.addMonster('B');
  const { container } = render(MonsterNameList, { store });
  const names = () => [...container.querySelectorAll('li')].map((li) => li.textContent);
  expect(names()).toEqual(['A', 'B']);
  store.setMonsterName(1, 'Renamed');
  flushSync();
  expect(names()).toEqual(['A', 'Renamed']);
  store.moveMonster(1, 'top');
  flushSync();
  expect(names()).toEqual(['Renamed', 'A']);
  store.undo();
  store.undo();
  flushSync();
  expect(names()).toEqual(['A', 'B']);
});
