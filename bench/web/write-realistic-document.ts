// Writes the realistic roster's JSON text, as the page sends it to save_project, for the
// benchmarks outside the front end. Run from web/:
//   npx vite-node ../bench/web/write-realistic-document.ts <out.json> [sprite count] [monster count]
import { writeFileSync } from 'node:fs';
import { realisticDocument, spriteList } from './realisticDocument';

const [out, count, monsters] = process.argv.slice(2);
if (!out) throw new Error('usage: write-realistic-document.ts <out.json> [sprite count] [monster count]');
writeFileSync(out, JSON.stringify(realisticDocument(spriteList(Number(count ?? 613)), Number(monsters ?? 1000))));
