import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { projectStore } from '../document';
import type { SpriteInfo } from '../document/schema';
import FrameStrip from './FrameStrip.svelte';
import { gridGeometry, visibleRows } from './gridLayout';
import SpriteImage from './SpriteImage.svelte';

beforeAll(() => {
  window.__NIMBREL__ = { invoke: async () => null, convertFileSrc: (path) => `asset://localhost${path}` };
});

beforeEach(() => {
  projectStore.reset(null);
  projectStore.resetSpriteSession('/cache/ws');
});

afterEach(cleanup);

describe('SpriteImage', () => {
  test.each([
    ['a placeholder is enlarged twice', { id: 0, width: 1, height: 1 }, 2, 2],
    ['a 96 × 64 sprite is drawn as it is', { id: 0, width: 96, height: 64 }, 96, 64],
    ['a 200 × 100 sprite is fitted', { id: 0, width: 200, height: 100 }, 96, 48],
    ['a 16 × 16 sprite takes a third', { id: 0, width: 16, height: 16 }, 32, 32]
  ])('%s', (_name, sprite: SpriteInfo, width, height) => {
    projectStore.setSprites([sprite]);
    const { container } = render(SpriteImage, { id: 0 });
    const img = container.querySelector('img')!;
    expect([Number(img.getAttribute('width')), Number(img.getAttribute('height'))]).toEqual([width, height]);
    expect(img.getAttribute('src')).toBe(`asset://localhost/cache/ws/0.png?rev=${projectStore.spriteRev}`);
  });

  test('a file that does not load as an image shows as damaged until the sprite is replaced', async () => {
    projectStore.setSprites([{ id: 0, width: 48, height: 48 }]);
    const { container } = render(SpriteImage, { id: 0 });
    await fireEvent.error(container.querySelector('img')!);
    expect(screen.getByLabelText('Damaged sprite')).toBeTruthy();
    projectStore.setSprites([{ id: 0, width: 48, height: 48 }]);
    await tick();
    expect(screen.queryByLabelText('Damaged sprite')).toBeNull();
    expect(container.querySelector('img')).not.toBeNull();
  });

  test('an id outside the pool draws only the box', () => {
    const { container } = render(SpriteImage, { id: 4, size: 48 });
    expect(container.querySelector('img')).toBeNull();
    expect((container.firstElementChild as HTMLElement).style.width).toBe('48px');
  });
});

describe('FrameStrip', () => {
  const boxes = () => screen.getAllByRole('listitem').map((item) => item.textContent?.replace(/\s+/g, ' ').trim());

  test('an enemy-only run shows its three frames', () => {
    render(FrameStrip, { spriteId: 300, enemyOnly: true });
    expect(boxes()).toEqual(['#301 Idle 2', '#306 Attack 1', '#307 Attack 2']);
  });

  test('every role of the run, or the hint without a sprite', () => {
    render(FrameStrip, { spriteId: 10, roles: ['Day', 'Twilight', 'Night'] });
    expect(boxes()).toEqual(['#10 Day', '#11 Twilight', '#12 Night']);
    cleanup();
    render(FrameStrip, { spriteId: null });
    expect(screen.getByText('No sprite assigned. Set a Sprite ID to preview frames.')).toBeTruthy();
  });
});

describe('grid layout', () => {
  test('only the rows in view are drawn, however large the pool', () => {
    for (const count of [613, 65536]) {
      const geometry = gridGeometry(count, 1000, 48, true);
      const { first, end } = visibleRows(geometry, geometry.totalHeight / 2, 600);
      expect(end - first).toBeLessThanOrEqual(Math.ceil(600 / (geometry.cellHeight + 4)) + 5);
      expect(geometry.rows * geometry.columns).toBeGreaterThanOrEqual(count);
    }
  });

  test('the last row is reachable and ends the drawn range', () => {
    const geometry = gridGeometry(65536, 1000, 48, true);
    const { end } = visibleRows(geometry, geometry.totalHeight - 600, 600);
    expect(end).toBe(geometry.rows);
  });
});
