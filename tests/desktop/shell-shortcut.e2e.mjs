// The product's global shortcut Super+Shift+V, pressed through xdotool (XTEST).
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from './lib/session.mjs';
import { launchApp, windowState, xdotool, waitFor, toolPath, quietFor } from './lib/app.mjs';
import { skipUnlessBuilt, startShell, waitViewable, waitReshown } from './lib/shell.mjs';

// The quiet periods below have no sentinel: the program reports nothing of a key it leaves alone, and a wrong toggle
// would be a map or unmap the window manager makes in its own time, after nothing the test could do next.

const skip = skipUnlessBuilt();
let session;
before(async () => {
  if (!skip) session = await startSession();
});
after(async () => {
  await session?.stop();
});

test('each press toggles once: hide, then show with the focus', { skip }, async () => {
  const { app, wid } = await startShell(session);
  try {
    await waitReshown(session, wid);
    await xdotool(session, 'key', 'super+shift+v');
    await waitViewable(session, wid, false, 'the first press to hide');
    await quietFor(300, 'a toggle on the release would come after nothing the test can see');
    assert.equal((await windowState(session, wid)).viewable, false, 'the release did not toggle back');
    await xdotool(session, 'key', 'super+shift+v');
    await waitViewable(session, wid, true, 'the second press to show');
    await waitFor(async () => (await xdotool(session, 'getactivewindow')).trim() === wid, {
      what: 'the focus after the toggle',
    });
    // Neighbouring chords are not ours.
    await xdotool(session, 'key', 'super+v', 'shift+v', 'ctrl+super+shift+v');
    await quietFor(400, 'a chord that is not ours reaches the program as nothing it reports');
    assert.equal((await windowState(session, wid)).viewable, true);
  } finally {
    await app.kill();
  }
});

test('the toggle does not unminimise: a minimised window is hidden, then shown', { skip }, async () => {
  const { app, wid } = await startShell(session);
  try {
    await waitReshown(session, wid);
    await xdotool(session, 'windowminimize', wid);
    await waitFor(async () => (await windowState(session, wid)).minimized, { what: 'the minimise' });
    // A minimised window is still "visible" to the toolkit, so the first press hides it.
    await xdotool(session, 'key', 'super+shift+v');
    await waitFor(async () => (await windowState(session, wid)).wmState !== 'Iconic', {
      what: 'the hide to withdraw it',
    });
    assert.equal((await windowState(session, wid)).viewable, false);
    await xdotool(session, 'key', 'super+shift+v');
    await waitViewable(session, wid, true, 'the second press to show it');
  } finally {
    await app.kill();
  }
});

test(
  'with the chord grabbed by another client start-up succeeds and the press does nothing here',
  { skip },
  async () => {
    const grabber = launchApp(session, toolPath('key-grabber'));
    try {
      await grabber.waitForOutput(/^grabbed$/m);
      const { app, wid } = await startShell(session);
      try {
        await waitReshown(session, wid);
        await xdotool(session, 'key', 'super+shift+v');
        await grabber.waitForOutput(/^key$/m);
        await quietFor(
          400,
          'with the chord grabbed elsewhere the program is sent nothing, so nothing of it can report',
        );
        assert.equal((await windowState(session, wid)).viewable, true);
        assert.equal(app.proc.exitCode, null, 'still running');
      } finally {
        await app.kill();
      }
    } finally {
      await grabber.kill();
    }
  },
);
