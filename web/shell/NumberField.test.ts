import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import NumberField from './NumberField.svelte';

afterEach(cleanup);

function setup(props: Record<string, unknown>) {
  const oncommit = vi.fn();
  const onchange = vi.fn();
  render(NumberField, { label: 'Level', oncommit, onchange, ...props });
  const input = screen.getByLabelText('Level') as HTMLInputElement;
  const type = async (text: string) => {
    input.value = text;
    await fireEvent.input(input);
  };
  return { input, type, oncommit, onchange };
}

describe('NumberField', () => {
  it('lets a value below the minimum be typed on the way and settles it when left', async () => {
    const { input, type, onchange, oncommit } = setup({ value: 5, min: 3, max: 12 });
    input.focus();
    await type('1');
    expect(input.value).toBe('1');
    await type('10');
    expect(input.value).toBe('10');
    input.blur();
    expect(input.value).toBe('10');
    expect(onchange).toHaveBeenCalledWith(5);
    expect(oncommit).toHaveBeenCalledTimes(2);

    input.focus();
    await type('1');
    input.blur();
    expect(input.value).toBe('3');
    expect(onchange).toHaveBeenLastCalledWith(10);
  });

  it('snaps above the maximum at once', async () => {
    const { input, type } = setup({ value: 0 });
    await type('70000');
    expect(input.value).toBe('65535');
  });

  it.each([
    [false, '0'],
    [true, '']
  ])('cleared and left with nullable %s shows %j', async (nullable, shown) => {
    const { input, type } = setup({ value: 7, nullable });
    input.focus();
    await type('');
    input.blur();
    expect(input.value).toBe(shown);
  });

  it('reports no change when left unchanged or brought back to the same value', async () => {
    const { input, type, onchange } = setup({ value: 4 });
    input.focus();
    input.blur();
    input.focus();
    await type('9');
    await type('4');
    input.blur();
    expect(onchange).not.toHaveBeenCalled();
  });
});
