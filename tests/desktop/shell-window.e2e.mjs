// The product's main window: title, size, minimum size, re-show, close, second start, no display.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSession } from './lib/session.mjs';
import {
  binaryPath,
  windowGeometry,
  windowState,
  activeWindow,
  xdotool,
  waitFor,
  launchApp,
  exitWithin,
} from './lib/app.mjs';
import { deadlineScale, quietFor } from './lib/util.mjs';
import { MAIN_TITLE, skipUnlessBuilt, startMinimisedBeforeReshow, startShell, waitReshown } from './lib/shell.mjs';

const skip = skipUnlessBuilt();
let session;
before(async () => {
  if (!skip) session = await startSession();
});
after(async () => {
  await session?.stop();
});

// Alt+F4 typed through XTEST reaches openbox's close binding, which asks the client with WM_DELETE_WINDOW.
async function closeByWindowManager(wid) {
  await xdotool(session, 'windowactivate', '--sync', wid);
  await xdotool(session, 'key', 'alt+F4');
}

test('opens titled, 1100x720, focused and not minimised; cannot shrink below 320x560', { skip }, async () => {
  const { app, wid, firstTitle } = await startShell(session);
  try {
    assert.equal(firstTitle, MAIN_TITLE);
    const geo = await windowGeometry(session, wid);
    assert.deepEqual([geo.width, geo.height], [1100, 720]);
    const state = await windowState(session, wid);
    assert.equal(state.viewable, true);
    assert.equal(state.minimized, false);
    await waitFor(async () => (await activeWindow(session)) === wid, {
      timeoutMs: 5000,
      what: 'the window to take the focus',
    });

    await xdotool(session, 'windowsize', wid, 100, 100);
    const small = await waitFor(
      async () => {
        const g = await windowGeometry(session, wid);
        return g.width !== 1100 || g.height !== 720 ? g : null;
      },
      { intervalMs: 20, what: 'the window to take the small size' },
    );
    assert.ok(small.width >= 320 && small.height >= 560, `shrunk to ${small.width}x${small.height}`);
    assert.ok(small.width < 1100, 'the resize itself was applied down to the minimum');

    await xdotool(session, 'windowsize', wid, 900, 700);
    await waitFor(async () => (await windowGeometry(session, wid)).width === 900, {
      what: 'a resize above the minimum',
    });
  } finally {
    await app.kill();
  }
});

test('minimised right after start, it comes back on its own about 600 ms later', { skip }, async () => {
  const started = await startMinimisedBeforeReshow(session);
  assert.ok(started, 'in five starts the window never stayed up long enough to be minimised before the re-show');
  const { app, wid, hints, launchedAt, minimisedAt } = started;
  try {
    // The re-show runs 600 ms after the setup hook, which runs after the launch and before the window maps, so it
    // comes at least 600 ms after the launch and at most 600 ms (plus scheduling) after the minimise was seen.
    await waitFor(
      async () => {
        const s = await windowState(session, wid);
        return s.viewable && !s.minimized && hints.changes() > 0;
      },
      { timeoutMs: 5000, intervalMs: 20, what: 'the deferred re-show' },
    );
    const reshownAt = Date.now();
    assert.ok(reshownAt - launchedAt >= 600, `re-shown ${reshownAt - launchedAt} ms after the launch`);
    const tolerance = 600 + 1400 * deadlineScale;
    assert.ok(
      reshownAt - minimisedAt <= tolerance,
      `re-shown ${reshownAt - minimisedAt} ms after the minimise (allowed ${tolerance})`,
    );
    // Once re-shown it stays: a later minimise is the user's and is kept.
    await xdotool(session, 'windowminimize', wid);
    await waitFor(async () => (await windowState(session, wid)).minimized, { what: 'a later minimise' });
    await quietFor(1000, 'a second re-show would come from a timer of the program, ordered after nothing we see');
    assert.equal((await windowState(session, wid)).minimized, true);
  } finally {
    await app.kill();
  }
});

test('closing the window ends the program with status 0 though the tray icons exist', { skip }, async () => {
  const { app, wid } = await startShell(session);
  await waitReshown(session, wid);
  await closeByWindowManager(wid);
  const end = await exitWithin(app, 10000);
  assert.deepEqual(end, { code: 0, signal: null });
});

test('closing within the first 600 ms still ends with status 0', { skip }, async () => {
  const { app, wid } = await startShell(session, { intervalMs: 10 });
  await closeByWindowManager(wid);
  const end = await exitWithin(app, 10000);
  assert.deepEqual(end, { code: 0, signal: null });
});

test('a second start is a second, independent process', { skip }, async () => {
  const first = await startShell(session);
  try {
    const second = await startShell(session);
    try {
      assert.notEqual(first.app.pid, second.app.pid);
      assert.notEqual(first.wid, second.wid);
      assert.equal(first.app.proc.exitCode, null);
      assert.equal(second.app.proc.exitCode, null);
    } finally {
      await second.app.kill();
    }
    assert.equal(first.app.proc.exitCode, null, 'the first keeps running when the second ends');
  } finally {
    await first.app.kill();
  }
});

test('without a display start-up aborts with the toolkit message and shows nothing', { skip }, async () => {
  const app = launchApp(session, binaryPath(), { env: { DISPLAY: '', WAYLAND_DISPLAY: '' } });
  const end = await exitWithin(app, 15000);
  assert.equal(end.signal, 'SIGABRT', `ended with ${JSON.stringify(end)}; stderr: ${app.stderr()}`);
  assert.match(app.stderr(), /Failed to initialize gtk backend!: /);
});

test('a data folder that cannot be made ends start-up with the reason, before any window', { skip }, async () => {
  // A regular file where the user's data folder should be: the page's storage and cookies would have nowhere to go.
  const blocked = path.join(session.dirs.home, 'data-is-a-file');
  fs.writeFileSync(blocked, 'not a folder');
  const app = launchApp(session, binaryPath(), { env: { XDG_DATA_HOME: blocked } });
  const end = await exitWithin(app, 15000);
  assert.equal(end.signal, 'SIGABRT', `ended with ${JSON.stringify(end)}; stderr: ${app.stderr()}`);
  assert.match(app.stderr(), /error while running varnu-desktop: cannot create the data folder .*: Not a directory/);
});
