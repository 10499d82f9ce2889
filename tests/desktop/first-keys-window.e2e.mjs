// The first letters typed into a new window are kept. The shipped program starts on a fresh profile (its own Xvfb,
// D-Bus session and folders each time, so no sign-in and no settings), against dev-service at the page's default
// address; the moment its window is titled "Varnu · Chats" the test types with real keys (xdotool through XTEST)
// and sends with Ctrl+Return. What reaches the service is exactly what was typed, every try.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { activeWindow, xdotool } from './lib/app.mjs';
import { DEFAULT_URL, defaultService, lastSeq, serviceLog } from './lib/pagewindow.mjs';
import { startSession } from './lib/session.mjs';
import { skipUnlessBuilt, startShell, visibleWindowsOf, windowTitle } from './lib/shell.mjs';
import { waitFor } from './lib/util.mjs';

const TRIES = 10;
const CHATS_TITLE = 'Varnu · Chats';
const TYPED = 'Typed in the first second';

const skipBuild = skipUnlessBuilt();
let skip = skipBuild;
let service;

before(async () => {
  if (skip) return;
  const found = await defaultService();
  if (found.skip) skip = found.skip;
  else service = found.service;
});

after(async () => {
  await service?.close();
});

// One start: the text the service received from the typed keys, or what went wrong.
async function oneStart() {
  const session = await startSession();
  let app;
  try {
    const since = await lastSeq(DEFAULT_URL);
    ({ app } = await startShell(session));
    const wid = await waitFor(
      async () => {
        const ids = await visibleWindowsOf(session, app.pid);
        for (const id of ids) if ((await windowTitle(session, id)) === CHATS_TITLE) return id;
        return null;
      },
      { timeoutMs: 30000, intervalMs: 20, what: `the window titled "${CHATS_TITLE}"` },
    );
    // At once, with real key presses to the focused window (the window takes the focus when it opens; a window
    // manager slower than the page gets it handed over first), at a fast typist's pace (25 ms a key), and nothing
    // awaited on the page.
    if ((await activeWindow(session)) !== wid) await xdotool(session, 'windowactivate', '--sync', wid);
    await xdotool(session, 'type', '--delay', '25', TYPED);
    await xdotool(session, 'key', 'ctrl+Return');
    const sent = await waitFor(
      async () =>
        (await serviceLog(DEFAULT_URL, { since, method: 'POST', path: '/workspace/tasks' })).find(
          (e) => e.status !== null,
        ) ?? null,
      { timeoutMs: 15000, what: 'the typed message to be sent' },
    ).catch(() => null);
    return sent ? String(sent.body?.inputText) : 'nothing sent (the keys reached no composer)';
  } finally {
    await app?.kill();
    await session.stop();
  }
}

test(`a fresh profile keeps every letter typed the moment the window is titled "${CHATS_TITLE}"`, async (t) => {
  if (skip) return t.skip(skip);
  const misses = [];
  for (let i = 1; i <= TRIES; i++) {
    const got = await oneStart();
    if (got !== TYPED) misses.push(`try ${i}: ${JSON.stringify(got)}`);
  }
  assert.deepEqual(misses, []);
});
