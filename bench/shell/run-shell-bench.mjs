// Shell benchmarks, each against its peer in the same run:
// - start-up: process start to window shown with the page drawn, nimbrel-app against a minimal
//   GTK + WebKitGTK program showing the same page from a custom scheme (goal: at most 1.15 ×);
// - command round trip from the page: invoke of a trivial command against a bare script-message
//   echo (goal: at most 1.2 ×).
// Usage: scripts/build.sh bench && node bench/shell/run-shell-bench.mjs [build folder, default build/bench]
// The start-up figure uses $NIMBREL_BENCH_APP, else build/release/nimbrel-app when it exists, else
// the build folder's.
import { spawnSync } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { appEnv, makeXdg, startApp, startXvfb } = await import('../../e2e/harness.mjs');

const peer = join(build, 'bench_minimal_webview');
const probe = join(build, 'bench_startup_probe');
const dispatchCost = join(build, 'bench_dispatch_cost');
const page = join(repo, 'web', 'build');
const release = join(repo, 'build', 'release', 'nimbrel-app');
const ours = process.env.NIMBREL_BENCH_APP ?? (existsSync(release) ? release : process.env.NIMBREL_APP);
const RUNS = Number(process.env.BENCH_RUNS ?? 15);
const TRIPS = 2000;
const ROUNDS = 9;

const quote = (s) => `'${s.replaceAll("'", "'\\''")}'`;

async function startupFigures() {
  const xvfb = await startXvfb();
  try {
    const xdg = await makeXdg();
    process.on('exit', () => rmSync(xdg.root, { recursive: true, force: true }));
    const env = appEnv(xvfb.display, xdg);
    const r = spawnSync(probe, [String(RUNS), `nimbrel-app=${quote(ours)}`, `minimal=${quote(peer)} ${quote(page)}`], {
      env,
      encoding: 'utf8',
      timeout: 600_000,
    });
    if (r.status !== 0) throw new Error(`startup probe failed: ${r.stderr}`);
    const figures = Object.fromEntries(
      r.stdout
        .trim()
        .split('\n')
        .map((l) => l.split(' '))
        .map(([name, median, mean]) => [name, { median: Number(median), mean: Number(mean) }])
    );
    return figures;
  } finally {
    await xvfb.kill();
  }
}

async function ourRoundTrip(app, name, args) {
  return app.driver.executeAsyncScript(
    `const [name, args, n, done] = arguments;
     (async () => {
       const call = () => window.__NIMBREL__.invoke(name, args).catch(() => {});
       for (let i = 0; i < 200; i++) await call();
       const t0 = performance.now();
       for (let i = 0; i < n; i++) await call();
       done((performance.now() - t0) * 1000 / n);
     })();`,
    name,
    args,
    TRIPS
  );
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Rounds alternate between the two programs, so that both see the same load on the machine.
async function roundTripFigures() {
  const app = await startApp();
  const xvfb = await startXvfb();
  const peerXdg = await makeXdg();
  process.on('exit', () => rmSync(peerXdg.root, { recursive: true, force: true }));
  const peerEnv = appEnv(xvfb.display, peerXdg);
  const figures = { ours: [], framework: [], peer: [] };
  try {
    // A program command if one with a cheap body is there, else a name the dispatcher looks up and
    // refuses (the whole channel still runs, both ways).
    const secret = { secretHex: '0123456789abcdef'.repeat(2) };
    const program = (await app.invoke('author_public_id', secret)).ok ? ['author_public_id', secret] : ['bench_noop', {}];
    figures.program = program[0];
    figures.programArgs = program[1];
    const measures = [
      async () => figures.ours.push(await ourRoundTrip(app, ...program)),
      async () => figures.framework.push(await ourRoundTrip(app, 'plugin:app|version', {})),
      async () => {
        const r = spawnSync(peer, [page, '--echo', String(TRIPS)], { env: peerEnv, encoding: 'utf8', timeout: 120_000 });
        figures.peer.push(Number(r.stdout.trim()));
      },
    ];
    // The order turns with every round, so that none of the three always follows the peer's start.
    for (let round = 0; round < ROUNDS; round++)
      for (let i = 0; i < measures.length; i++) await measures[(round + i) % measures.length]();
  } finally {
    await app.stop();
    await xvfb.kill();
  }
  // The command's own work, in-process and without the channel.
  const body = spawnSync(dispatchCost, [figures.program, JSON.stringify(figures.programArgs)], { encoding: 'utf8' });
  return {
    program: figures.program,
    ours: median(figures.ours),
    framework: median(figures.framework),
    peer: median(figures.peer),
    body: Number(body.stdout.trim()),
  };
}

const s = await startupFigures();
const a = s['nimbrel-app'];
const b = s.minimal;
console.log(`start-up to window shown with the page drawn (median of ${RUNS} runs, mean in brackets):`);
console.log(`  nimbrel-app       ${a.median.toFixed(1)} ms (${a.mean.toFixed(1)})   [${ours}]`);
console.log(`  minimal webview   ${b.median.toFixed(1)} ms (${b.mean.toFixed(1)})`);
console.log(`  ratio ${(a.median / b.median).toFixed(3)} (goal ≤ 1.15)`);

const rt = await roundTripFigures();
console.log(`command round trip from the page (median of ${ROUNDS} rounds, each the mean of ${TRIPS} sequential calls):`);
console.log(`  invoke ${rt.program.padEnd(18)} ${rt.ours.toFixed(1)} µs`);
console.log(`  invoke plugin:app|version  ${rt.framework.toFixed(1)} µs`);
console.log(`  bare script-message echo   ${rt.peer.toFixed(1)} µs`);
console.log(`  ratio ${(rt.ours / rt.peer).toFixed(3)} (goal ≤ 1.2)`);
console.log(`  of which ${rt.program}'s own work (dispatch in-process): ${rt.body.toFixed(1)} µs`);
console.log(`  framework command against the echo: ratio ${(rt.framework / rt.peer).toFixed(3)}`);
