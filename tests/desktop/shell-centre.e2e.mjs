// The main window starts centred on its screen with its real size, frame included, every time: whatever order the
// window manager maps, frames and places it in, and however late its frame comes.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { markedProcesses, startSession } from './lib/session.mjs';
import { windowGeometry, waitFor, xdotool } from './lib/app.mjs';
import { shellIndicators, skipUnlessBuilt, startShell, waitReshown } from './lib/shell.mjs';
import { run } from './lib/util.mjs';

const SCREEN = { width: 1600, height: 1000 };
const STARTS = 10;
// Every other start holds the window manager back until the program has centred its window.
const held = (start) => start % 2 === 0;
// Halving an odd frame size rounds, and the frame's extents are whole pixels.
const CENTRE_SLACK_PX = 2;
// Reads of the same geometry in a row, ~50 ms apart, that count as settled.
const STABLE_READS = 6;

const skip = skipUnlessBuilt();
let session;
before(async () => {
  if (!skip) session = await startSession(SCREEN);
});
after(async () => {
  await session?.stop();
});

// The session with a profile of its own (home, data, cache and configuration folders), as a new user has.
function freshProfile(name) {
  const root = fs.mkdtempSync(path.join(session.root, `${name}-`));
  const env = { ...session.env };
  for (const [key, dir] of [
    ['HOME', 'home'],
    ['XDG_DATA_HOME', 'data'],
    ['XDG_CACHE_HOME', 'cache'],
    ['XDG_CONFIG_HOME', 'config'],
  ]) {
    env[key] = path.join(root, dir);
    fs.mkdirSync(env[key], { mode: 0o700 });
  }
  return { ...session, env };
}

// The program started with `profile`, by its pid, or null before it runs: the one of the session that has the
// profile's home (each start has a fresh one).
function programOf(profile) {
  const home = `HOME=${profile.env.HOME}`;
  const of = (pid) => {
    try {
      return (
        fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'varnu-desktop' &&
        fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(home)
      );
    } catch {
      return false; // gone
    }
  };
  return markedProcesses(session.marker).find(of) ?? null;
}

// Starts the program with openbox stopped until the setup hook has run, so the window is framed only after the
// program centred it: an order a busy window manager gives now and then. The hook's last step is the menu's tray
// icon, after the window's steps; once this program's icons are on the bus (not those of an earlier start) the
// window has been centred.
async function startWithManagerHeld(profile) {
  const [wm] = markedProcesses(session.marker).filter(
    (pid) => fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'openbox',
  );
  assert.ok(wm, 'openbox runs in the session');
  process.kill(wm, 'SIGSTOP');
  const started = startShell(profile);
  let pid;
  try {
    pid = await waitFor(() => programOf(profile), { what: 'the program to start' });
    await shellIndicators(session, pid);
  } catch (err) {
    process.kill(wm, 'SIGCONT');
    await started.then(({ app }) => app.kill()).catch(() => {});
    throw err;
  }
  process.kill(wm, 'SIGCONT');
  const shell = await started;
  assert.equal(shell.app.pid, pid, 'the icons waited for are those of the program started');
  return shell;
}

// The CARDINALs of a property, or null while it is not set.
async function cardinals(args) {
  const r = await run('xprop', args, { env: session.env, timeoutMs: 5000 });
  const m = r.stdout.match(/=\s*([\d,\s]+)$/m);
  return m ? m[1].split(',').map((s) => Number(s.trim())) : null;
}

// The window as the user sees it: its client area and the frame the window manager drew around it; null until the
// window manager has framed it.
async function frameOf(wid) {
  const extents = await cardinals(['-id', String(wid), '_NET_FRAME_EXTENTS']);
  if (!extents || extents.length !== 4) return null;
  const [left, right, top, bottom] = extents;
  const g = await windowGeometry(session, wid);
  if (g.mapState !== 'IsViewable') return null;
  return {
    client: g,
    x: g.x - left,
    y: g.y - top,
    width: g.width + left + right,
    height: g.height + top + bottom,
  };
}

const same = (a, b) =>
  a && b && ['x', 'y', 'width', 'height'].every((k) => a[k] === b[k] && a.client[k] === b.client[k]);

// The frame once the geometry has stayed the same for STABLE_READS reads in a row.
async function stableFrame(wid, what) {
  let last = null;
  let reads = 0;
  return waitFor(
    async () => {
      const now = await frameOf(wid);
      reads = same(now, last) ? reads + 1 : 1;
      last = now;
      return now && reads >= STABLE_READS ? now : null;
    },
    { timeoutMs: 10000, intervalMs: 50, what },
  );
}

// The frame once the deferred re-show has run and the window has come to rest.
async function settledFrame(wid) {
  await waitReshown(session, wid);
  return stableFrame(wid, `window ${wid} to keep one place and size after the re-show`);
}

// What is wrong with the place of a frame on the screen's work area, or null.
function misplacement(frame, work) {
  const faults = [];
  if (frame.client.width !== 1100 || frame.client.height !== 720)
    faults.push(`client area ${frame.client.width}x${frame.client.height}, not 1100x720`);
  if (frame.x < 0 || frame.y < 0 || frame.x + frame.width > SCREEN.width || frame.y + frame.height > SCREEN.height)
    faults.push('not wholly on the screen');
  const dx = frame.x + frame.width / 2 - (work.x + work.width / 2);
  const dy = frame.y + frame.height / 2 - (work.y + work.height / 2);
  if (Math.abs(dx) > CENTRE_SLACK_PX || Math.abs(dy) > CENTRE_SLACK_PX)
    faults.push(`centre off the work area's by (${dx}, ${dy})`);
  return faults.length
    ? `frame ${frame.width}x${frame.height} at (${frame.x}, ${frame.y}), client at (${frame.client.x}, ` +
        `${frame.client.y}): ${faults.join('; ')}`
    : null;
}

test('each of ten fresh starts brings the window up centred on the work area, wholly on screen', { skip }, async () => {
  const [x, y, width, height] = await waitFor(() => cardinals(['-root', '_NET_WORKAREA']), {
    what: 'openbox to publish the work area',
  });
  const work = { x, y, width, height };
  const faults = [];
  for (let i = 1; i <= STARTS; i++) {
    const profile = freshProfile(`start-${i}`);
    const { app, wid } = await (held(i) ? startWithManagerHeld(profile) : startShell(profile));
    try {
      const fault = misplacement(await settledFrame(wid), work);
      if (fault) faults.push(`start ${i}${held(i) ? ' (window manager held)' : ''}: ${fault}`);
    } finally {
      await app.kill();
    }
  }
  assert.deepEqual(faults, [], `${faults.length} of ${STARTS} starts misplaced the window:\n${faults.join('\n')}`);
});

test('a window its user moves after the start stays where they put it', { skip }, async () => {
  // Held, so the program centres before the frame comes and centres again when it does.
  const { app, wid } = await startWithManagerHeld(freshProfile('moved'));
  try {
    const centred = await settledFrame(wid);
    await xdotool(session, 'windowmove', wid, 40, 30);
    await waitFor(
      async () => {
        const f = await frameOf(wid);
        return f && f.x !== centred.x && f.y !== centred.y;
      },
      { what: 'the window to leave the centre for where it was moved' },
    );
    const moved = await stableFrame(wid, 'the moved window to keep one place');
    assert.ok(moved.x < 100 && moved.y < 100, `moved to (${moved.x}, ${moved.y}), near (40, 30)`);
  } finally {
    await app.kill();
  }
});
