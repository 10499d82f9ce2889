// Starting the product in a session and finding its window and its indicators.
import fs from 'node:fs';
import { binaryPath, launchApp, windowState, xdotool } from './app.mjs';
import { listIndicators, getMenuLayout, clickMenuItem } from './dbus.mjs';
import { run, skipOrFail, toolPath, waitFor } from './util.mjs';

export const MAIN_TITLE = 'Varnu · Drop anything';
export const MENU_LABELS = ['Show Varnu', 'Hide', 'Quit'];

// A reason to skip when the product has not been built in VARNU_BUILD_DIR, else false; under CI=true it throws
// instead (skipOrFail).
export function skipUnlessBuilt(name = 'varnu-desktop') {
  return skipOrFail(!fs.existsSync(binaryPath(name)) && `${binaryPath(name)} not built`);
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

// Starts the product and waits for its window to be mapped. Resolves {app, wid, firstTitle, shownAt, hints}.
export async function startShell(
  session,
  { binary = 'varnu-desktop', args = [], timeoutMs = 30000, intervalMs = 20 } = {},
) {
  // Watching from before the program starts: the deferred re-show's urgency hint can go up and down again before
  // a busy machine lets the test find the window.
  const watcher = await startHintWatcher(session);
  const app = launchApp(session, binaryPath(binary), { args });
  app.exited.then(() => watcher.stop());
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
    watcher.stop();
    throw new Error(`${err.message}\nstderr: ${app.stderr()}`, { cause: err });
  }
  const firstTitle = await windowTitle(session, wid);
  const shownAt = Date.now() - startedAt;
  const hints = watcher.of(wid);
  hintWatches.set(wid, hints);
  return { app, wid, firstTitle, shownAt, hints };
}

const hintWatches = new Map();

// tools/hint-watcher, watching every top-level window created from now on. of(wid): that window's WM_HINTS
// changes since it was first mapped: {changes(), sawUrgent()}; stop() ends the watch.
export async function startHintWatcher(session) {
  const tool = launchApp(session, toolPath('hint-watcher'));
  try {
    await tool.waitForOutput(/^ready$/m);
  } catch (err) {
    await tool.kill();
    throw new Error(`hint-watcher did not start: ${err.message}; stderr: ${tool.stderr()}`, { cause: err });
  }
  const since = (wid) => {
    const lines = tool.stdout().split('\n');
    const mapped = lines.indexOf(`map ${wid}`);
    return mapped < 0 ? [] : lines.slice(mapped + 1).filter((l) => l.startsWith(`hints ${wid} `));
  };
  return {
    of: (wid) => ({
      changes: () => since(wid).length,
      sawUrgent: () => since(wid).some((l) => l.endsWith(' urgent')),
    }),
    stop: () => void tool.kill(),
  };
}

// The product's indicators {main, menu}, once both are on the bus (menu: the one with items).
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
// shown). Its focus request follows at once. `wid` must come from startShell, which watches the hints from before
// the program starts.
export async function waitReshown(session, wid) {
  const hints = hintWatches.get(wid);
  if (!hints) throw new Error(`window ${wid} was not started with startShell`);
  return waitFor(() => hints.changes() > 0, {
    timeoutMs: 10000,
    intervalMs: 20,
    what: 'the deferred re-show (its urgency hint)',
  });
}

// Starts the program and minimises its window before the deferred re-show has run, which the change of the window's
// WM_HINTS tells (the re-show's urgency hint comes down again once the window has the focus, so the hint's state
// alone can miss it). A busy machine can take longer than 600 ms to map the window and answer xdotool, so up to
// `attempts` starts are made: resolves {app, wid, hints, launchedAt, minimisedAt} once a minimise took first, or
// null when the re-show came first every time.
export async function startMinimisedBeforeReshow(session, attempts = 5) {
  for (let attempt = 0; attempt < attempts; attempt++) {
    const launchedAt = Date.now();
    const { app, wid, hints } = await startShell(session, { intervalMs: 10 });
    try {
      await xdotool(session, 'windowminimize', wid);
      const seen = await waitFor(
        async () => {
          // Read before the state, so that a minimise seen with no change yet came before the re-show.
          const reshown = hints.changes() > 0;
          return (await windowState(session, wid)).minimized || reshown ? { reshown } : null;
        },
        { intervalMs: 10, what: 'the window to minimise (or the re-show to run)' },
      );
      if (!seen.reshown) return { app, wid, hints, launchedAt, minimisedAt: Date.now() };
    } catch (err) {
      await app.kill();
      throw err;
    }
    await app.kill();
  }
  return null;
}
