// The document gate on a roster at one and at four times the size, against reading the same text
// with JSON.parse. The roster holds many sprite-kind stat definitions beside its monsters, the
// shape whose check once grew with definitions times monsters: a gate whose work follows the
// document takes about four times as long at four times the size, as JSON.parse does.
//
// Run from web/:  npx vitest run --config ../bench/web/vitest.config.mts document-gate

import { test } from 'vitest';
import { admitDocument, admitImportSource } from '../../web/document/admit';
import { createMonster, createProject } from '../../web/document/factories';
import { median, time } from './timing';

function roster(scale: number): string {
  const doc = createProject();
  for (let id = 0; id < 500 * scale; id++) {
    const monster = createMonster(id, `Monster ${id}`, '#336699', doc.statCatalog);
    monster.stats.spriteId = (id * 15) % 600;
    monster.evoLinks = [{ targetId: (id + 1) % (500 * scale), conditionSets: [{ conditions: [{ variableId: 'age', op: '≥', value: 3 }] }], authors: [] }];
    doc.monster.push(monster);
  }
  for (let i = 0; i < 2000 * scale; i++) doc.statCatalog.push({ key: `frame${i}`, kind: 'sprite' });
  return JSON.stringify(doc);
}

function figures(text: string) {
  const runs = 7;
  const sample = (work: () => void) => median(Array.from({ length: runs }, () => time(work)));
  return {
    kb: Math.round(text.length / 1024),
    parse: sample(() => JSON.parse(text)),
    open: sample(() => admitDocument(JSON.parse(text))),
    source: sample(() => admitImportSource(JSON.parse(text)))
  };
}

test('the document gate at one and four times the size, against JSON.parse', () => {
  const texts = [1, 4].map(roster);
  // A first round of both sizes that is not counted, so the first counted one finds the code warm.
  texts.forEach(figures);
  const [one, four] = texts.map(figures);
  const ms = (value: number) => `${value.toFixed(1)} ms`;
  console.log('document gate (parse included), medians of 7 runs');
  for (const [label, row] of [['1x', one], ['4x', four]] as const) {
    console.log(`${label} ${row.kb} KB: JSON.parse ${ms(row.parse)}; open ${ms(row.open)}; import source ${ms(row.source)}`);
  }
  const ratio = (key: 'parse' | 'open' | 'source') => (four[key] / one[key]).toFixed(1);
  console.log(`4x / 1x: JSON.parse ${ratio('parse')}; open ${ratio('open')}; import source ${ratio('source')}`);
});
