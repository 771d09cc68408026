import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import ContextMenu from './ContextMenu.svelte';
import { menuShift } from './menuPlacement';

const MENU = { width: 150, height: 90 };

beforeAll(() => {
  // jsdom lays nothing out; give the menu the size a browser would.
  Object.defineProperty(HTMLElement.prototype, 'offsetWidth', { configurable: true, get: () => MENU.width });
  Object.defineProperty(HTMLElement.prototype, 'offsetHeight', { configurable: true, get: () => MENU.height });
  Object.assign(window, { innerWidth: 800, innerHeight: 600 });
});

afterEach(cleanup);

describe('context menu placement', () => {
  it.each([
    ['away from the edges', 100, 100, 100, 100],
    ['10 px from the right edge', 790, 100, 800 - 4 - 150, 100],
    ['near the bottom edge', 100, 580, 100, 600 - 4 - 90],
    ['in the bottom-right corner', 799, 599, 646, 506],
    ['at the left edge', 0, 0, 0, 0],
    ['ending exactly 4 px inside', 646, 506, 646, 506]
  ])('%s: (%i, %i) is drawn at (%i, %i)', (_case, x, y, left, top) => {
    render(ContextMenu, { x, y, items: [{ label: 'Copy', action: () => {} }], onclose: () => {} });
    const menu = screen.getByRole('menu');
    expect([menu.style.left, menu.style.top]).toEqual([`${left}px`, `${top}px`]);
  });

  it('never moves a menu right or down', () => {
    expect(menuShift(-20, -20, 150, 90, 800, 600)).toEqual({ dx: 0, dy: 0 });
  });

  it('moves again when the anchor point changes', async () => {
    const { rerender } = render(ContextMenu, {
      x: 10,
      y: 10,
      items: [{ label: 'Copy', action: () => {} }],
      onclose: () => {}
    });
    await rerender({ x: 780, y: 10 });
    expect(screen.getByRole('menu').style.left).toBe('646px');
  });
});

describe('context menu behaviour', () => {
  it('runs a row and then closes; Escape and a press outside close', async () => {
    const order: string[] = [];
    const onclose = vi.fn(() => order.push('close'));
    render(ContextMenu, {
      x: 10,
      y: 10,
      items: [{ label: 'Delete', danger: true, action: () => order.push('delete') }],
      onclose
    });
    await fireEvent.click(screen.getByRole('menuitem', { name: 'Delete' }));
    expect(order).toEqual(['delete', 'close']);

    await fireEvent.pointerDown(screen.getByRole('menuitem'));
    expect(onclose).toHaveBeenCalledTimes(1);
    await fireEvent.pointerDown(document.body);
    await fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onclose).toHaveBeenCalledTimes(3);
  });
});

describe('context menu from the keyboard', () => {
  it('focuses the first row that can act, moves round the rows, and gives the focus back on closing', async () => {
    const origin = document.createElement('button');
    document.body.append(origin);
    origin.focus();
    const props = {
      x: 10,
      y: 10,
      focusFirst: true,
      items: [
        { label: 'Copy', disabled: true, action: () => {} },
        { label: 'Paste', action: () => {} },
        { label: 'Delete', action: () => {} }
      ],
      onclose: () => {}
    };
    const { unmount } = render(ContextMenu, props);
    const focused = () => document.activeElement?.textContent;
    expect(focused()).toBe('Paste');
    const menu = screen.getByRole('menu');
    const seen = ['ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Home'].map((key) => {
      fireEvent.keyDown(menu, { key });
      return focused();
    });
    expect(seen).toEqual(['Delete', 'Paste', 'Delete', 'Delete', 'Paste']);
    unmount();
    expect(document.activeElement).toBe(origin);
    origin.remove();
  });
});
