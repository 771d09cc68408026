// The project store's history steps against their floor (bench/web/storeHistory.ts) in both
// engines from one run: in Node (V8), and in the program's own web view (JavaScriptCore) in the
// real window, driven like the end-to-end tests. One bundle of the measurement, built with the
// front end's Svelte compiler as the browser gets it, runs in both, so the engines run the same code.
// Usage: scripts/build.sh test nimbrel-app && node bench/web/run-store-engines.mjs [build folder, default build/test]
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const web = join(repo, 'web');
process.env.NIMBREL_APP ??= join(resolve(repo, process.argv[2] ?? 'build/test'), 'nimbrel-app');
const { startApp } = await import('../../e2e/harness.mjs');

const SAMPLES = Number(process.env.BENCH_SAMPLES ?? 41);
const RUN_TIMEOUT = 30 * 60_000;

/** The front end's own packages, which live in web/node_modules, not beside this file. */
const fromWeb = (name) => import(pathToFileURL(createRequire(join(web, 'package.json')).resolve(name)).href);

/** The measurement as one script that leaves `storeHistory` in its scope. */
async function bundle() {
  const { build } = await fromWeb('vite');
  const { svelte } = await fromWeb('@sveltejs/vite-plugin-svelte');
  const [output] = await build({
    configFile: false,
    root: web,
    logLevel: 'warn',
    mode: 'production',
    plugins: [svelte({ configFile: false })],
    build: {
      write: false,
      lib: { entry: join(repo, 'bench/web/storeHistory.ts'), formats: ['iife'], name: 'storeHistory' }
    }
  });
  return output.output[0].code;
}

async function inWebView(code) {
  const app = await startApp();
  try {
    await app.driver.manage().setTimeouts({ script: RUN_TIMEOUT });
    // The measurement starts once the injected script has returned, so the driver is not held
    // inside its evaluation.
    return await app.driver.executeAsyncScript(
      `${code}
       const done = arguments[arguments.length - 1];
       setTimeout(() => {
         try {
           done({ figures: storeHistory.measureStoreHistory(${SAMPLES}) });
         } catch (error) {
           done({ error: String(error && error.stack || error) });
         }
       });`
    );
  } finally {
    await app.stop();
  }
}

/** The web view's engine is Debian's JavaScriptCore; the page's user agent does not tell its version. */
const webKitVersion = () =>
  spawnSync('dpkg-query', ['-W', '-f', '${Version}', 'libjavascriptcoregtk-4.1-0'], { encoding: 'utf8' }).stdout || 'version unknown';

const code = await bundle();
const { measureStoreHistory, storeHistoryLines } = new Function(`${code}\nreturn storeHistory;`)();
const node = measureStoreHistory(SAMPLES);
const view = await inWebView(code);
if (view.error) throw new Error(`the measurement failed in the web view: ${view.error}`);

const clock = (figures) => (figures.clockStep >= 0.01 ? `; its clock counts steps of ${figures.clockStep} ms` : '');
console.log(`project store history on ${node.roster}; medians of ${SAMPLES} runs; goal: at most 1.5 × floor`);
console.log(`\nNode ${process.version} (V8)${clock(node)}`);
for (const line of storeHistoryLines(node)) console.log(line);
console.log(`\nthe program's web view (JavaScriptCore ${webKitVersion()})${clock(view.figures)}`);
for (const line of storeHistoryLines(view.figures)) console.log(line);
console.log('\nweb view against Node, the same code');
const pairs = [['floor', view.figures.floor, node.floor]];
view.figures.operations.forEach(({ name, ms }, i) => pairs.push([name, ms, node.operations[i].ms]));
for (const [name, viewMs, nodeMs] of pairs) console.log(`${name.padEnd(44)} ${(viewMs / nodeMs).toFixed(2).padStart(8)} ×`);
