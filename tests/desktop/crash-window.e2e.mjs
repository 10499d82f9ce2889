// A web process that ends without the program asking for it (killed here, as a crash ends it) is followed by a
// reload of the page every time, also when it ends again right after the page came back: the real program under
// Xvfb with a private D-Bus session, against dev-service at the page's default address.
//
// The page is back when a new web process serves it and the page has titled the window again: before each kill the
// test gives the window a title of its own, which only a page that loaded and reached the runtime through its
// bridge puts back.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { findWindow, launchApp, waitFor, xdotool } from './lib/app.mjs';
import { defaultService } from './lib/pagewindow.mjs';
import { processTree } from './lib/procs.mjs';
import { startSession } from './lib/session.mjs';
import { skipUnlessBuilt, windowTitle } from './lib/shell.mjs';

// What the page titles the window on its first route.
const PAGE_TITLE = 'Varnu · Chats';
// Kills in a row, each but the first as soon as the page is back: the runtime once stopped reloading after one.
const KILLS = 3;
// The longest a page may take to come back: the runtime's delay before the third reload (2 s) and a page load.
const BACK_WITHIN_MS = 30000;
const CRASH_LINE = /the web process crashed; reloading the page (now|in \d+ s)$/;

const skipBuild = skipUnlessBuilt();
let skip = skipBuild;
let service;
let session;
let app;
let wid;

// The program's web processes still running.
function webProcesses() {
  return processTree(app.pid).filter((pid) => {
    try {
      return fs.readlinkSync(`/proc/${pid}/exe`).endsWith('/WebKitWebProcess');
    } catch {
      return false; // gone
    }
  });
}

function assertRunning() {
  if (app.proc.exitCode !== null || app.proc.signalCode !== null) {
    throw new Error(`the program ended (${app.proc.exitCode ?? app.proc.signalCode}): ${app.stderr()}`);
  }
}

before(async () => {
  if (skip) return;
  const found = await defaultService();
  if (found.skip) {
    skip = found.skip;
    return;
  }
  service = found.service;
  session = await startSession();
  app = launchApp(session, 'varnu-desktop');
  wid = await findWindow(session, PAGE_TITLE, 30000, { pid: app.pid });
});

after(async () => {
  await app?.kill();
  await session?.stop();
  await service?.close();
});

test(
  'a killed web process is followed by a reload each time, also right after the page came back',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    for (let kill = 1; kill <= KILLS; kill++) {
      const killed = webProcesses();
      assert.ok(killed.length > 0, `a web process serves the page before kill ${kill}`);
      const marker = `before kill ${kill}`;
      await xdotool(session, 'set_window', '--name', marker, wid);
      await waitFor(async () => (await windowTitle(session, wid)) === marker, { what: `the title "${marker}"` });
      for (const pid of killed) process.kill(pid, 'SIGKILL');
      let seen;
      try {
        await waitFor(
          async () => {
            assertRunning();
            seen = { title: await windowTitle(session, wid), web: webProcesses() };
            return seen.title === PAGE_TITLE && seen.web.some((pid) => !killed.includes(pid));
          },
          { timeoutMs: BACK_WITHIN_MS, intervalMs: 50, what: `the page back after kill ${kill}` },
        );
      } catch (err) {
        throw new Error(`${err.message}; killed ${killed}, then saw ${JSON.stringify(seen)}\n${app.stderr()}`, {
          cause: err,
        });
      }
    }
    // One line in the log for each end, with its reason.
    const crashLines = () =>
      app
        .stderr()
        .split('\n')
        .filter((line) => CRASH_LINE.test(line));
    await waitFor(() => crashLines().length >= KILLS, { what: 'a log line for each end' });
    assert.equal(crashLines().length, KILLS, app.stderr());
    for (const line of crashLines()) t.diagnostic(line);
    assertRunning();
  },
);
