// The egg import's names for monsters that all share one name, at 4,000 and 16,000 monsters,
// against putting as many distinct names into a set (the least any naming does). Naming that
// follows the list takes about four times as long at four times the monsters, as the set does.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts import-names

import { test } from 'vitest';
import { nameMaxLength } from '../../web/document/limits';
import { NameBook } from '../../web/import/names';
import { median, time } from './timing';

function figures(name: string, count: number) {
  const runs = 5;
  const sample = (work: () => void) => median(Array.from({ length: runs }, () => time(work)));
  return {
    set: sample(() => {
      const names = new Set<string>();
      for (let i = 0; i < count; i++) names.add(`${name} ${i}`);
    }),
    book: sample(() => {
      const book = new NameBook(new Set([name]));
      for (let i = 0; i < count; i++) book.take(name);
    })
  };
}

test('names of one name repeated, at 4,000 and 16,000 monsters, against a set of distinct names', () => {
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  console.log('import names for monsters of one name, medians of 5 runs');
  for (const name of ['Tovi', 'N'.repeat(nameMaxLength)]) {
    // A first round that is not counted, so the first counted one finds the code warm.
    figures(name, 4000);
    const [small, large] = [4000, 16_000].map((count) => figures(name, count));
    console.log(
      `${name.length}-character name: 4,000: set ${ms(small.set)}, names ${ms(small.book)}; 16,000: set ${ms(large.set)}, names ${ms(large.book)}; ` +
        `16,000 / 4,000: set ${(large.set / small.set).toFixed(1)}, names ${(large.book / small.book).toFixed(1)}`
    );
  }
});
