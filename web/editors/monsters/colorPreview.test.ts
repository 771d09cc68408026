import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { afterEach, expect, test } from 'vitest';
import { projectStore } from '../../document';
import MonsterMarker from '../shared/MonsterMarker.svelte';
import MonsterDetail from './MonsterDetail.svelte';

afterEach(cleanup);

const dotColor = (container: HTMLElement) => (container.querySelector('.dot') as HTMLElement).style.background;

test('the chooser colour shows at once beside the monster, and only a pick makes it an undo step', async () => {
  projectStore.reset(null);
  projectStore.addMonster('Sprout');
  projectStore.setMonsterColor(0, '#112233');
  const monster = projectStore.data.monster[0];
  const steps = () => {
    let n = 0;
    while (projectStore.canUndo) {
      projectStore.undo();
      n++;
    }
    for (let i = 0; i < n; i++) projectStore.redo();
    return n;
  };
  const before = steps();
  const marker = render(MonsterMarker, { monster }).container;
  const detail = render(MonsterDetail, { monster, onback: () => {} });
  const swatch = detail.container.querySelector('input[type=color]') as HTMLInputElement;
  swatch.value = '#445566';
  await fireEvent.input(swatch);
  expect(dotColor(marker)).toBe('rgb(68, 85, 102)');
  expect([projectStore.data.monster[0].color, steps()]).toEqual(['#112233', before]);

  // The editor closed without a pick: the document's colour shows again.
  detail.unmount();
  await Promise.resolve();
  expect(dotColor(marker)).toBe('rgb(17, 34, 51)');

  const reopened = render(MonsterDetail, { monster: projectStore.data.monster[0], onback: () => {} });
  const again = reopened.container.querySelector('input[type=color]') as HTMLInputElement;
  for (const color of ['#445566', '#778899']) {
    again.value = color;
    await fireEvent.input(again);
  }
  await fireEvent.change(again);
  expect([projectStore.data.monster[0].color, steps()]).toEqual(['#778899', before + 1]);
});
