import { describe, expect, test } from 'vitest';
import type { Background, TimeOfDay } from '../../document/schema';
import { backgroundFrame, battleCountText, offersTimeOfDay, timeOfDayFor } from './questRules';

const shifted: Background = { id: 0, name: 'Sky', mode: 'timeShifted', spriteId: 40, unlockCondition: null };
const still: Background = { id: 1, name: 'Cave', mode: 'static', spriteId: 50, unlockCondition: null };
const blank: Background = { id: 2, name: '', mode: 'timeShifted', spriteId: null, unlockCondition: null };

describe('time of day of a stage', () => {
  test.each<[string, Background | undefined, TimeOfDay | null, TimeOfDay | null]>([
    ['a time-shifted background starts at day', shifted, null, 'day'],
    ['a time-shifted background keeps a set time', shifted, 'twilight', 'twilight'],
    ['a static background clears it', still, 'night', null],
    ['the engine default clears it', undefined, 'night', null]
  ])('%s', (_name, background, current, expected) => {
    expect(timeOfDayFor(background, current)).toBe(expected);
  });

  test.each<[string, Background | undefined, TimeOfDay | null, number | null]>([
    ['day, and no time reads as day', shifted, null, 40],
    ['twilight', shifted, 'twilight', 41],
    ['night', shifted, 'night', 42],
    ['a static background ignores the stored time', still, 'night', 50],
    ['no sprite', blank, 'night', null],
    ['a background that no longer exists', undefined, 'day', null]
  ])('frame: %s', (_name, background, time, frame) => {
    expect(backgroundFrame(background, time)).toBe(frame);
  });

  test('the time select shows only while the stage background is time-shifted', () => {
    const stage = { id: 0, backgroundId: 1, timeOfDay: 'night' as const, battles: [] };
    expect(offersTimeOfDay(stage, [shifted, still])).toBe(false);
    expect(offersTimeOfDay({ ...stage, backgroundId: 0 }, [shifted, still])).toBe(true);
    expect(offersTimeOfDay({ ...stage, backgroundId: null }, [shifted, still])).toBe(false);
  });
});

test.each([
  [0, '0 battles'],
  [1, '1 battle'],
  [2, '2 battles']
])('%i battles read %j', (count, text) => {
  expect(battleCountText(count)).toBe(text);
});
