import { describe, expect, it } from 'vitest';
import { UiState, cycleTab } from './uiState.svelte';

describe('tab cycling', () => {
  it.each([
    ['Patch', 1, 'Overview'],
    ['Overview', -1, 'Patch'],
    ['Eggs', 1, 'Monsters'],
    ['Eggs', -1, 'Sprites'],
    ['nowhere', 1, 'Overview'],
    ['nowhere', -1, 'Quest']
  ] as const)('from %s by %i gives %s', (from, step, to) => {
    expect(cycleTab(from, step)).toBe(to);
  });
});

describe('navigation state', () => {
  it('switches the tab only for the selections that show a record elsewhere', () => {
    const ui = new UiState();
    ui.setTab('Quest');
    ui.selectQuestStage(4);
    expect(ui.activeTab).toBe('Quest');
    ui.selectEgg(2);
    expect(ui.activeTab).toBe('Eggs');
    ui.selectSprite(9);
    expect([ui.activeTab, ui.spriteFocusId]).toEqual(['Sprites', 9]);
  });

  it('toggles the evolution drill-down level by level', () => {
    const ui = new UiState();
    ui.selectEvoMonster(3);
    ui.selectEvoLink(1);
    ui.selectEvoConditionSet(0);
    ui.toggleEvoLink(1);
    expect([ui.evoMonsterId, ui.evoLinkSel, ui.evoConditionSetIndex]).toEqual([3, null, null]);
    ui.requestAddEvolution(3);
    ui.requestAddEvolution(3);
    expect([ui.evoAddPickerSourceId, ui.evoAddPickerNonce]).toEqual([3, 2]);
    ui.toggleEvoMonster(3);
    expect(ui.evoMonsterId).toBeNull();
  });

  it('reset returns every member to its start value', () => {
    const fresh = new UiState();
    const ui = new UiState();
    ui.selectMonster(1);
    ui.selectBackground(2);
    ui.bgPreviewTimeOfDay = 'night';
    ui.selectEvoEgg('all');
    ui.toggleEvoMonster(5);
    ui.startEvoTargetPick(5, 'add');
    ui.requestAddEvolution(5);
    ui.selectQuestStage(1);
    ui.selectQuestBattle(2);
    ui.reset();
    const members = Object.getOwnPropertyNames(UiState.prototype).filter(
      (name) => Object.getOwnPropertyDescriptor(UiState.prototype, name)?.get
    );
    expect(members.length).toBeGreaterThan(20);
    for (const name of members) {
      expect((ui as unknown as Record<string, unknown>)[name], name).toEqual(
        (fresh as unknown as Record<string, unknown>)[name]
      );
    }
  });
});
