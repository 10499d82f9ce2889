// A private desktop session for one test file: Xvfb on a free display, openbox, a D-Bus session bus and
// XDG folders under a temporary directory. stop() ends every process and removes the directory.
//
// Every program of the session carries VARNU_TEST_SESSION=<run>:<folder> in its environment, whoever started
// it: the test, the program under test (WebKit's helpers), or the bus (the accessibility bus launcher and
// whatever else D-Bus activates). stop() ends every process carrying it, and so does the exit of the test
// process, so nothing outlives a session, also when a test fails or the process ends early.
// scripts/check-leftovers finds what a run (VARNU_TEST_RUN) left running.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { deadline, run, runOk, sleep, terminate, waitFor } from './util.mjs';

export const SESSION_MARKER = 'VARNU_TEST_SESSION';

// Pids of the processes whose environment holds `NAME=value` with a value starting with `prefix`.
export function markedProcesses(prefix) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    let environ;
    try {
      environ = fs.readFileSync(`/proc/${entry}/environ`, 'latin1');
    } catch {
      continue; // gone, or not ours to read
    }
    if (environ.split('\0').some((kv) => kv.startsWith(`${SESSION_MARKER}=${prefix}`))) found.push(Number(entry));
  }
  return found;
}

function signalAll(pids, sig) {
  for (const pid of pids) {
    try {
      process.kill(pid, sig);
    } catch {
      /* already gone */
    }
  }
}

// SIGTERM to every process of the session, SIGKILL to those still there after `graceMs`.
async function endMarked(marker, graceMs = 2000) {
  signalAll(markedProcesses(marker), 'SIGTERM');
  const until = Date.now() + graceMs;
  while (markedProcesses(marker).length > 0 && Date.now() < until) await sleep(50);
  signalAll(markedProcesses(marker), 'SIGKILL');
}

function readLine(stream, timeoutMs, what) {
  const limit = deadline(timeoutMs);
  return new Promise((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not report in ${limit} ms`)), limit);
    stream.on('data', (d) => {
      buf += d;
      const nl = buf.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(buf.slice(0, nl).trim());
      }
    });
    stream.on('end', () => {
      clearTimeout(timer);
      reject(new Error(`${what} ended before reporting`));
    });
  });
}

export async function startSession({ width = 1600, height = 1200, windowManager = true } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'varnu-desktop-test-'));
  const marker = `${process.env.VARNU_TEST_RUN ?? 'none'}:${root}`;
  // A process that ends without stop() (a failed assertion in before(), process.exit) still ends the session.
  const onExit = () => signalAll(markedProcesses(marker), 'SIGKILL');
  process.on('exit', onExit);
  const children = [];
  const pids = []; // detached helpers (the forked bus)
  const stop = async () => {
    process.off('exit', onExit);
    for (const child of children.reverse()) await terminate(child);
    children.length = 0;
    for (const pid of pids) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        /* already gone */
      }
    }
    pids.length = 0;
    // What the programs and the bus started on their own (WebKit's helpers, the accessibility bus).
    await endMarked(marker);
    // Helpers of ended programs may still be writing their caches for a moment.
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  try {
    // -displayfd: Xvfb picks a free display number and writes it to fd 3.
    const xvfb = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'],
      {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
        env: { ...process.env, [SESSION_MARKER]: marker },
      },
    );
    children.push(xvfb);
    const display = `:${await readLine(xvfb.stdio[3], 10000, 'Xvfb')}`;

    const dirs = {};
    for (const name of ['home', 'data', 'cache', 'config', 'runtime', 'tmp']) {
      dirs[name] = path.join(root, name);
      fs.mkdirSync(dirs[name], { mode: 0o700 });
    }
    const env = { ...process.env };
    for (const key of ['WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XAUTHORITY', 'SESSION_MANAGER']) delete env[key];
    Object.assign(env, {
      [SESSION_MARKER]: marker,
      DISPLAY: display,
      HOME: dirs.home,
      XDG_DATA_HOME: dirs.data,
      XDG_CACHE_HOME: dirs.cache,
      XDG_CONFIG_HOME: dirs.config,
      XDG_RUNTIME_DIR: dirs.runtime,
      GDK_BACKEND: 'x11',
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
    });

    // A forked bus (as DESIGN measured it); its pid comes back on the second line and stop() ends it.
    const busOut = await runOk('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1'], {
      env,
      timeoutMs: 10000,
    });
    const [dbusAddress, busPid] = busOut.split('\n').map((l) => l.trim());
    pids.push(Number(busPid));
    env.DBUS_SESSION_BUS_ADDRESS = dbusAddress;
    env.TMPDIR = dirs.tmp;

    if (windowManager) {
      const wm = spawn('openbox', ['--sm-disable'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
      children.push(wm);
      await waitFor(
        async () =>
          (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, timeoutMs: 3000 })).stdout.includes(
            'window id',
          ),
        { timeoutMs: 10000, what: 'openbox to manage the screen' },
      );
    }
    return { display, env, dbusAddress, root, dirs, marker, stop };
  } catch (err) {
    await stop();
    throw err;
  }
}
