import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import { uiState, whileShown } from './uiState.svelte';

// A hidden tab must not redraw for changes it cannot show, and must show them all once it is shown.
test('a hidden tab keeps what it drew and catches up in the update that shows it', () => {
  uiState.reset();
  let roster = $state(['first']);
  const drawn: string[] = [];
  const cleanup = $effect.root(() => {
    const shown = whileShown('Monsters', () => roster, ['unseen']);
    $effect(() => {
      drawn.push(`${uiState.activeTab}: ${shown.current.join(',')}`);
    });
  });
  const step = (change: () => void) => {
    change();
    flushSync();
  };
  flushSync();
  step(() => (roster = ['first', 'second']));
  step(() => uiState.setTab('Monsters'));
  step(() => (roster = ['first', 'second', 'third']));
  step(() => uiState.setTab('Eggs'));
  step(() => (roster = ['fourth']));
  step(() => uiState.setTab('Monsters'));
  cleanup();
  expect(drawn).toEqual([
    'Overview: unseen',
    'Monsters: first,second',
    'Monsters: first,second,third',
    'Eggs: first,second,third',
    'Monsters: fourth'
  ]);
});
