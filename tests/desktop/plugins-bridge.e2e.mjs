// The rest of the granted runtime surface through the real bridge in the real window: dialogs, images and
// resources, page tray icons with menus on the bus, notifications to a notification service on the test bus, and
// page global shortcuts.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { pageBridge, startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';
import {
  findWindow,
  searchWindows,
  windowGeometry,
  windowUnderPointer,
  xdotool,
  waitFor,
  toolPath,
} from './lib/app.mjs';
import { listIndicators, getMenuLayout, clickMenuItem, getProperty } from './lib/dbus.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { repoRoot, terminate } from './lib/util.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation');
let session;
let wd;

const { inPage, invoke } = pageBridge(() => wd);

async function value(cmd, args) {
  const r = await invoke(cmd, args);
  assert.equal(r.ok, true, `${cmd}: ${r.error}`);
  return r.value;
}

// Starts a call that stays open (a dialog) without waiting; its outcome lands in window.__pending[key].
async function startCall(key, cmd, args) {
  await wd.execute(
    `
    const [key, cmd, args] = arguments;
    window.__pending = window.__pending || {};
    window.__RT_INTERNALS__.invoke(cmd, args).then(
      (value) => { window.__pending[key] = { ok: true, value }; },
      (error) => { window.__pending[key] = { ok: false, error }; });`,
    [key, cmd, args],
  );
}

const outcome = (key, what) =>
  waitFor(async () => wd.execute('return (window.__pending || {})[arguments[0]] || null;', [key]), {
    timeoutMs: 10000,
    what,
  });

// Collects every delivery of `event` in the page under window.__events[event].
async function collect(event) {
  return inPage(
    `
    window.__events = window.__events || {};
    window.__events[a[0]] = [];
    const handler = rt.transformCallback((message) => window.__events[a[0]].push(message.payload));
    return rt.invoke('plugin:event|listen', { event: a[0], target: { kind: 'Any' }, handler });`,
    [event],
  );
}
const received = async (event) => wd.execute('return (window.__events || {})[arguments[0]] || [];', [event]);

// A small PNG: `pixels` rows of [r, g, b, a].
function png(pixels) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const height = pixels.length;
  const width = pixels[0].length;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA
  const raw = Buffer.concat(pixels.map((row) => Buffer.from([0, ...row.flat()])));
  return [
    ...Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', zlib.deflateSync(raw)),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  ];
}

async function dialogWindow(title) {
  return waitFor(async () => (await searchWindows(session, title, { onlyVisible: true }))[0] ?? null, {
    timeoutMs: 10000,
    what: `the dialog "${title}"`,
  });
}

async function pressIn(wid, key) {
  await xdotool(session, 'windowactivate', '--sync', wid);
  await xdotool(session, 'key', key);
}

before(async () => {
  if (skip) return;
  ({ session, wd } = await startBridgeWindow());
});
after(() => stopBridgeWindow({ wd, session }));

test('a message dialog answers the button that closed it, by key', { skip }, async () => {
  const cases = [
    // [title, args, key, answer]
    ['Plugins message Ok', { message: 'Saved.' }, 'Return', 'Ok'],
    ['Plugins message Cancel', { message: 'Leave?', kind: 'warning', buttons: 'OkCancel' }, 'Escape', 'Cancel'],
    ['Plugins message Custom', { message: 'Ship it?', buttons: { yes: 'Ship', no: 'Wait' } }, 'Return', 'Ship'],
  ];
  for (const [title, args, key, answer] of cases) {
    await startCall(title, 'plugin:dialog|message', { title, ...args });
    const wid = await dialogWindow(title);
    assert.equal(
      await wd.execute('return (window.__pending || {})[arguments[0]] || null;', [title]),
      null,
      'the call stays open while the dialog is shown',
    );
    await pressIn(wid, key);
    assert.deepEqual(await outcome(title, `the answer of "${title}"`), { ok: true, value: answer }, title);
    await waitFor(async () => (await searchWindows(session, title, { onlyVisible: true })).length === 0, {
      what: 'the dialog to close',
    });
  }
  const bad = await invoke('plugin:dialog|message', { message: 'x', kind: 'loud' });
  assert.equal(bad.ok, false);
  assert.match(bad.error, /^invalid args `kind` for command `message`: unknown variant `loud`/);
  const missing = await invoke('plugin:dialog|message', {});
  assert.equal(
    missing.error,
    'invalid args `message` for command `message`: command message missing required key message',
  );
});

test(
  'the file chooser answers null when cancelled and the path when accepted, for open and save',
  { skip },
  async () => {
    for (const [cmd, title] of [
      ['plugin:dialog|open', 'Plugins pick a file'],
      ['plugin:dialog|save', 'Plugins save as'],
    ]) {
      await startCall(title, cmd, { options: { title, filters: [{ name: 'Text', extensions: ['txt'] }] } });
      const wid = await dialogWindow(title);
      await pressIn(wid, 'Escape');
      assert.deepEqual(await outcome(title, `the answer of ${cmd}`), { ok: true, value: null }, cmd);
    }
    // Accepted with Enter, the chooser answers the file it was opened on, and save answers the name typed in.
    const picked = path.join(session.dirs.home, 'pick-me.txt');
    fs.writeFileSync(picked, 'x');
    await startCall('accepted', 'plugin:dialog|open', {
      options: { title: 'Plugins accept a file', defaultPath: picked },
    });
    await pressIn(await dialogWindow('Plugins accept a file'), 'Return');
    assert.deepEqual(await outcome('accepted', 'the chosen file'), { ok: true, value: picked });
    const target = path.join(session.dirs.home, 'saved-as.txt');
    await startCall('saved', 'plugin:dialog|save', { options: { title: 'Plugins save here', defaultPath: target } });
    await pressIn(await dialogWindow('Plugins save here'), 'Return');
    assert.deepEqual(await outcome('saved', 'the save target'), { ok: true, value: target });
    assert.equal(fs.existsSync(target), false, "save only names the file; writing it is the caller's");
    // The page still works after the choosers went.
    assert.equal(await value('plugin:os|os_type', {}), 'linux');
  },
);

test('an image made from bytes reports its size and pixels, and goes when closed', { skip }, async () => {
  const red = [255, 0, 0, 255];
  const clear = [0, 0, 255, 0];
  const rid = await value('plugin:image|from_bytes', {
    bytes: png([
      [red, clear, red],
      [clear, red, clear],
    ]),
  });
  assert.equal(typeof rid, 'number');
  assert.deepEqual(await value('plugin:image|size', { rid }), { width: 3, height: 2 });
  assert.deepEqual(await value('plugin:image|rgba', { rid }), [red, clear, red, clear, red, clear].flat());

  const raw = await value('plugin:image|new', { rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1 });
  assert.deepEqual(await value('plugin:image|size', { rid: raw }), { width: 2, height: 1 });

  const refusals = [
    ['plugin:image|from_bytes', { bytes: [1, 2, 3, 4] }, /^the image could not be decoded/],
    [
      'plugin:image|from_bytes',
      { bytes: [1, 300] },
      /^invalid args `bytes` for command `from_bytes`: invalid value: 300/,
    ],
    ['plugin:image|new', { rgba: [1, 2, 3], width: 1, height: 1 }, /does not match 1x1 RGBA/],
    [
      'plugin:image|from_path',
      { path: '/nonexistent/plugins.png' },
      /^failed to read the image \/nonexistent\/plugins.png/,
    ],
  ];
  for (const [cmd, args, pattern] of refusals) {
    const r = await invoke(cmd, args);
    assert.equal(r.ok, false, cmd);
    assert.match(r.error, pattern, cmd);
  }

  assert.deepEqual(await invoke('plugin:resources|close', { rid }), { ok: true, value: null });
  assert.deepEqual(await invoke('plugin:image|size', { rid }), {
    ok: false,
    error: `resource id ${rid} is invalid`,
    type: 'string',
  });
  assert.deepEqual(await invoke('plugin:resources|close', { rid }), {
    ok: false,
    error: `resource id ${rid} is invalid`,
    type: 'string',
  });
});

test('a page tray icon is on the bus with its menu, and its item reaches the page as an event', { skip }, async () => {
  assert.equal((await collect('rt://menu-event')).ok, true);
  const [itemRid, itemId] = await value('plugin:menu|new', {
    kind: 'MenuItem',
    options: { id: 'say-hello', text: 'Say hello' },
  });
  assert.equal(itemId, 'say-hello');
  const [checkRid] = await value('plugin:menu|new', {
    kind: 'Check',
    options: { id: 'mute', text: 'Mute', checked: false },
  });
  const [menuRid] = await value('plugin:menu|new', {
    kind: 'Menu',
    options: { items: [[itemRid, 'MenuItem'], { item: 'Separator' }, [checkRid, 'Check']] },
  });
  const items = await value('plugin:menu|items', { rid: menuRid, kind: 'Menu' });
  assert.deepEqual(
    items.map(([, id, kind]) => [id, kind]).filter(([, k]) => k !== 'Predefined'),
    [
      ['say-hello', 'MenuItem'],
      ['mute', 'Check'],
    ],
  );
  const icon = await value('plugin:image|from_bytes', {
    bytes: png([
      [
        [0, 128, 0, 255],
        [0, 128, 0, 255],
      ],
    ]),
  });
  const [trayRid, trayId] = await value('plugin:tray|new', {
    options: { id: 'plugins_check', icon, menu: [menuRid, 'Menu'], tooltip: 'Plugins check' },
  });
  assert.equal(trayId, 'plugins_check');

  const indicator = await waitFor(
    async () => {
      const found = (await listIndicators(session)).find((i) => i.id === 'tray_icon_plugins_check');
      if (!found?.menuPath) return null;
      const layout = await getMenuLayout(session, found.busName, found.menuPath);
      return layout.some((l) => l.label === 'Say hello') ? { ...found, layout } : null;
    },
    { timeoutMs: 15000, what: 'the page tray icon with its menu on the bus' },
  );
  assert.deepEqual(
    indicator.layout.filter((l) => l.type !== 'separator').map((l) => l.label),
    ['Say hello', 'Mute'],
  );

  const hello = indicator.layout.find((l) => l.label === 'Say hello');
  await clickMenuItem(session, indicator.busName, indicator.menuPath, hello.id);
  await waitFor(async () => (await received('rt://menu-event')).length > 0, { what: 'the menu event in the page' });
  assert.deepEqual(await received('rt://menu-event'), [{ id: 'say-hello' }]);

  // A change of the item shows on the bus; the check item toggles its state when activated.
  assert.equal(
    (await invoke('plugin:menu|set_text', { rid: itemRid, kind: 'MenuItem', text: 'Say goodbye' })).ok,
    true,
  );
  const renamed = await waitFor(
    async () => {
      const layout = await getMenuLayout(session, indicator.busName, indicator.menuPath);
      return layout.some((l) => l.label === 'Say goodbye') ? layout : null;
    },
    { what: 'the renamed item on the bus' },
  );
  await clickMenuItem(session, indicator.busName, indicator.menuPath, renamed.find((l) => l.label === 'Mute').id);
  await waitFor(async () => (await received('rt://menu-event')).length > 1, { what: 'the check item event' });
  assert.deepEqual((await received('rt://menu-event'))[1], { id: 'mute' });
  assert.equal(await value('plugin:menu|is_checked', { rid: checkRid, kind: 'Check' }), true);

  // The image is handed to the indicator as a PNG file of the icon's size.
  const pngSize = (file) => {
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47], `${file} is a PNG`);
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
  };
  assert.deepEqual(pngSize(indicator.iconName), [2, 1]);

  // The page finds its own icon by id, and can change it.
  assert.equal(typeof (await value('plugin:tray|get_by_id', { id: 'plugins_check' })), 'number');
  const bigger = await value('plugin:image|new', { rgba: new Array(4 * 4 * 4).fill(200), width: 4, height: 4 });
  for (const [cmd, args] of [
    ['set_title', { title: 'Checks' }],
    ['set_tooltip', { tooltip: 'Still checking' }],
    ['set_icon', { icon: bigger }],
    ['set_visible', { visible: false }],
    ['set_icon_as_template', { asTemplate: true }],
  ]) {
    assert.deepEqual(await invoke(`plugin:tray|${cmd}`, { rid: trayRid, ...args }), { ok: true, value: null }, cmd);
  }
  const item = 'org.kde.StatusNotifierItem';
  const prop = (name) => getProperty(session, indicator.busName, indicator.path, item, name);
  await waitFor(async () => (await prop('Status')).includes("'Passive'"), { what: 'the hidden icon to be passive' });
  assert.match(await prop('Title'), /'Still checking'/);
  const newIcon = await waitFor(
    async () => {
      const name = (await prop('IconName')).match(/'([^']*)'/)?.[1];
      return name && name !== indicator.iconName ? name : null;
    },
    { what: 'the new icon file' },
  );
  assert.deepEqual(pngSize(newIcon), [4, 4]);
  assert.equal(fs.existsSync(indicator.iconName), false, 'the old image file is gone');
  assert.equal((await invoke('plugin:tray|set_visible', { rid: trayRid, visible: true })).ok, true);
  await waitFor(async () => (await prop('Status')).includes("'Active'"), { what: 'the shown icon to be active' });
  const dup = await invoke('plugin:tray|new', { options: { id: 'plugins_check' } });
  assert.equal(dup.error, 'a tray icon with the id "plugins_check" already exists');

  assert.deepEqual(await invoke('plugin:tray|remove_by_id', { id: 'plugins_check' }), { ok: true, value: null });
  await waitFor(async () => !(await listIndicators(session)).some((i) => i.id === 'tray_icon_plugins_check'), {
    what: 'the removed icon to leave the bus',
  });
  assert.equal(fs.existsSync(path.dirname(newIcon)), false, "the icon's image folder is removed with it");
  assert.deepEqual(await invoke('plugin:tray|set_title', { rid: trayRid, title: 'gone' }), {
    ok: false,
    error: `resource id ${trayRid} is invalid`,
    type: 'string',
  });
});

test("the shell's own tray icons are neither found nor removed by the page", { skip }, async () => {
  const shellMenu = await waitFor(
    async () => (await listIndicators(session)).find((i) => /^tray_icon_\d+_1$/.test(i.id)),
    { timeoutMs: 15000, what: "the shell's menu icon" },
  );
  const shellMenuId = shellMenu.id.replace(/^tray_icon_(\d+)_(\d+)$/, '$1-$2');
  for (const id of ['main', shellMenuId]) {
    assert.deepEqual(await invoke('plugin:tray|get_by_id', { id }), { ok: true, value: null }, id);
    assert.deepEqual(await invoke('plugin:tray|remove_by_id', { id }), { ok: true, value: null }, id);
    const taken = await invoke('plugin:tray|new', { options: { id } });
    assert.equal(taken.error, `tray icon id "${id}" is reserved by the application`, id);
  }
  const after = await listIndicators(session);
  assert.ok(
    after.some((i) => i.id === shellMenu.id),
    'the menu icon is still on the bus',
  );
  assert.ok(
    after.some((i) => i.id === 'tray_icon_main'),
    'the configured icon is still on the bus',
  );
});

test('a notification reaches the notification service on the session bus', { skip }, async () => {
  const server = spawn(toolPath('notify-server'), [], { env: session.env, stdio: ['pipe', 'pipe', 'pipe'] });
  let out = '';
  server.stdout.on('data', (d) => (out += d));
  const lines = () =>
    out
      .split('\n')
      .filter((l) => l.startsWith('{'))
      .map((l) => JSON.parse(l));
  try {
    await waitFor(() => out.includes('ready'), { what: 'the notification server' });
    assert.deepEqual(
      await invoke('plugin:notification|notify', {
        options: { id: 7, title: 'Build done', body: 'All green', sound: 'complete' },
      }),
      { ok: true, value: null },
    );
    const first = await waitFor(() => lines().find((l) => l.method === 'Notify'), { what: 'the Notify call' });
    assert.equal(first.summary, 'Build done');
    assert.equal(first.body, 'All green');
    assert.equal(first.app, 'Varnu');
    assert.equal(first.replaces, 0);
    assert.deepEqual(first.hints, ['sound-name']);

    // The same page id replaces the shown notification; cancel closes it.
    assert.equal(
      (await invoke('plugin:notification|show', { options: { id: 7, title: 'Build done again' } })).ok,
      true,
    );
    const second = await waitFor(() => lines().filter((l) => l.method === 'Notify')[1], { what: 'the second Notify' });
    assert.equal(second.replaces, first.id);
    assert.equal((await invoke('plugin:notification|cancel', { notifications: [7, 99] })).ok, true);
    const closed = await waitFor(() => lines().find((l) => l.method === 'CloseNotification'), {
      what: 'CloseNotification',
    });
    assert.equal(closed.id, first.id);

    const missing = await invoke('plugin:notification|notify', { options: { body: 'no title' } });
    assert.equal(missing.error, 'invalid args `title` for command `notify`: command notify missing required key title');
  } finally {
    server.stdin.end();
    await terminate(server);
  }
  // Without a service on the bus the page hears of the failure.
  const failed = await invoke('plugin:notification|notify', { options: { title: 'Nobody listens' } });
  assert.equal(failed.ok, false);
  assert.match(failed.error, /^failed to show the notification: /);
});

test('notification commands without a Linux counterpart answer one convention', { skip }, async () => {
  const cases = [
    ['is_permission_granted', {}, true],
    ['request_permission', {}, 'granted'],
    ['permission_state', {}, 'granted'],
    ['check_permissions', {}, 'granted'],
    ['get_pending', {}, []],
    ['get_active', {}, []],
    ['list_channels', {}, []],
    ['create_channel', { id: 'builds', name: 'Builds' }, null],
    ['delete_channel', { id: 'builds' }, null],
    ['register_action_types', { types: [] }, null],
    ['register_listener', { event: 'actionPerformed', handler: 1 }, null],
    ['remove_active', { notifications: [{ id: 1 }] }, null],
  ];
  for (const [cmd, args, answer] of cases)
    assert.deepEqual(await invoke(`plugin:notification|${cmd}`, args), { ok: true, value: answer }, cmd);
});

test(
  "a page shortcut is delivered when pressed and silent once unregistered; the shell's is refused",
  { skip },
  async () => {
    assert.equal((await collect('rt://global-shortcut')).ok, true);
    assert.deepEqual(await invoke('plugin:global-shortcut|register', { shortcuts: ['Ctrl+Alt+K'], handler: 0 }), {
      ok: true,
      value: null,
    });
    await xdotool(session, 'key', 'ctrl+alt+k');
    await waitFor(async () => (await received('rt://global-shortcut')).length >= 2, {
      what: 'the press and release in the page',
    });
    const events = await received('rt://global-shortcut');
    assert.deepEqual(
      events.map((e) => e.state),
      ['Pressed', 'Released'],
    );
    assert.deepEqual(events[0], { shortcut: 'Ctrl+Alt+K', id: 'control+alt+KeyK', state: 'Pressed' });

    const again = await invoke('plugin:global-shortcut|register', { shortcuts: ['ctrl+alt+KeyK'] });
    assert.equal(again.error, 'shortcut "control+alt+KeyK" is already registered');

    assert.deepEqual(await invoke('plugin:global-shortcut|unregister', { shortcuts: ['Ctrl+Alt+K'] }), {
      ok: true,
      value: null,
    });
    await xdotool(session, 'key', 'ctrl+alt+k');
    // A sentinel shortcut pressed after it: the key before it has been handled once the sentinel's release is in.
    assert.deepEqual(await invoke('plugin:global-shortcut|register', { shortcuts: ['Ctrl+Alt+L'], handler: 0 }), {
      ok: true,
      value: null,
    });
    await xdotool(session, 'key', 'ctrl+alt+l');
    await waitFor(
      async () =>
        (await received('rt://global-shortcut')).some((e) => e.shortcut === 'Ctrl+Alt+L' && e.state === 'Released'),
      { what: 'the sentinel shortcut in the page' },
    );
    const withSentinel = await received('rt://global-shortcut');
    assert.equal(withSentinel.length - 2, 2, 'no delivery after unregister');
    assert.deepEqual(
      withSentinel.slice(2).map((e) => [e.shortcut, e.state]),
      [
        ['Ctrl+Alt+L', 'Pressed'],
        ['Ctrl+Alt+L', 'Released'],
      ],
    );
    assert.deepEqual(await invoke('plugin:global-shortcut|unregister', { shortcuts: ['Ctrl+Alt+L'] }), {
      ok: true,
      value: null,
    });

    // The shell's toggle is in the same table: the page can neither take it nor drop it.
    const taken = await invoke('plugin:global-shortcut|register', { shortcuts: ['Super+Shift+V'] });
    assert.equal(taken.error, 'shortcut "shift+super+KeyV" is already registered');
    const dropped = await invoke('plugin:global-shortcut|unregister', { shortcuts: ['super+shift+v'] });
    assert.equal(dropped.error, 'shortcut "shift+super+KeyV" is not registered');

    // All or nothing: a list with a taken combination leaves none of its others registered.
    const mixed = await invoke('plugin:global-shortcut|register', { shortcuts: ['Ctrl+Alt+J', 'Super+Shift+V'] });
    assert.equal(mixed.ok, false);
    assert.deepEqual(await invoke('plugin:global-shortcut|register', { shortcuts: ['Ctrl+Alt+J'] }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await invoke('plugin:global-shortcut|unregister', { shortcuts: ['Ctrl+Alt+J'] }), {
      ok: true,
      value: null,
    });
    const bad = await invoke('plugin:global-shortcut|register', { shortcuts: ['Ctrl+Nope+K'] });
    assert.equal(bad.ok, false);
    assert.match(bad.error, /^invalid args `shortcuts` for command `register`: /);
  },
);

test('menus: default menu, item state and refusals', { skip }, async () => {
  const [defRid] = await value('plugin:menu|create_default', {});
  const top = await value('plugin:menu|items', { rid: defRid, kind: 'Menu' });
  const texts = [];
  for (const [rid, , kind] of top) texts.push(await value('plugin:menu|text', { rid, kind }));
  assert.deepEqual(texts, ['File', 'Edit', 'View', 'Window', 'Help']);

  const [rid] = await value('plugin:menu|new', {
    kind: 'MenuItem',
    options: { text: 'Plain', accelerator: 'CmdOrCtrl+P' },
  });
  assert.equal(await value('plugin:menu|is_enabled', { rid, kind: 'MenuItem' }), true);
  assert.equal((await invoke('plugin:menu|set_enabled', { rid, kind: 'MenuItem', enabled: false })).ok, true);
  assert.equal(await value('plugin:menu|is_enabled', { rid, kind: 'MenuItem' }), false);
  const [subRid, subId] = await value('plugin:menu|new', {
    kind: 'Submenu',
    options: { text: 'More', items: [[rid, 'MenuItem']] },
  });
  assert.deepEqual(await value('plugin:menu|get', { rid: subRid, kind: 'Submenu', id: 'nothing' }), null);
  assert.equal((await value('plugin:menu|remove_at', { rid: subRid, kind: 'Submenu', position: 0 }))[0], rid);
  assert.deepEqual(await value('plugin:menu|items', { rid: subRid, kind: 'Submenu' }), []);

  const refusals = [
    ['new', { kind: 'Gadget', options: {} }, /^invalid args `kind` for command `new`: unknown menu kind `Gadget`/],
    ['new', { kind: 'MenuItem', options: { accelerator: 'Ctrl+Nope+P' } }, /^invalid args `accelerator`/],
    ['is_checked', { rid, kind: 'MenuItem' }, /^`is_checked` does not apply to a MenuItem$/],
    [
      'text',
      { rid, kind: 'Check' },
      new RegExp(`^invalid args \`rid\` for command \`text\`: resource ${rid} is a MenuItem, not a Check$`),
    ],
    ['append', { rid: subRid, kind: 'Submenu', items: [[subRid, 'Submenu']] }, /^a submenu cannot contain itself$/],
    [
      'insert',
      { rid: subRid, kind: 'Submenu', items: [[rid, 'MenuItem']], position: 5 },
      /^position 5 is past the end/,
    ],
    ['text', { rid: 99999, kind: 'MenuItem' }, /^resource id 99999 is invalid$/],
  ];
  for (const [cmd, args, pattern] of refusals) {
    const r = await invoke(`plugin:menu|${cmd}`, args);
    assert.equal(r.ok, false, cmd);
    assert.match(r.error, pattern, cmd);
  }
  assert.equal(subId.startsWith('menu-item-'), true);
});

test('a pop-up menu and a window menu bar deliver their items to the page', { skip }, async () => {
  assert.equal((await collect('rt://menu-event')).ok, true);
  const title = await value('plugin:window|title', { label: 'main' });
  const wid = await findWindow(session, title);
  const geo = await windowGeometry(session, wid);

  // A pop-up at a point of the page: its first item lies just below and right of that point, where the main window
  // is under the pointer until the pop-up covers it.
  await xdotool(session, 'mousemove', geo.x + 60, geo.y + 52);
  const underPopup = await windowUnderPointer(session);
  const [popRid] = await value('plugin:menu|new', {
    kind: 'Menu',
    options: { items: [{ id: 'pop-one', text: 'Pop one' }] },
  });
  assert.deepEqual(await invoke('plugin:menu|popup', { rid: popRid, kind: 'Menu', at: { x: 40, y: 40 } }), {
    ok: true,
    value: null,
  });
  await waitFor(async () => (await windowUnderPointer(session)) !== underPopup, {
    intervalMs: 20,
    what: 'the pop-up menu under the pointer',
  });
  await xdotool(session, 'click', 1);
  await waitFor(async () => (await received('rt://menu-event')).some((e) => e.id === 'pop-one'), {
    what: 'the pop-up item event',
  });

  // A menu bar above the page: the page keeps working below it, and its item is clicked at the window's top.
  const before = await value('plugin:webview|webview_size', {});
  const [barRid] = await value('plugin:menu|new', {
    kind: 'Menu',
    options: { items: [{ text: 'Bar', items: [{ id: 'bar-one', text: 'Bar one' }] }] },
  });
  assert.deepEqual(await invoke('plugin:menu|set_as_window_menu', { rid: barRid, kind: 'Menu' }), {
    ok: true,
    value: null,
  });
  const after = await waitFor(
    async () => {
      const size = await value('plugin:webview|webview_size', {});
      return size.height < before.height ? size : null;
    },
    { what: 'the web view to make room for the menu bar' },
  );
  assert.equal(after.width, before.width);
  // The bar's submenu opens on a click; its item lies below the bar, where the main window is until it opens.
  await xdotool(session, 'mousemove', geo.x + 40, geo.y + 40);
  const underSubmenu = await windowUnderPointer(session);
  await xdotool(session, 'mousemove', geo.x + 15, geo.y + 10);
  await xdotool(session, 'click', 1);
  await xdotool(session, 'mousemove', geo.x + 40, geo.y + 40);
  await waitFor(async () => (await windowUnderPointer(session)) !== underSubmenu, {
    intervalMs: 20,
    what: 'the submenu under the pointer',
  });
  await xdotool(session, 'click', 1);
  await waitFor(async () => (await received('rt://menu-event')).some((e) => e.id === 'bar-one'), {
    what: 'the menu bar item event',
  });
  // Setting another menu answers the one it replaces.
  const [otherRid] = await value('plugin:menu|new', {
    kind: 'Menu',
    options: { items: [{ id: 'bar-two', text: 'Bar two' }] },
  });
  const previous = await value('plugin:menu|set_as_window_menu', { rid: otherRid, kind: 'Menu' });
  assert.equal(previous[0], barRid);
  // The application menu is every window's menu bar here.
  const [appRid] = await value('plugin:menu|new', { kind: 'Menu', options: { items: [{ text: 'App', items: [] }] } });
  assert.equal((await value('plugin:menu|set_as_app_menu', { rid: appRid, kind: 'Menu' }))[0], otherRid);
  const refused = await invoke('plugin:menu|set_as_window_menu', {
    rid: (await value('plugin:menu|new', { kind: 'Submenu', options: {} }))[0],
    kind: 'Submenu',
  });
  assert.equal(refused.error, "only a Menu can be a window's menu bar");
  assert.equal(await value('plugin:os|os_type', {}), 'linux');
});

test('every granted command runs: none answers "not available" or "not found"', { skip }, async () => {
  const keys = fs
    .readFileSync(path.join(repoRoot, 'tests/unit/core/fixtures/acl/allowed_keys.txt'), 'utf8')
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
  assert.equal(keys.length, 136);
  // The choosers would stay open waiting for a person; they have their own tests above.
  const interactive = new Set(['plugin:dialog|open', 'plugin:dialog|save']);
  // These keys name the file-system plugin's scope sets, not commands: the fs plugin answers them as unknown.
  const scopeSets = new Set(['plugin:fs|scope-app-index', 'plugin:fs|scope-app-recursive']);
  const answers = [];
  for (const key of keys.filter((k) => !interactive.has(k) && !scopeSets.has(k))) {
    const r = await invoke(key, {});
    answers.push([key, r.ok ? 'ok' : r.error]);
    if (!r.ok) assert.equal(r.type, 'string', key);
  }
  const unbuilt = answers.filter(([, a]) => /is not available|not found$/.test(a) && !/^window not found/.test(a));
  assert.deepEqual(unbuilt, []);
  // Commands whose arguments are missing say which key they need, in the runtime's text.
  const needsArgs = answers.find(([k]) => k === 'plugin:tray|set_menu');
  assert.equal(needsArgs[1], 'invalid args `rid` for command `set_menu`: command set_menu missing required key rid');
});
