// Starting the product in a session and finding its window and its indicators.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { binaryPath, launchApp, windowState } from './app.mjs';
import { listIndicators, getMenuLayout, clickMenuItem } from './dbus.mjs';
import { run, skipOrFail, waitFor } from './util.mjs';

export const MAIN_TITLE = 'Varnu · Drop anything';
export const MENU_LABELS = ['Show Varnu', 'Hide', 'Quit'];

export function productBinary(name = 'varnu-desktop') {
  return binaryPath(name);
}

// A reason to skip when the product has not been built in VARNU_BUILD_DIR, else false; under CI=true it throws
// instead (skipOrFail).
export function skipUnlessBuilt(name = 'varnu-desktop') {
  return skipOrFail(!fs.existsSync(productBinary(name)) && `${productBinary(name)} not built`);
}

// The process's visible top-level windows (GTK's hidden leader window is never mapped).
export async function visibleWindowsOf(session, pid) {
  const r = await run('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '.*'], {
    env: session.env,
    timeoutMs: 5000,
  });
  return r.stdout
    .split('\n')
    .map((s) => s.trim())
    .filter(Boolean);
}

export async function windowTitle(session, wid) {
  const r = await run('xdotool', ['getwindowname', String(wid)], { env: session.env, timeoutMs: 5000 });
  return r.code === 0 ? r.stdout.replace(/\n$/, '') : null;
}

// Starts the product and waits for its window to be mapped. Resolves {app, wid, firstTitle, shownAt}.
export async function startShell(
  session,
  { binary = 'varnu-desktop', args = [], timeoutMs = 30000, intervalMs = 20 } = {},
) {
  const app = launchApp(session, productBinary(binary), { args });
  const startedAt = Date.now();
  let wid;
  try {
    wid = await waitFor(
      async () => {
        if (app.proc.exitCode !== null || app.proc.signalCode !== null)
          throw new Error(`exited early: ${app.stderr()}`);
        const ids = await visibleWindowsOf(session, app.pid);
        return ids[0] ?? null;
      },
      { timeoutMs, intervalMs, what: 'the main window to map' },
    );
  } catch (err) {
    await app.kill();
    throw new Error(`${err.message}\nstderr: ${app.stderr()}`, { cause: err });
  }
  const firstTitle = await windowTitle(session, wid);
  const shownAt = Date.now() - startedAt;
  // Watched from the start: the deferred re-show's urgency hint comes down again once the window has the focus.
  const hints = await watchWindowHints(session, wid);
  hintWatches.set(wid, hints);
  app.exited.then(() => hints.stop());
  return { app, wid, firstTitle, shownAt, hints };
}

const hintWatches = new Map();

// The window's WM_HINTS as they change: xprop prints them when the watch starts and again at every change.
// {changes(): changes seen since the start, sawUrgent(): whether a print showed the urgency hint, stop()}.
export async function watchWindowHints(session, wid) {
  const spy = spawn('xprop', ['-spy', '-id', String(wid), 'WM_HINTS'], {
    env: session.env,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let text = '';
  spy.stdout.on('data', (d) => (text += d));
  const prints = () => text.split(/^WM_HINTS\(WM_HINTS\):/m).slice(1);
  const watch = {
    changes: () => Math.max(0, prints().length - 1),
    sawUrgent: () => prints().some((p) => /urgency hint bit is set/i.test(p)),
    stop: () => spy.kill(),
  };
  try {
    await waitFor(() => prints().length > 0, { timeoutMs: 5000, intervalMs: 10, what: 'xprop to watch WM_HINTS' });
  } catch (err) {
    watch.stop();
    throw err;
  }
  return watch;
}

// The product's two indicators, once both are on the bus: {main, menu} (menu: the one with items).
export async function shellIndicators(session, pid, timeoutMs = 15000) {
  return waitFor(
    async () => {
      const found = await listIndicators(session, { pid });
      if (found.length < 2) return null;
      const layouts = await Promise.all(
        found.map((i) => (i.menuPath ? getMenuLayout(session, i.busName, i.menuPath) : [])),
      );
      const menuIdx = layouts.findIndex((l) => l.length > 0);
      if (menuIdx < 0) return null;
      return {
        all: found,
        menu: { ...found[menuIdx], layout: layouts[menuIdx] },
        main: found.find((_, i) => i !== menuIdx),
      };
    },
    { timeoutMs, what: 'two indicators with a menu' },
  );
}

export async function clickMenu(session, menu, label) {
  const item = menu.layout.find((i) => i.label === label);
  if (!item) throw new Error(`no menu item "${label}" in ${JSON.stringify(menu.layout)}`);
  await clickMenuItem(session, menu.busName, menu.menuPath, item.id);
}

export async function waitViewable(session, wid, viewable, what) {
  return waitFor(async () => (await windowState(session, wid)).viewable === viewable, { timeoutMs: 10000, what });
}

// The deferred re-show has run: it ends by asking for the user's attention, so the window's WM_HINTS change (the
// urgency hint goes up, and down again once the window has the focus; nothing else changes them once the window is
// shown). Its focus request follows at once. `wid` must come from startShell, which watches the hints from the start.
export async function waitReshown(session, wid) {
  const hints = hintWatches.get(wid);
  if (!hints) throw new Error(`window ${wid} was not started with startShell`);
  return waitFor(() => hints.changes() > 0, {
    timeoutMs: 10000,
    intervalMs: 20,
    what: 'the deferred re-show (its urgency hint)',
  });
}
