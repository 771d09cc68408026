export const mainTabs = [
  'Overview',
  'Sprites',
  'Eggs',
  'Monsters',
  'Evolutions',
  'Backgrounds',
  'Quest',
  'Patch'
] as const;

export type MainTab = (typeof mainTabs)[number];
export type BgTimeOfDay = 'day' | 'twilight' | 'night';
export type EvoLinkSelection = number | 'default' | null;
export interface EvoTargetPick {
  sourceId: number;
  mode: 'add' | 'default';
}

/** The tab before (step −1) or after (step +1) the given one, wrapping at both ends. */
export function cycleTab(active: string, step: 1 | -1): MainTab {
  const i = (mainTabs as readonly string[]).indexOf(active);
  const n = mainTabs.length;
  return mainTabs[(i + step + n) % n];
}

/** Navigation state of the editor page. Members named "…FocusId" are one-shot requests. */
export class UiState {
  activeTab = $state<MainTab>('Overview');
  monsterSelectedId = $state<number | null>(null);
  spriteFocusId = $state<number | null>(null);
  monsterScrollFocusId = $state<number | null>(null);
  eggSelectedId = $state<number | null>(null);
  eggScrollFocusId = $state<number | null>(null);
  backgroundSelectedId = $state<number | null>(null);
  backgroundScrollFocusId = $state<number | null>(null);
  bgPreviewTimeOfDay = $state<BgTimeOfDay>('day');
  bgPreviewMonsterId = $state<number | null>(null);
  questStageSelectedId = $state<number | null>(null);
  questBattleSelectedIndex = $state<number | null>(null);
  questStageScrollFocusId = $state<number | null>(null);
  evoEggId = $state<number | 'all' | null>(null);
  evoMonsterId = $state<number | null>(null);
  evoLinkSel = $state<EvoLinkSelection>(null);
  evoConditionSetIndex = $state<number | null>(null);
  evoGraphFocusId = $state<number | null>(null);
  evoGraphFocusNodeId = $state<string | null>(null);
  evoTargetPick = $state<EvoTargetPick | null>(null);
  evoAddPickerSourceId = $state<number | null>(null);
  evoAddPickerNonce = $state(0);

  setTab(tab: MainTab): void {
    this.activeTab = tab;
  }

  selectMonster(id: number | null): void {
    this.monsterSelectedId = id;
    this.activeTab = 'Monsters';
  }

  clearMonsterSelection(): void {
    this.monsterSelectedId = null;
  }

  selectSprite(id: number | null): void {
    this.spriteFocusId = id;
    this.activeTab = 'Sprites';
  }

  selectEgg(id: number | null): void {
    this.eggSelectedId = id;
    this.activeTab = 'Eggs';
  }

  clearEggSelection(): void {
    this.eggSelectedId = null;
  }

  selectBackground(id: number | null): void {
    this.backgroundSelectedId = id;
    this.activeTab = 'Backgrounds';
  }

  clearBackgroundSelection(): void {
    this.backgroundSelectedId = null;
  }

  selectEvoEgg(egg: number | 'all' | null): void {
    this.evoEggId = egg;
    this.clearEvoDrilldown();
    this.evoGraphFocusNodeId = null;
  }

  selectEvoMonster(id: number | null): void {
    this.evoMonsterId = id;
    this.evoLinkSel = null;
    this.evoConditionSetIndex = null;
  }

  toggleEvoMonster(id: number): void {
    if (this.evoMonsterId === id) this.clearEvoDrilldown();
    else this.selectEvoMonster(id);
  }

  selectEvoLink(sel: EvoLinkSelection): void {
    this.evoLinkSel = sel;
    this.evoConditionSetIndex = null;
  }

  toggleEvoLink(sel: EvoLinkSelection): void {
    if (this.evoLinkSel === sel) {
      this.evoLinkSel = null;
      this.evoConditionSetIndex = null;
    } else {
      this.selectEvoLink(sel);
    }
  }

  selectEvoConditionSet(index: number | null): void {
    this.evoConditionSetIndex = index;
  }

  toggleEvoConditionSet(index: number): void {
    this.evoConditionSetIndex = this.evoConditionSetIndex === index ? null : index;
  }

  startEvoTargetPick(sourceId: number, mode: 'add' | 'default'): void {
    this.evoTargetPick = { sourceId, mode };
  }

  cancelEvoTargetPick(): void {
    this.evoTargetPick = null;
  }

  requestAddEvolution(id: number): void {
    this.selectEvoMonster(id);
    this.evoAddPickerSourceId = id;
    this.evoAddPickerNonce += 1;
  }

  clearEvoDrilldown(): void {
    this.evoMonsterId = null;
    this.evoLinkSel = null;
    this.evoConditionSetIndex = null;
  }

  selectQuestStage(id: number | null): void {
    this.questStageSelectedId = id;
    this.questBattleSelectedIndex = null;
  }

  clearQuestStageSelection(): void {
    this.questStageSelectedId = null;
    this.questBattleSelectedIndex = null;
  }

  selectQuestBattle(index: number | null): void {
    this.questBattleSelectedIndex = index;
  }

  clearQuestBattleSelection(): void {
    this.questBattleSelectedIndex = null;
  }

  reset(): void {
    this.activeTab = 'Overview';
    this.monsterSelectedId = null;
    this.spriteFocusId = null;
    this.monsterScrollFocusId = null;
    this.eggSelectedId = null;
    this.eggScrollFocusId = null;
    this.backgroundSelectedId = null;
    this.backgroundScrollFocusId = null;
    this.bgPreviewTimeOfDay = 'day';
    this.bgPreviewMonsterId = null;
    this.questStageSelectedId = null;
    this.questBattleSelectedIndex = null;
    this.questStageScrollFocusId = null;
    this.evoEggId = null;
    this.evoGraphFocusId = null;
    this.evoGraphFocusNodeId = null;
    this.evoTargetPick = null;
    this.evoAddPickerSourceId = null;
    this.evoAddPickerNonce = 0;
    this.clearEvoDrilldown();
  }
}

export const uiState = new UiState();

/**
 * What `read` gives, as it stood when `tab` was last shown (`unseen` until then): a hidden tab keeps
 * what it drew instead of drawing changes nobody can see (a big import would redraw every tab's
 * lists), and catches up in the same update that shows it. Call while a component initialises.
 */
export function whileShown<T>(tab: MainTab, read: () => T, unseen: T): { readonly current: T } {
  let held = unseen;
  const current = $derived.by(() => {
    if (uiState.activeTab !== tab) return held;
    held = read();
    return held;
  });
  return {
    get current() {
      return current;
    }
  };
}
