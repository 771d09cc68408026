// The project store's history steps against one structuredClone, in Node (bench/web/storeHistory.ts
// says what is measured; bench/web/run-store-engines.mjs runs it in the program's web view too).
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts document-store

import { test } from 'vitest';
import { measureStoreHistory, storeHistoryLines } from './storeHistory';

test('history steps of the project store against one structuredClone', () => {
  const figures = measureStoreHistory();
  console.log(`project store history on ${figures.roster}; medians of ${figures.samples} runs`);
  for (const line of storeHistoryLines(figures)) console.log(line);
});
