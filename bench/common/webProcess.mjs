// The web process of a program the benchmarks started: its resident memory and the processor time
// its threads have used, read from /proc.
import { readdir, readFile } from 'node:fs/promises';
import { processesWithEnv } from '../../e2e/harness.mjs';

async function webProcessIds(app) {
  const pids = [];
  for (const { pid, command } of await processesWithEnv(`XDG_CACHE_HOME=${app.xdg.cache}`)) if (command.endsWith('WebKitWebProcess')) pids.push(pid);
  return pids;
}

/** The resident memory of the web process of the program started with these XDG folders, in bytes. */
export async function webProcessMemory(app) {
  let most = 0;
  for (const pid of await webProcessIds(app)) {
    const status = await readFile(`/proc/${pid}/status`, 'utf8').catch(() => '');
    most = Math.max(most, Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) * 1024);
  }
  return most;
}

const onProcessor = async (path) => Number((await readFile(path, 'utf8').catch(() => '0')).split(' ')[0]) / 1e6;

/**
 * The processor time in ms the web process has used so far: its main thread, where the page's
 * script, style, layout and painting run, and all its threads (the renderer's own included).
 */
export async function webProcessCpu(app) {
  const pids = await webProcessIds(app);
  if (pids.length === 0) throw new Error('no web process');
  // A page that was loaded anew runs in the newest one.
  const pid = Math.max(...pids);
  const threads = await readdir(`/proc/${pid}/task`);
  const times = await Promise.all(threads.map((tid) => onProcessor(`/proc/${pid}/task/${tid}/schedstat`)));
  return { main: await onProcessor(`/proc/${pid}/task/${pid}/schedstat`), all: times.reduce((sum, time) => sum + time, 0) };
}
