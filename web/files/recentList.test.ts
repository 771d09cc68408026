import { describe, expect, it } from 'vitest';
import { parseRecentList, serializeRecentList, withRecent, withoutRecent } from './recentList';

const entry = (n: number) => ({
  path: `/rosters/p${n}.nmbr`,
  name: `P${n}`,
  lastOpened: `2026-01-0${(n % 9) + 1}T00:00:00.000Z`
});

describe('recent list from storage', () => {
  it.each([
    ['absent', null],
    ['not JSON', '{oops'],
    ['a JSON object', '{"path":"/a.nmbr","name":"A"}'],
    ['a JSON text', '"hello"'],
    ['JSON null', 'null']
  ])('%s gives an empty list', (_, stored) => {
    expect(parseRecentList(stored)).toEqual([]);
  });

  it('keeps the first six of ten', () => {
    const ten = Array.from({ length: 10 }, (_, i) => entry(i));
    expect(parseRecentList(JSON.stringify(ten))).toEqual(ten.slice(0, 6));
  });

  it('drops entries it cannot show and fills in a missing name', () => {
    const stored = JSON.stringify([
      null,
      7,
      'a/b.nmbr',
      { name: 'no path' },
      { path: '', name: 'empty path' },
      { path: 42, name: 'number path' },
      { path: '/r/Kept.nmbr', lastOpened: 5 },
      { path: '/r/Named.nmbr', name: 'Named', lastOpened: '2026-01-01T00:00:00.000Z', extra: 1 },
      { path: '/r/Kept.nmbr', name: 'duplicate' }
    ]);
    expect(parseRecentList(stored)).toEqual([
      { path: '/r/Kept.nmbr', name: 'Kept', lastOpened: '' },
      { path: '/r/Named.nmbr', name: 'Named', lastOpened: '2026-01-01T00:00:00.000Z' }
    ]);
  });

  it('takes six valid entries even when bad ones come first', () => {
    const stored = JSON.stringify([{}, {}, ...Array.from({ length: 7 }, (_, i) => entry(i))]);
    expect(parseRecentList(stored).map((e) => e.name)).toEqual(['P0', 'P1', 'P2', 'P3', 'P4', 'P5']);
  });
});

describe('recent list changes', () => {
  const now = new Date('2026-05-20T12:34:56.789Z');

  it('puts an opened project at the front with the time in UTC and milliseconds', () => {
    const items = withRecent([entry(1)], '/rosters/new.nmbr', 'new', now);
    expect(items[0]).toEqual({ path: '/rosters/new.nmbr', name: 'new', lastOpened: '2026-05-20T12:34:56.789Z' });
    expect(items[1]).toEqual(entry(1));
  });

  it('keeps one entry per path, moved to the front with the new name and time', () => {
    const items = withRecent([entry(1), entry(2), entry(3)], entry(3).path, 'Renamed', now);
    expect(items.map((e) => e.name)).toEqual(['Renamed', 'P1', 'P2']);
  });

  it('lets a seventh project push out the oldest', () => {
    let items = [1, 2, 3, 4, 5, 6].map(entry).reverse();
    items = withRecent(items, '/rosters/p7.nmbr', 'P7', now);
    expect(items.map((e) => e.name)).toEqual(['P7', 'P6', 'P5', 'P4', 'P3', 'P2']);
  });

  it('removes every entry of a path', () => {
    expect(withoutRecent([entry(1), entry(2)], entry(1).path)).toEqual([entry(2)]);
  });

  it('stores the keys in the order path, name, lastOpened and reads back the same list', () => {
    const items = [{ lastOpened: 'x', name: 'n', path: '/p.nmbr' }];
    const text = serializeRecentList(items);
    expect(text).toBe('[{"path":"/p.nmbr","name":"n","lastOpened":"x"}]');
    expect(parseRecentList(text)).toEqual(items);
  });
});
