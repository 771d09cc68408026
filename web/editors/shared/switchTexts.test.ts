import { expect, test } from 'vitest';
import { enemyOffCollisionBody, timeShiftCollisionBody } from './switchTexts';

const text = (parts: ReturnType<typeof timeShiftCollisionBody>) =>
  parts.map((part) => (typeof part === 'string' ? part : `**${part.strong}**`)).join('');

test.each([
  [1, '**Sky** uses 1 sprite as a static background, but will require 3 when time-shifted (sprites #40–#42). That overlaps 1 sprite field. Clear that Sprite ID and continue?'],
  [2, '**Sky** uses 1 sprite as a static background, but will require 3 when time-shifted (sprites #40–#42). That overlaps 2 sprite fields. Clear their Sprite IDs and continue?']
])('time-shift collision with %i overlaps', (n, expected) => {
  expect(text(timeShiftCollisionBody('Sky', 40, n))).toBe(expected);
});

test.each([
  [1, '**Imp** uses 8 sprites as an enemy, but will require 15 as a normal monster (sprites #613–#627). That overlaps 1 sprite field. Clear that Sprite ID and continue?'],
  [3, '**Imp** uses 8 sprites as an enemy, but will require 15 as a normal monster (sprites #613–#627). That overlaps 3 sprite fields. Clear their Sprite IDs and continue?']
])('enemy-off collision with %i overlaps', (n, expected) => {
  expect(text(enemyOffCollisionBody('Imp', 613, n))).toBe(expected);
});
