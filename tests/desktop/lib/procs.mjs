// Reading processes from /proc: the newest process of a binary, a process and everything below it, and the CPU
// time they used (for the benchmarks that measure a window's cost).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

export const clockTicksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// The fields of /proc/<pid>/stat after the command name (the first is the state, field 3 of proc(5)).
export function statFields(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

export function processStartEpochMs(pid) {
  const startTicks = Number(statFields(pid)[19]);
  const uptime = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return Date.now() - uptime * 1000 + (startTicks / clockTicksPerSecond) * 1000;
}

export const processIds = () =>
  fs
    .readdirSync('/proc')
    .filter((e) => /^\d+$/.test(e))
    .map(Number);

// The newest process running `binary`: {pid, start}, or null.
export function newestProcessOf(binary) {
  const real = fs.realpathSync(binary);
  let best = null;
  for (const pid of processIds()) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) !== real) continue;
      const start = processStartEpochMs(pid);
      if (!best || start > best.start) best = { pid, start };
    } catch {
      /* gone, or not ours to read */
    }
  }
  return best;
}

// `root` and all its descendants.
export function processTree(root) {
  const children = new Map();
  for (const pid of processIds()) {
    try {
      const ppid = Number(statFields(pid)[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(pid);
    } catch {
      /* gone */
    }
  }
  const out = [];
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    out.push(pid);
    todo.push(...(children.get(pid) ?? []));
  }
  return out;
}

// CPU time (user + system, in clock ticks) of each process of the tree below `root`: Map pid -> {ticks, name}.
export function treeCpuTicks(root) {
  const out = new Map();
  for (const pid of processTree(root)) {
    try {
      const f = statFields(pid);
      out.set(pid, {
        ticks: Number(f[11]) + Number(f[12]),
        name: fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim(),
      });
    } catch {
      /* gone between the listing and the read */
    }
  }
  return out;
}

// The CPU the tree below `root` used between a reading and a later one, in ticks: processes of both readings count what
// they used in between, processes that started in between all they used.
export function cpuTicksBetween(before, after) {
  let ticks = 0;
  for (const [pid, now] of after) ticks += now.ticks - (before.get(pid)?.ticks ?? 0);
  return ticks;
}
