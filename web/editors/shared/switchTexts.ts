// The questions of the switches that make a record's sprite run longer.

import type { DialogBodyPart } from '../../shell/dialogs.svelte';

function overlapTail(n: number): string {
  return n === 1
    ? `That overlaps ${n} sprite field. Clear that Sprite ID and continue?`
    : `That overlaps ${n} sprite fields. Clear their Sprite IDs and continue?`;
}

export function timeShiftCollisionBody(name: string, start: number, overlaps: number): DialogBodyPart[] {
  return [
    { strong: name },
    ` uses 1 sprite as a static background, but will require 3 when time-shifted (sprites #${start}–#${start + 2}). ${overlapTail(overlaps)}`
  ];
}

export function enemyOffCollisionBody(name: string, start: number, overlaps: number): DialogBodyPart[] {
  return [
    { strong: name },
    ` uses 8 sprites as an enemy, but will require 15 as a normal monster (sprites #${start}–#${start + 14}). ${overlapTail(overlaps)}`
  ];
}

export function makeEnemyOnlyBody(name: string): DialogBodyPart[] {
  return [
    { strong: name },
    ' has evolution links. Making it enemy-only removes it from all evolution trees. Evolutions to, from, and any egg hatch references will be deleted.'
  ];
}

export function clearUnusedFramesBody(name: string): DialogBodyPart[] {
  return [
    'Optionally, clear the frames ',
    { strong: name },
    " doesn't use as an enemy? Everything except Idle 2, Attack 1, and Attack 2 will be cleared to free sprite memory. This cannot be undone."
  ];
}
