import { expect, test } from 'vitest';
import { newImportWarnings } from './plan';
import { noteGroups, summaryHeadline, summaryLines } from './summaryText';

test('the summary counts, lines and note groups', () => {
  const warnings = { ...newImportWarnings(), eggsCreated: 2, monstersCreated: 6, monstersReused: 3 };
  expect(summaryHeadline(warnings)).toBe('Imported 2 eggs, 9 monsters (3 reused).');
  expect(summaryHeadline({ ...newImportWarnings(), eggsCreated: 1, monstersCreated: 1 })).toBe('Imported 1 egg, 1 monster.');
  warnings.monstersRenamed = ['Tovi → Tovi (new 2)'];
  expect(summaryLines(warnings, true)).toEqual(['Renamed on import: Tovi → Tovi (new 2).', 'Sprite memory is now over budget.']);
  expect(noteGroups([{ entity: 'A', detail: '1' }, { entity: 'B', detail: '2' }, { entity: 'A', detail: '3' }])).toEqual([
    { entity: 'A', details: ['1', '3'] },
    { entity: 'B', details: ['2'] }
  ]);
});
