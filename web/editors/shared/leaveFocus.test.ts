import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import type { Component } from 'svelte';
import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { observeNoSizes } from './noLayout';
import { projectStore } from '../../document';
import { uiState } from '../../shell/uiState.svelte';
import BackgroundsTab from '../backgrounds/BackgroundsTab.svelte';
import EggsTab from '../eggs/EggsTab.svelte';
import MonstersTab from '../monsters/MonstersTab.svelte';
import QuestTab from '../quest/QuestTab.svelte';

beforeAll(observeNoSizes);

afterEach(cleanup);

/** A roster of two of each record; the second stage holds two battles. */
function seed() {
  projectStore.reset(null);
  for (const name of ['Sprout', 'Leafling']) projectStore.addMonster(name);
  for (const name of ['Moss Egg', 'Ember Egg']) projectStore.addEgg(name);
  for (const name of ['Meadow', 'Cave']) projectStore.addBackground(name);
  projectStore.addQuestStage();
  projectStore.addQuestStage();
  projectStore.addQuestBattle(1);
  projectStore.addQuestBattle(1);
}

const focused = () => document.activeElement as HTMLElement;
const activeRow = () => document.getElementById(focused().getAttribute('aria-activedescendant') ?? '')?.textContent?.replace(/\s+/g, ' ').trim();

describe('the focus after the pressed control leaves', () => {
  test.each<[string, Component, () => void, string, string, string]>([
    ['a monster left', MonstersTab, () => uiState.selectMonster(1), '← Back', 'Monsters', 'Leafling'],
    ['a monster deleted', MonstersTab, () => uiState.selectMonster(0), 'Delete', 'Monsters', 'Leafling'],
    ['an egg left', EggsTab, () => uiState.selectEgg(1), '← Back', 'Eggs', 'Ember Egg'],
    ['a background left', BackgroundsTab, () => uiState.selectBackground(1), '← Back', 'Backgrounds', 'Cave'],
    ['a stage left', QuestTab, () => uiState.selectQuestStage(1), '← Back', 'Quest stages', 'Stage 2'],
    [
      'a battle left',
      QuestTab,
      () => {
        uiState.selectQuestStage(1);
        uiState.selectQuestBattle(1);
      },
      '← Back',
      'Battles',
      'Battle 2'
    ],
    ['a battle added', QuestTab, () => uiState.selectQuestStage(1), '+ Add battle', 'Battles', 'Battle 3']
  ])('%s: the sidebar list takes it, on the row of the record', async (_case, tab, select, button, list, row) => {
    seed();
    select();
    render(tab);
    const pressed = screen.getByRole('button', { name: button });
    pressed.focus();
    await fireEvent.click(pressed);
    await waitFor(() => expect(focused()).toBe(screen.getByRole('listbox', { name: list })));
    expect(activeRow()).toMatch(new RegExp(`^${row}\\b`));
  });

  test('a tile opens its record with the focus on the first field of the detail', async () => {
    seed();
    uiState.clearMonsterSelection();
    uiState.setTab('Monsters');
    render(MonstersTab);
    const tile = screen.getAllByRole('button').find((b) => b.dataset.recordId === '1')!;
    tile.focus();
    await fireEvent.click(tile);
    await waitFor(() => expect(focused()).toBe(screen.getByRole('textbox', { name: 'Name' })));
  });
});
