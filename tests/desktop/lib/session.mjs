// A private desktop session for one test file: Xvfb on a free display, openbox, a D-Bus session bus and
// XDG folders under a temporary directory. stop() ends every process and removes the directory.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { run, runOk, terminate, waitFor } from './util.mjs';

function readLine(stream, timeoutMs, what) {
  return new Promise((resolve, reject) => {
    let buf = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not report in ${timeoutMs} ms`)), timeoutMs);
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
  const children = [];
  const pids = [];  // detached helpers (the forked bus)
  const stop = async () => {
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
    // Helpers of ended programs may still be writing their caches for a moment.
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  };
  try {
    // -displayfd: Xvfb picks a free display number and writes it to fd 3.
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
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
    const busOut = await runOk('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1'], { env, timeoutMs: 10000 });
    const [dbusAddress, busPid] = busOut.split('\n').map((l) => l.trim());
    pids.push(Number(busPid));
    env.DBUS_SESSION_BUS_ADDRESS = dbusAddress;
    env.TMPDIR = dirs.tmp;

    if (windowManager) {
      const wm = spawn('openbox', ['--sm-disable'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
      children.push(wm);
      await waitFor(
        async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, timeoutMs: 3000 })).stdout.includes('window id'),
        { timeoutMs: 10000, what: 'openbox to manage the screen' },
      );
    }
    return { display, env, dbusAddress, root, dirs, stop };
  } catch (err) {
    await stop();
    throw err;
  }
}
