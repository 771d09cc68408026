import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ColorField from './ColorField.svelte';
import SearchInput from './SearchInput.svelte';
import SelectField from './SelectField.svelte';
import TextField from './TextField.svelte';

afterEach(cleanup);

describe('form fields', () => {
  it('TextField sanitises what was typed, shows the result and commits each keystroke', async () => {
    const oncommit = vi.fn();
    render(TextField, { label: 'Name', value: '', sanitize: (t: string) => t.replace(/[^a-z]/g, ''), oncommit });
    const input = screen.getByLabelText('Name') as HTMLInputElement;
    expect(input.getAttribute('autocomplete')).toBe('off');
    expect(input.getAttribute('spellcheck')).toBe('false');
    input.value = 'ab1c';
    await fireEvent.input(input);
    expect(input.value).toBe('abc');
    expect(oncommit).toHaveBeenCalledOnce();
  });

  it('SelectField lists the visible options in order and commits a choice', async () => {
    const oncommit = vi.fn();
    const options = [
      { value: 0, label: 'Day' },
      { value: 1, label: 'Secret', hidden: true },
      { value: 2, label: 'Night' }
    ];
    render(SelectField, { label: 'Time', value: 0, options, oncommit });
    const select = screen.getByLabelText('Time') as HTMLSelectElement;
    expect([...select.options].map((o) => o.text)).toEqual(['Day', 'Night']);
    select.value = '1';
    await fireEvent.change(select);
    expect(oncommit).toHaveBeenCalledOnce();
    expect(select.selectedOptions[0].text).toBe('Night');
  });

  it.each([
    ['a hidden option', 1, 'Secret'],
    ['no option, as null', null, '—'],
    ['no option, as a number', 9, '9']
  ])('SelectField shows a value held by %s as itself, not as an offered option', async (_name, value, text) => {
    const oncommit = vi.fn();
    const options = [
      { value: 0, label: 'Day' },
      { value: 1, label: 'Secret', hidden: true },
      { value: 2, label: 'Night' }
    ];
    render(SelectField, { label: 'Time', value, options, oncommit });
    const select = screen.getByLabelText('Time') as HTMLSelectElement;
    expect(select.selectedOptions[0].text).toBe(text);
    expect(select.selectedOptions[0].disabled).toBe(true);
    select.value = '0';
    await fireEvent.change(select);
    expect(oncommit).toHaveBeenCalledOnce();
    expect([...select.options].map((o) => o.text)).toEqual(['Day', 'Night']);
    expect(select.selectedOptions[0].text).toBe('Day');
  });

  it('ColorField is a button named for its action that opens the chooser, which it follows live and reports one pick per committed choice', async () => {
    const onpick = vi.fn();
    const { container } = render(ColorField, { value: '#112233', onpick });
    const swatch = screen.getByRole('button', { name: 'Change color' });
    expect(swatch.title).toBe('Pick color');
    const chooser = container.querySelector('input[type=color]') as HTMLInputElement;
    expect(chooser.tabIndex).toBe(-1);
    const opened = vi.fn();
    chooser.addEventListener('click', opened);
    await fireEvent.click(swatch);
    expect(opened).toHaveBeenCalledOnce();

    chooser.value = '#445566';
    await fireEvent.input(chooser);
    expect(swatch.style.backgroundColor).toBe('rgb(68, 85, 102)');
    chooser.value = '#778899';
    await fireEvent.input(chooser);
    expect(onpick).not.toHaveBeenCalled();
    await fireEvent.change(chooser);
    expect(onpick).toHaveBeenCalledOnce();
  });

  it('SearchInput offers a clear button, out of the Tab order, only while there is text', async () => {
    render(SearchInput, { value: '', label: 'Search eggs' });
    expect(screen.queryByLabelText('Clear search')).toBeNull();
    const input = screen.getByRole('searchbox', { name: 'Search eggs' }) as HTMLInputElement;
    expect(input.placeholder).toBe('Search…');
    input.value = 'egg';
    await fireEvent.input(input);
    const clear = screen.getByLabelText('Clear search');
    expect(clear.tabIndex).toBe(-1);
    await fireEvent.click(clear);
    expect(input.value).toBe('');
    expect(screen.queryByLabelText('Clear search')).toBeNull();
  });
});
