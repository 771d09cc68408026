// The peak memory of both processes while the page reads a project's document through the real
// channel: a crafted file whose document holds 240 MiB of two-byte text (a name of "é"s), against
// one that holds the same number of bytes of ASCII. The files are sealed by the program's own save
// command (bench_project_command) and squeeze into a few hundred KiB each. Each case runs in a
// program of its own, so each peak (VmHWM) is that case's alone; the page keeps only the length.
// Usage: scripts/build.sh bench && node bench/files/wide-text-memory.mjs [build folder, default build/bench]
import { spawnSync } from 'node:child_process';
import { mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = resolve(repo, process.argv[2] ?? 'build/bench');
process.env.NIMBREL_APP ??= join(build, 'nimbrel-app');
const { processesWithEnv, startApp } = await import('../../e2e/harness.mjs');

const BYTES = 240 * 1024 * 1024;
const MiB = 1024 * 1024;

/** Seals a document of `{"name":"<text>"}` into a project file with the program's own save. */
async function sealedProject(scratch, name, unit) {
  const text = unit.repeat(BYTES / Buffer.byteLength(unit));
  const path = join(scratch, `${name}.nmbr`);
  const args = join(scratch, `${name}.args.json`);
  await writeFile(args, JSON.stringify({ path, projectJson: JSON.stringify({ name: text }) }));
  const r = spawnSync(join(build, 'bench_project_command'), [join(scratch, `cache-${name}`), 'save_project', args], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`the ${name} project could not be saved: ${r.stderr}`);
  await rm(args);
  return path;
}

async function peakMib(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/VmHWM:\s+(\d+)/.exec(status)[1]) / 1024;
}

/** The peaks of the program and of its web process while the page reads `path`. */
async function peaks(path) {
  const app = await startApp();
  try {
    const processes = await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`);
    const program = processes.find((p) => p.command.endsWith('nimbrel-app'));
    const web = processes.find((p) => p.command.includes('WebKitWebProcess'));
    if (!program || !web) throw new Error('the program or its web process was not found');
    const before = { program: await peakMib(program.pid), web: await peakMib(web.pid) };
    await app.driver.manage().setTimeouts({ script: 600_000 });
    const read = await app.driver.executeAsyncScript(
      `const [path, done] = arguments;
       window.__NIMBREL__.invoke('load_project', { path }).then((text) => done({ length: text.length }), (e) => done({ error: String(e) }));`,
      path
    );
    if (read.error) throw new Error(read.error);
    return { before, program: await peakMib(program.pid), web: await peakMib(web.pid), length: read.length };
  } finally {
    await app.stop();
  }
}

const scratch = await mkdtemp(join(tmpdir(), 'nimbrel-wide-text-'));
try {
  const cases = [
    ['two-byte text', await sealedProject(scratch, 'two-byte', 'é')],
    ['ASCII (the peer)', await sealedProject(scratch, 'ascii', 'e')],
  ];
  console.log(`load_project of a document of ${BYTES / MiB} MiB of text through the real channel: peak resident memory`);
  for (const [what, path] of cases) {
    const p = await peaks(path);
    const file = (await stat(path)).size / 1024;
    console.log(
      `${what.padEnd(18)} file ${file.toFixed(0).padStart(4)} KiB  reply ${(p.length / 1e6).toFixed(1).padStart(6)} M characters` +
        `  program ${p.program.toFixed(0).padStart(5)} MiB (at start ${p.before.program.toFixed(0)})` +
        `  web process ${p.web.toFixed(0).padStart(5)} MiB (at start ${p.before.web.toFixed(0)})`
    );
  }
} finally {
  await rm(scratch, { recursive: true, force: true });
}
