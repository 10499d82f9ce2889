// The deferred re-show asks the desktop to draw the user's attention to the window; the urgency hint comes down once
// the window has the focus, so no taskbar keeps flagging the window the user is in.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from './lib/session.mjs';
import { activeWindow, windowState, waitFor } from './lib/app.mjs';
import { skipUnlessBuilt, startMinimisedBeforeReshow, startShell, waitReshown } from './lib/shell.mjs';

const skip = skipUnlessBuilt();
let session;
before(async () => {
  if (!skip) session = await startSession();
});
after(async () => {
  await session?.stop();
});

// The hint is down while the window is the active one, after it went up at the re-show.
async function assertClearedOnceFocused(wid, hints, what) {
  await waitFor(async () => (await activeWindow(session)) === wid, { what: `${what}: the window to have the focus` });
  const state = await waitFor(
    async () => {
      const s = await windowState(session, wid);
      return !s.urgent && hints.changes() >= 2 ? s : null;
    },
    { intervalMs: 20, what: `${what}: the urgency hint to come down` },
  );
  assert.equal(state.urgent, false, what);
  assert.ok(hints.changes() >= 2, `${what}: the hint went up and came down (${hints.changes()} changes)`);
}

test('a window that has the focus at the re-show is asked for attention and not left flagged', { skip }, async () => {
  const { app, wid, hints } = await startShell(session);
  try {
    await waitFor(async () => (await activeWindow(session)) === wid, { what: 'the window to take the focus' });
    await waitReshown(session, wid);
    await assertClearedOnceFocused(wid, hints, 'focused at the re-show');
  } finally {
    await app.kill();
  }
});

test('a window minimised before the re-show is flagged until the focus comes back to it', { skip }, async () => {
  const started = await startMinimisedBeforeReshow(session);
  assert.ok(started, 'in five starts the window never stayed up long enough to be minimised before the re-show');
  const { app, wid, hints } = started;
  try {
    await waitReshown(session, wid);
    await assertClearedOnceFocused(wid, hints, 'minimised before the re-show');
    assert.equal((await windowState(session, wid)).minimized, false);
  } finally {
    await app.kill();
  }
});
