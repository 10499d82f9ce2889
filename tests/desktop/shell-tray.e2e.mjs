// The product's tray: its indicators, and the menu's items read and activated over D-Bus.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSession } from './lib/session.mjs';
import { windowState, xdotool, waitFor, exitWithin, quietFor } from './lib/app.mjs';
import {
  MENU_LABELS,
  skipUnlessBuilt,
  startShell,
  shellIndicators,
  clickMenu,
  waitViewable,
  waitReshown,
} from './lib/shell.mjs';

const skip = skipUnlessBuilt();
let session;
before(async () => {
  if (!skip) session = await startSession();
});
after(async () => {
  await session?.stop();
});

// Width and height from a PNG's header.
function pngSize(file) {
  const b = fs.readFileSync(file);
  assert.equal(b.toString('latin1', 1, 4), 'PNG', `${file} is not a PNG`);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

test(
  'two indicators: the manifest one with the 512x512 image, the menu one with three items and no image',
  { skip },
  async () => {
    const { app } = await startShell(session);
    try {
      const { all, main, menu } = await shellIndicators(session, app.pid);
      assert.equal(all.length, 2);
      assert.equal(main.id, 'tray_icon_main');
      assert.deepEqual(pngSize(main.iconName), [512, 512]);
      assert.match(menu.id, new RegExp(`^tray_icon_${app.pid}_1$`), 'menu icon id made of the pid and a counter');
      assert.equal(fs.existsSync(menu.iconName), false, 'no image file behind the menu icon');
      assert.deepEqual(
        menu.layout.map((i) => i.label),
        MENU_LABELS,
      );
      assert.ok(
        menu.layout.every((i) => i.enabled && i.visible && i.type === 'standard'),
        JSON.stringify(menu.layout),
      );
    } finally {
      await app.kill();
    }
  },
);

test('Hide hides, Hide again changes nothing, Show Varnu brings it back focused, Quit exits 0', { skip }, async () => {
  const { app, wid } = await startShell(session);
  const { main, menu } = await shellIndicators(session, app.pid);
  await waitReshown(session, wid);
  await clickMenu(session, menu, 'Hide');
  await waitViewable(session, wid, false, 'Hide to hide the window');
  await clickMenu(session, menu, 'Hide');
  // Show Varnu would end in the same state, so nothing the program or the test could do next tells.
  await quietFor(300, 'a wrong show would be mapped by the window manager in its own time');
  assert.equal((await windowState(session, wid)).viewable, false);
  await clickMenu(session, menu, 'Show Varnu');
  await waitViewable(session, wid, true, 'Show Varnu to show the window');
  await waitFor(async () => (await xdotool(session, 'getactivewindow')).trim() === wid, {
    what: 'the focus after Show',
  });
  assert.equal(app.proc.exitCode, null);

  await clickMenu(session, menu, 'Quit');
  const end = await exitWithin(app, 10000);
  assert.deepEqual(end, { code: 0, signal: null });
  assert.equal(fs.existsSync(path.dirname(main.iconName)), false, 'tray image folder removed at exit');
});

// The program asks only for show and focus, never for unminimise; on X11 a minimised window cannot take the
// focus while iconified, so the window manager's activation restores it. What must hold: it ends shown and focused.
test('Show Varnu on a minimised window: the focus request brings it back focused', { skip }, async () => {
  const { app, wid } = await startShell(session);
  try {
    const { menu } = await shellIndicators(session, app.pid);
    await waitReshown(session, wid);
    await xdotool(session, 'windowminimize', wid);
    await waitFor(async () => (await windowState(session, wid)).minimized, { what: 'the minimise' });
    await clickMenu(session, menu, 'Show Varnu');
    await waitFor(async () => (await xdotool(session, 'getactivewindow')).trim() === wid, {
      what: 'the focus after Show',
    });
    const state = await windowState(session, wid);
    assert.equal(state.viewable, true);
    assert.equal(app.proc.exitCode, null);
  } finally {
    await app.kill();
  }
});
