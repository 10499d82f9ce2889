// Starting programs inside a session and looking at their windows through xdotool, xwininfo and xprop.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { buildDir, deadline, run, runOk, sleep, waitFor } from './util.mjs';

export { buildDir, deadline, quietFor, toolPath, waitFor, sleep } from './util.mjs';

export function binaryPath(name = 'varnu-desktop') {
  return path.join(buildDir(), name);
}

// Starts `binary` (a path, or a program name under the build dir) in the session.
export function launchApp(session, binary = 'varnu-desktop', { args = [], env = {} } = {}) {
  const file = binary.includes('/') ? binary : binaryPath(binary);
  // Its own process group, so kill() also ends the helpers it starts (WebKit's web and network processes).
  const proc = spawn(file, args, {
    env: { ...session.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  let out = '';
  let err = '';
  const lineWaiters = [];
  const check = () => {
    for (let i = lineWaiters.length - 1; i >= 0; i--) {
      const w = lineWaiters[i];
      const text = w.stream === 'stdout' ? out : err;
      const m = text.match(w.pattern);
      if (m) {
        lineWaiters.splice(i, 1);
        w.resolve(m);
      }
    }
  };
  proc.stdout.on('data', (d) => {
    out += d;
    check();
  });
  proc.stderr.on('data', (d) => {
    err += d;
    check();
  });
  const exited = new Promise((resolve) => {
    proc.on('error', (e) => {
      err += String(e);
      resolve({ code: null, signal: null, error: e });
    });
    proc.on('exit', (code, signal) => resolve({ code, signal }));
  });
  return {
    proc,
    pid: proc.pid,
    exited,
    stdout: () => out,
    stderr: () => err,
    kill: () => terminateGroup(proc),
    // Resolves with the match once stdout (or stderr) matches `pattern`; rejects after `timeoutMs` (scaled).
    waitForOutput(pattern, { stream = 'stdout', timeoutMs = 10000 } = {}) {
      const limit = deadline(timeoutMs);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () =>
            reject(
              new Error(`no ${stream} matching ${pattern} in ${limit} ms; got: ${stream === 'stdout' ? out : err}`),
            ),
          limit,
        );
        lineWaiters.push({ stream, pattern, resolve: (m) => (clearTimeout(timer), resolve(m)) });
        check();
      });
    },
  };
}

// How the program ended if it ends within `ms` (scaled: a deadline, not a measured time) ({code, signal}), else
// 'still running' (and it is ended then).
export async function exitWithin(app, ms) {
  let timer;
  const end = await Promise.race([
    app.exited,
    new Promise((resolve) => (timer = setTimeout(() => resolve('still running'), deadline(ms)))),
  ]);
  clearTimeout(timer);
  if (end === 'still running') await app.kill();
  return end;
}

// SIGTERM to the process group, SIGKILL to what is left after `graceMs`; resolves once the leader has gone.
async function terminateGroup(proc, graceMs = 2000) {
  const signalGroup = (sig) => {
    try {
      process.kill(-proc.pid, sig);
      return true;
    } catch {
      return false; // the group is gone
    }
  };
  if (proc.exitCode === null && proc.signalCode === null) {
    const gone = new Promise((resolve) => proc.once('exit', resolve));
    signalGroup('SIGTERM');
    const timer = setTimeout(() => signalGroup('SIGKILL'), graceMs);
    await gone;
    clearTimeout(timer);
  }
  // Helpers left behind by a leader that already ended: a moment to end on SIGTERM, then SIGKILL for what is left.
  if (signalGroup('SIGTERM')) {
    const until = Date.now() + graceMs;
    while (signalGroup(0) && Date.now() < until) await sleep(20);
    signalGroup('SIGKILL');
  }
}

const escapeRegExp = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Window ids (decimal strings) whose title is exactly `title`; `pid` narrows to one process.
export async function searchWindows(session, title, { pid, onlyVisible = false } = {}) {
  const args = ['search', '--all']; // every criterion must hold (xdotool's default is any)
  if (onlyVisible) args.push('--onlyvisible');
  if (pid) args.push('--pid', String(pid));
  args.push('--name', `^${escapeRegExp(title)}$`);
  const r = await run('xdotool', args, { env: session.env, timeoutMs: 5000 });
  return r.stdout
    .split('\n')
    .map((s) => s.trim())
    .filter(Boolean);
}

export async function findWindow(session, title, timeoutMs = 15000, opts = {}) {
  try {
    const ids = await waitFor(
      async () => {
        const found = await searchWindows(session, title, { onlyVisible: true, ...opts });
        return found.length > 0 ? found : null;
      },
      { timeoutMs, what: `a visible window titled "${title}"` },
    );
    return ids[0];
  } catch (err) {
    // What there was instead: a wrong title and a window not shown call for different mends.
    const args = ['search', '--all', ...(opts.pid ? ['--pid', String(opts.pid)] : []), '--name', '.'];
    const ids = (await run('xdotool', args, { env: session.env, timeoutMs: 5000 })).stdout.split('\n').filter(Boolean);
    const seen = [];
    for (const id of ids.slice(0, 8)) {
      const name = await run('xdotool', ['getwindowname', id], { env: session.env, timeoutMs: 5000 });
      const state = await windowState(session, id).catch(() => ({}));
      seen.push(`${id} "${name.stdout.trim()}"${state.viewable ? '' : ' (not shown)'}`);
    }
    throw new Error(`${err.message}; windows: ${seen.join(', ') || 'none'}`, { cause: err });
  }
}

export async function xdotool(session, ...args) {
  return runOk('xdotool', args.map(String), { env: session.env, timeoutMs: 10000 });
}

// The client area's size and position (the window manager's frame not included).
export async function windowGeometry(session, wid) {
  const out = await runOk('xwininfo', ['-id', String(wid)], { env: session.env, timeoutMs: 5000 });
  const num = (label) => Number(out.match(new RegExp(`${label}:\\s+(-?\\d+)`))?.[1]);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
    mapState: out.match(/Map State:\s+(\w+)/)?.[1],
  };
}

// {viewable, minimized, withdrawn, netState: [...], urgent}: from xwininfo, WM_STATE, _NET_WM_STATE and WM_HINTS.
export async function windowState(session, wid) {
  const geo = await windowGeometry(session, wid);
  const r = await run('xprop', ['-id', String(wid), 'WM_STATE', '_NET_WM_STATE', 'WM_HINTS'], {
    env: session.env,
    timeoutMs: 5000,
  });
  const wmState = r.stdout.match(/window state:\s+(\w+)/)?.[1] ?? null;
  const netLine = r.stdout.split('\n').find((l) => l.startsWith('_NET_WM_STATE')) ?? '';
  const netState = netLine.includes('=')
    ? netLine
        .split('=')[1]
        .split(',')
        .map((s) => s.trim())
        .filter(Boolean)
    : [];
  return {
    viewable: geo.mapState === 'IsViewable',
    wmState,
    minimized: wmState === 'Iconic' || netState.includes('_NET_WM_STATE_HIDDEN'),
    withdrawn: geo.mapState !== 'IsViewable' && wmState !== 'Iconic',
    netState,
    urgent: /urgency hint bit is set/i.test(r.stdout) || netState.includes('_NET_WM_STATE_DEMANDS_ATTENTION'),
  };
}

// The window under the pointer: a managed window's client (xdotool looks through the frame), else the top window
// there itself (a pop-up menu).
export async function windowUnderPointer(session) {
  const out = await runOk('xdotool', ['getmouselocation', '--shell'], { env: session.env, timeoutMs: 5000 });
  return out.match(/^WINDOW=(\d+)$/m)?.[1] ?? null;
}

export async function activeWindow(session) {
  const r = await run('xdotool', ['getactivewindow'], { env: session.env, timeoutMs: 5000 });
  return r.code === 0 ? r.stdout.trim() : null;
}
