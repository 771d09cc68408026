// The texts of the import summary.

import type { ImportNote, ImportWarnings } from '../document';

const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

export function summaryHeadline(warnings: ImportWarnings): string {
  const monsters = warnings.monstersCreated + warnings.monstersReused;
  const reused = warnings.monstersReused > 0 ? ` (${warnings.monstersReused} reused)` : '';
  return `Imported ${counted(warnings.eggsCreated, 'egg')}, ${counted(monsters, 'monster')}${reused}.`;
}

export function summaryLines(warnings: ImportWarnings, overBudget: boolean): string[] {
  const lines: string[] = [];
  if (warnings.droppedStatKeys.length > 0) lines.push(`Stats not in this project were skipped: ${warnings.droppedStatKeys.join(', ')}.`);
  if (warnings.defaultedStatKeys.length > 0) {
    lines.push(`Stats new to this project were left at their default: ${warnings.defaultedStatKeys.join(', ')}.`);
  }
  const renames = [...warnings.monstersRenamed, ...warnings.eggsRenamed];
  if (renames.length > 0) lines.push(`Renamed on import: ${renames.join(', ')}.`);
  if (overBudget) lines.push('Sprite memory is now over budget.');
  return lines;
}

export function noteGroups(notes: readonly ImportNote[]): { entity: string; details: string[] }[] {
  const groups: { entity: string; details: string[] }[] = [];
  for (const note of notes) {
    const group = groups.find((entry) => entry.entity === note.entity);
    if (group) group.details.push(note.detail);
    else groups.push({ entity: note.entity, details: [note.detail] });
  }
  return groups;
}
