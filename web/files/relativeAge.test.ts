import { describe, expect, it } from 'vitest';
import { relativeAge } from './relativeAge';

const NOW = Date.parse('2026-05-20T12:00:00.000Z');
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const SEC = 1000;
const MIN = 60 * SEC;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe('relativeAge', () => {
  it.each([
    [0, 'just now'],
    [59 * SEC + 999, 'just now'],
    [-3 * DAY, 'just now'],
    [60 * SEC, '1m ago'],
    [5 * MIN + 30 * SEC, '5m ago'],
    [59 * MIN + 59 * SEC, '59m ago'],
    [HOUR, '1h ago'],
    [23 * HOUR + 59 * MIN, '23h ago'],
    [DAY, '1d ago'],
    [6 * DAY + 23 * HOUR, '6d ago'],
    [7 * DAY, '1w ago'],
    [34 * DAY, '4w ago']
  ])('%i ms ago reads "%s"', (ms, text) => {
    expect(relativeAge(ago(ms), NOW)).toBe(text);
  });

  it('shows the date itself from five weeks on', () => {
    const then = ago(35 * DAY);
    expect(relativeAge(then, NOW)).toBe(
      new Date(then).toLocaleDateString(undefined, { dateStyle: 'short' })
    );
  });

  it('gives nothing for a time it cannot read', () => {
    expect(relativeAge('yesterday', NOW)).toBe('');
  });
});
