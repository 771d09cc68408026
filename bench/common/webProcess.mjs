// The web process of a program the benchmarks started: its resident memory, read from /proc.
import { readFile } from 'node:fs/promises';
import { processesWithEnv } from '../../e2e/harness.mjs';

/** The resident memory of the web process of the program started with these XDG folders, in bytes. */
export async function webProcessMemory(app) {
  let most = 0;
  for (const { pid, command } of await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`)) {
    if (!command.endsWith('WebKitWebProcess')) continue;
    const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
    most = Math.max(most, Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) * 1024);
  }
  return most;
}
