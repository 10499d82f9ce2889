// The runtime's tray icons, global shortcut and the harness's drop helper on a real session, through the
// tray-host stand-in program (built from the same runtime sources as the product).
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSession } from './lib/session.mjs';
import { launchApp, findWindow, windowState, toolPath, waitFor, xdotool, quietFor } from './lib/app.mjs';
import { listIndicators, getMenuLayout, clickMenuItem } from './lib/dbus.mjs';
import { dropFiles } from './lib/drop.mjs';
import { skipOrFail } from './lib/util.mjs';

const host = toolPath('tray-host');
const built = !skipOrFail(!fs.existsSync(host) && 'tray-host not built');
let session;

before(async () => {
  if (built) session = await startSession();
});
after(async () => {
  await session?.stop();
});

async function startHost(title) {
  const app = launchApp(session, host, { args: [title] });
  const [, mainId, menuId, mainIcon] = await app.waitForOutput(/^ready (\S+) (\S+) (\S+)$/m);
  const wid = await findWindow(session, title, 10000, { pid: app.pid });
  return { app, wid, mainId, menuId, mainIcon };
}

async function menuIndicator(app, menuId) {
  return waitFor(async () => (await listIndicators(session, { pid: app.pid })).find((i) => i.id === menuId), {
    timeoutMs: 10000,
    what: `indicator ${menuId}`,
  });
}

test(
  'two indicators: the image one and the menu one with three items',
  { skip: !built && 'tray-host not built' },
  async () => {
    const { app, mainId, menuId, mainIcon } = await startHost('Host A');
    try {
      assert.equal(mainId, 'tray_icon_main');
      assert.match(menuId, new RegExp(`^tray_icon_${app.pid}_1$`));
      const items = await waitFor(
        async () => {
          const found = await listIndicators(session, { pid: app.pid });
          return found.length >= 2 ? found : null;
        },
        { timeoutMs: 10000, what: 'two indicators' },
      );
      assert.deepEqual(items.map((i) => i.id).sort(), [mainId, menuId].sort());

      const main = items.find((i) => i.id === mainId);
      assert.equal(main.iconName, mainIcon);
      const png = fs.readFileSync(main.iconName);
      assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      assert.ok(main.iconName.startsWith(session.dirs.tmp), 'image written under the temporary directory');
      assert.deepEqual(await getMenuLayout(session, main.busName, main.menuPath), []);

      const withMenu = items.find((i) => i.id === menuId);
      assert.equal(fs.existsSync(withMenu.iconName), false, 'no image file for the menu icon');
      assert.ok(fs.existsSync(path.dirname(withMenu.iconName)), 'its private folder exists');
      const layout = await getMenuLayout(session, withMenu.busName, withMenu.menuPath);
      assert.deepEqual(
        layout.map((i) => i.label),
        ['Show Varnu', 'Hide', 'Quit'],
      );
      assert.ok(layout.every((i) => i.enabled && i.visible && i.type === 'standard'));
    } finally {
      await app.kill();
    }
  },
);

test(
  'menu Hide, Show, Quit act on the window and Quit exits 0 and removes the image folders',
  { skip: !built && 'tray-host not built' },
  async () => {
    const { app, wid, menuId, mainIcon } = await startHost('Host B');
    const ind = await menuIndicator(app, menuId);
    const layout = await getMenuLayout(session, ind.busName, ind.menuPath);
    const byLabel = Object.fromEntries(layout.map((i) => [i.label, i.id]));

    await clickMenuItem(session, ind.busName, ind.menuPath, byLabel.Hide);
    await waitFor(async () => !(await windowState(session, wid)).viewable, { what: 'the window to hide' });
    await clickMenuItem(session, ind.busName, ind.menuPath, byLabel.Hide); // hiding a hidden window changes nothing
    await app.waitForOutput(/menu hide\nmenu hide\n/);
    await quietFor(200, 'a wrong show would be mapped by the window manager in its own time');
    assert.equal((await windowState(session, wid)).viewable, false);

    await clickMenuItem(session, ind.busName, ind.menuPath, byLabel['Show Varnu']);
    await waitFor(async () => (await windowState(session, wid)).viewable, { what: 'the window to show' });

    await clickMenuItem(session, ind.busName, ind.menuPath, byLabel.Quit);
    const end = await app.exited;
    assert.deepEqual(end, { code: 0, signal: null });
    assert.match(app.stdout(), /menu hide\nmenu hide\nmenu show\nmenu quit\n/);
    assert.equal(fs.existsSync(path.dirname(mainIcon)), false, 'image folder removed at exit');
    assert.equal(fs.existsSync(path.dirname(ind.iconName)), false, 'menu icon folder removed at exit');
  },
);

test(
  'Super+Shift+V toggles once per press; releases and other chords do nothing',
  { skip: !built && 'tray-host not built' },
  async () => {
    const { app, wid } = await startHost('Host C');
    try {
      const toggles = () => (app.stdout().match(/^toggle /gm) ?? []).length;
      await xdotool(session, 'key', 'super+shift+v');
      await waitFor(async () => !(await windowState(session, wid)).viewable, { what: 'the toggle to hide' });
      await xdotool(session, 'key', 'super+shift+v');
      await waitFor(async () => (await windowState(session, wid)).viewable, { what: 'the toggle to show' });
      await xdotool(session, 'key', 'super+v', 'shift+v', 'ctrl+shift+v');
      // The chord once more as a sentinel: the keys before it have been handled once it is.
      await xdotool(session, 'key', 'super+shift+v');
      await app.waitForOutput(/toggle hide\ntoggle show\ntoggle hide\n/);
      assert.equal(toggles(), 3, 'the other chords toggled nothing');
      assert.match(app.stdout(), /toggle hide\ntoggle show\ntoggle hide\n/);
    } finally {
      await app.kill();
    }
  },
);

test(
  'with the chord held by another client start-up succeeds and the chord does not reach us',
  { skip: !built && 'tray-host not built' },
  async () => {
    const grabber = launchApp(session, toolPath('key-grabber'));
    try {
      await grabber.waitForOutput(/^grabbed$/m);
      const { app, wid } = await startHost('Host D');
      try {
        await xdotool(session, 'key', 'super+shift+v');
        await grabber.waitForOutput(/^key$/m);
        await quietFor(
          300,
          'with the chord grabbed elsewhere the program is sent nothing, so nothing of it can report',
        );
        assert.doesNotMatch(app.stdout(), /toggle/);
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

test(
  'dropFiles delivers real XDND drops in order with decoded paths',
  { skip: !built && 'tray-host not built' },
  async () => {
    const { app, wid } = await startHost('Host E');
    try {
      const dir = fs.mkdtempSync(path.join(session.dirs.tmp, 'drop-'));
      const files = ['plain.txt', 'with blank and ünïcode.md'].map((name) => {
        const p = path.join(dir, name);
        fs.writeFileSync(p, name);
        return p;
      });
      await dropFiles(session, wid, files);
      await app.waitForOutput(/drop .*md\n/);
      const dropped = [...app.stdout().matchAll(/^drop (.*)$/gm)].map((m) => m[1]);
      assert.deepEqual(dropped, files);
    } finally {
      await app.kill();
    }
  },
);
