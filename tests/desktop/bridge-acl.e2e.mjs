// The page's bridge to the runtime inside the real window: what is granted works, everything else is refused with
// the runtime's texts; local files load through asset:// only inside the folder scopes; a foreign page gets nothing.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { eventSentinel, pageBridge, startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';
import { findWindow, waitFor, quietFor } from './lib/app.mjs';
import { skipUnlessBuilt, windowTitle } from './lib/shell.mjs';
import { handOverSentinel, installRecorder } from './lib/opener.mjs';
import { deadline, repoRoot } from './lib/util.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation');
let session;
let wd;
let downloads;
let openLog;

const { inPage, invoke } = pageBridge(() => wd);

before(async () => {
  if (skip) return;
  ({ session, wd } = await startBridgeWindow({
    async prepare(s) {
      // The user's folders as xdg-user-dirs names them; GLib reads this file. A folder set to home itself is one
      // that xdg-user-dirs leaves unused: it must not open the whole home folder to the page.
      downloads = path.join(s.dirs.home, 'Downloads');
      fs.mkdirSync(downloads);
      fs.mkdirSync(s.env.XDG_CONFIG_HOME, { recursive: true });
      fs.writeFileSync(
        path.join(s.env.XDG_CONFIG_HOME, 'user-dirs.dirs'),
        'XDG_DOWNLOAD_DIR="$HOME/Downloads"\nXDG_PICTURES_DIR="$HOME/"\nXDG_DESKTOP_DIR="$HOME"\n',
      );
      // The desktop's default handler of http(s)/mailto/tel records what it is given instead of opening it.
      openLog = await installRecorder(s);
    },
  }));
  // The page titles the window itself once it has rendered (sign-in or a route); wait until its title has held
  // still for a moment, so that the title checks below do not race the page's own.
  let last = null;
  let since = Date.now();
  await waitFor(
    async () => {
      const title = await wd.execute('return document.title;');
      if (title !== last) {
        last = title;
        since = Date.now();
      }
      return Date.now() - since >= 1500 ? true : null;
    },
    { timeoutMs: 30000, what: "the page's own title to settle" },
  );
});
after(() => stopBridgeWindow({ wd, session }));

test('the page sets the window title and reads it back', { skip }, async () => {
  const title = 'Bridge title check';
  assert.deepEqual(await invoke('plugin:window|set_title', { label: 'main', value: title }), { ok: true, value: null });
  assert.deepEqual(await invoke('plugin:window|title', { label: 'main' }), { ok: true, value: title });
  const wid = await findWindow(session, title, 5000);
  assert.equal(await windowTitle(session, wid), title);
});

test('granted getters answer with their values', { skip }, async () => {
  const cases = [
    ['plugin:os|os_type', {}, 'linux'],
    ['plugin:os|family', {}, 'unix'],
    ['plugin:app|name', {}, 'Varnu'],
    ['plugin:app|version', {}, '0.2.1'],
    ['plugin:app|identifier', {}, 'app.varnu.desktop'],
    ['plugin:path|join', { paths: ['/a', 'b', '../c'] }, '/a/c'],
    ['plugin:window|get_all_windows', {}, ['main']],
    ['plugin:webview|get_all_webviews', {}, [{ windowLabel: 'main', label: 'main' }]],
    ['plugin:window|is_visible', { label: 'main' }, true],
  ];
  for (const [cmd, args, value] of cases) assert.deepEqual(await invoke(cmd, args), { ok: true, value }, cmd);
  const size = await invoke('plugin:window|inner_size', { label: 'main' });
  assert.ok(size.ok && size.value.width > 0 && size.value.height > 0, JSON.stringify(size));
});

test('a listener hears emissions until it is removed', { skip }, async () => {
  const result = await inPage(`
    const heard = (window.__bridgeCheckHeard = []);
    const handler = rt.transformCallback((message) => heard.push(message));
    const id = await rt.invoke('plugin:event|listen', { event: 'bridge-check', target: { kind: 'Any' }, handler });
    await rt.invoke('plugin:event|emit', { event: 'bridge-check', payload: { n: 1 } });
    await rt.invoke('plugin:event|emit_to', { target: { kind: 'WebviewWindow', label: 'main' }, event: 'bridge-check', payload: 'two' });
    await rt.invoke('plugin:event|emit', { event: 'other-event', payload: 3 });
    for (const until = Date.now() + ${deadline(1000)}; heard.length < 2 && Date.now() < until; ) await new Promise((r) => setTimeout(r, 20));
    await rt.invoke('plugin:event|unlisten', { event: 'bridge-check', eventId: id });
    await rt.invoke('plugin:event|emit', { event: 'bridge-check', payload: 'late' });
    return id;`);
  assert.equal(result.ok, true, result.error);
  // A "late" delivered to the removed listener would have reached the page before the sentinel emitted after it.
  await eventSentinel(wd);
  const id = result.value;
  const heard = await wd.execute('return window.__bridgeCheckHeard;');
  assert.equal(typeof id, 'number');
  assert.deepEqual(heard, [
    { event: 'bridge-check', id, payload: { n: 1 } },
    { event: 'bridge-check', id, payload: 'two' },
  ]);
});

test('application listeners register and remove; the developer tools stay off in this build', { skip }, async () => {
  const result = await inPage(`
    const heard = [];
    const handler = rt.transformCallback((m) => heard.push(m.payload));
    const first = await rt.invoke('plugin:app|register_listener', { event: 'app-check', handler });
    await rt.invoke('plugin:event|emit', { event: 'app-check', payload: 'seen' });
    for (const until = Date.now() + ${deadline(1000)}; !heard.length && Date.now() < until; ) await new Promise((r) => setTimeout(r, 20));
    const removed = await rt.invoke('plugin:app|remove_listener', { event: 'app-check', channelId: handler });
    const again = await rt.invoke('plugin:app|remove_listener', { event: 'app-check', channelId: handler }).catch((e) => e);
    return { first, removed, again, heard };`);
  assert.equal(result.ok, true, result.error);
  const { first, removed, again, heard } = result.value;
  assert.deepEqual([first, removed, heard], [null, null, ['seen']]);
  assert.match(again, /^no listener for event app-check with channel \d+$/);
  assert.deepEqual(await invoke('plugin:webview|internal_toggle_devtools', { label: 'main' }), {
    ok: false,
    error: 'developer tools are disabled for webview main',
    type: 'string',
  });
  const size = await invoke('plugin:webview|webview_size', { label: 'main' });
  const inner = await invoke('plugin:window|inner_size', { label: 'main' });
  assert.deepEqual(size, inner);
});

test('every granted key of these plugins reaches a command body', { skip }, async () => {
  // Called without arguments: each answers a value or its own error, never the runtime's not-found or ACL text.
  const mine = new Set(['window', 'event', 'app', 'path', 'os', 'webview', 'shell', 'fs', 'http']);
  const keys = fs
    .readFileSync(path.join(repoRoot, 'tests/unit/core/fixtures/acl/allowed_keys.txt'), 'utf8')
    .split('\n')
    .filter((k) => k && mine.has(k.slice('plugin:'.length, k.indexOf('|'))));
  assert.ok(keys.length > 70, `${keys.length} keys`);
  // Names a table grants that are scope permissions of fs rather than commands.
  const notCommands = new Set(['plugin:fs|scope-app-index', 'plugin:fs|scope-app-recursive']);
  for (const key of keys) {
    const answer = await invoke(key, {});
    if (notCommands.has(key)) {
      assert.deepEqual(answer, { ok: false, error: `Command ${key} not found`, type: 'string' });
      continue;
    }
    if (!answer.ok) {
      assert.equal(answer.type, 'string', key);
      assert.doesNotMatch(
        answer.error,
        /not found$|not allowed by ACL$|is not available yet$/,
        `${key}: ${answer.error}`,
      );
    }
  }
  // internal_toggle_maximize toggled the window once; toggle it back.
  await invoke('plugin:window|internal_toggle_maximize', {});
});

test('everything not granted is refused with a plain string naming it', { skip }, async () => {
  const refused = [
    ['plugin:window|hide', { label: 'main' }, 'Command plugin:window|hide not allowed by ACL'],
    ['plugin:window|close', { label: 'main' }, 'Command plugin:window|close not allowed by ACL'],
    [
      'plugin:window|set_size',
      { label: 'main', value: { Logical: { width: 10, height: 10 } } },
      'Command plugin:window|set_size not allowed by ACL',
    ],
    ['plugin:window|set_position', { label: 'main' }, 'Command plugin:window|set_position not allowed by ACL'],
    ['plugin:os|hostname', {}, 'Command plugin:os|hostname not allowed by ACL'],
    ['plugin:nope|anything', {}, 'plugin nope not found'],
    ['plugin:Window|set_title', { label: 'main', value: 'x' }, 'plugin Window not found'],
    ['no_such_command', {}, 'Command no_such_command not found'],
    ['Open_url', { url: 'https://example.invalid/' }, 'Command Open_url not found'],
    ['open_url ', { url: 'https://example.invalid/' }, 'Command open_url  not found'],
    ['plugin:fs|read_file', { path: '/etc/hostname' }, 'forbidden path: /etc/hostname'],
    ['plugin:fs|read_text_file', { path: `${downloads}/x.txt` }, `forbidden path: ${downloads}/x.txt`],
    [
      'plugin:http|fetch',
      { clientConfig: { method: 'GET', url: 'http://127.0.0.1:9/x', headers: [] } },
      'url not allowed on the configured scope: http://127.0.0.1:9/x',
    ],
    ['plugin:shell|open', { path: 'file:///etc/passwd' }, 'not allowed to open: file:///etc/passwd'],
    [
      'plugin:window|set_title',
      { label: 'main' },
      'invalid args `value` for command `set_title`: command set_title missing required key value',
    ],
    [
      'plugin:window|set_title',
      { label: 'main', value: 7 },
      'invalid args `value` for command `set_title`: invalid type: number, expected a string',
    ],
    ['plugin:window|title', { label: 'nope' }, 'window not found: nope'],
    [
      'plugin:event|listen',
      { event: 'bad name!', target: { kind: 'Any' }, handler: 1 },
      'invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.',
    ],
  ];
  for (const [cmd, args, error] of refused) {
    assert.deepEqual(await invoke(cmd, args), { ok: false, error, type: 'string' }, cmd);
  }
  // The title survived every refused call.
  assert.deepEqual(await invoke('plugin:window|title', { label: 'main' }), { ok: true, value: 'Bridge title check' });
});

test('shell open hands addresses of the open pattern to the desktop and refuses the rest', { skip }, async () => {
  const accepted = ['https://127.0.0.1/page?q=1', 'mailto:someone@example.invalid'];
  for (const address of accepted)
    assert.deepEqual(await invoke('plugin:shell|open', { path: address }), { ok: true, value: null }, address);
  for (const address of ['file:///etc/passwd', 'javascript:alert(1)', '/usr/bin/xterm', 'https://x', 'tel:+1']) {
    assert.deepEqual(await invoke('plugin:shell|open', { path: address }), {
      ok: false,
      error: `not allowed to open: ${address}`,
      type: 'string',
    });
  }
  assert.deepEqual(await invoke('plugin:shell|open', { path: 'https://127.0.0.1/', with: 'xterm' }), {
    ok: false,
    error: 'opening with a chosen program is not allowed',
    type: 'string',
  });
  const lines = await waitFor(
    () => {
      const text = fs.existsSync(openLog) ? fs.readFileSync(openLog, 'utf8') : '';
      const list = text.split('\n').filter(Boolean);
      return list.length >= accepted.length ? list : null;
    },
    { timeoutMs: 10000, what: 'the recorder to see both addresses' },
  );
  // A refused address handed over anyway has been written down once a later accepted one has.
  assert.deepEqual((await handOverSentinel(wd, openLog)).sort(), [...accepted].sort());
  assert.equal(lines.length, accepted.length);
});

test('a message posted past the bridge object, without the secret, is refused', { skip }, async () => {
  const reply = await inPage(`
    const r = await window.webkit.messageHandlers.rt.postMessage({ cmd: 'plugin:window|title', args: { label: 'main' }, secret: 'guess' });
    return typeof r === 'string' ? JSON.parse(r) : r;`);
  assert.deepEqual(reply, { ok: true, value: { ok: false, error: 'Command plugin:window|title not allowed by ACL' } });
});

test('asset:// serves a file below the download folder and refuses one elsewhere in home', { skip }, async () => {
  const inside = path.join(downloads, 'note with blank.txt');
  const outside = path.join(session.dirs.home, 'secret.txt');
  fs.writeFileSync(inside, 'inside the scope');
  fs.writeFileSync(outside, 'not for the page');
  fs.symlinkSync(outside, path.join(downloads, 'link-out.txt'));
  const load = (file) =>
    inPage(
      `
    const url = rt.convertFileSrc(a[0]);
    const r = await fetch(url);
    return { url, status: r.status, text: r.ok ? await r.text() : '' };`,
      [file],
    );

  const good = await load(inside);
  assert.equal(good.ok, true, good.error);
  assert.equal(good.value.url, `asset://localhost/${encodeURIComponent(inside)}`);
  assert.deepEqual([good.value.status, good.value.text], [200, 'inside the scope']);
  for (const file of [outside, path.join(downloads, 'link-out.txt'), `${downloads}/../secret.txt`, '/etc/passwd']) {
    const bad = await load(file);
    assert.equal(bad.ok, true, bad.error);
    assert.deepEqual([bad.value.status, bad.value.text], [403, ''], file);
  }
  // The app's data folder is a scope, but the web engine's own files in it (cookies, storage) are not served.
  const appData = path.join(session.env.XDG_DATA_HOME, 'app.varnu.desktop');
  fs.mkdirSync(path.join(appData, 'exports'), { recursive: true });
  fs.writeFileSync(path.join(appData, 'exports', 'own.txt'), 'app file');
  assert.deepEqual((await load(path.join(appData, 'exports', 'own.txt'))).value.text, 'app file');
  assert.ok(fs.existsSync(path.join(appData, 'cookies.sqlite')), 'the engine keeps its cookies there');
  const storage = path.join(appData, 'localstorage');
  const stored = fs.existsSync(storage) ? fs.readdirSync(storage).map((name) => path.join(storage, name)) : [];
  for (const file of [path.join(appData, 'cookies.sqlite'), ...stored]) {
    assert.deepEqual((await load(file)).value.status, 403, file);
  }
  const status = (url) => inPage('return (await fetch(a[0])).status;', [url]);
  assert.deepEqual(await status(`asset://localhost/${encodeURIComponent(path.join(downloads, 'missing.txt'))}`), {
    ok: true,
    value: 404,
  });
  assert.deepEqual(
    await status(`asset://localhost/${encodeURIComponent(path.join(session.dirs.home, 'missing.txt'))}`),
    { ok: true, value: 403 },
  );
  assert.deepEqual(await status(`asset://elsewhere/${encodeURIComponent(inside)}`), { ok: true, value: 400 });
  // Media elements seek with byte ranges.
  const ranged = (range) =>
    inPage(
      `
    const r = await fetch(a[0], { headers: { Range: a[1] } });
    return { status: r.status, range: r.headers.get('content-range'), text: await r.text() };`,
      [`asset://localhost/${encodeURIComponent(inside)}`, range],
    );
  assert.deepEqual((await ranged('bytes=7-9')).value, { status: 206, range: 'bytes 7-9/16', text: 'the' });
  assert.deepEqual((await ranged('bytes=11-')).value, { status: 206, range: 'bytes 11-15/16', text: 'scope' });
  assert.deepEqual((await ranged('bytes=-5')).value, { status: 206, range: 'bytes 11-15/16', text: 'scope' });
  assert.deepEqual((await ranged('bytes=16-')).value, {
    status: 416,
    range: 'bytes */16',
    text: 'requested range not satisfiable',
  });
  assert.deepEqual((await ranged('bytes=0-1,4-5')).value, { status: 200, range: null, text: 'inside the scope' });
  // A HEAD is answered with the GET's status and headers, the length it would send among them, and no body.
  const answer = async (method, url, range) => {
    const r = await inPage(
      `
    const r = await fetch(a[0], { method: a[1], headers: a[2] ? { Range: a[2] } : {} });
    return { status: r.status, headers: [...r.headers], body: (await r.text()).length };`,
      [url, method, range],
    );
    assert.equal(r.ok, true, r.error);
    return r.value;
  };
  const insideUrl = `asset://localhost/${encodeURIComponent(inside)}`;
  for (const [url, range] of [
    [insideUrl, null],
    [insideUrl, 'bytes=7-9'],
    [insideUrl, 'bytes=16-'],
    [`asset://localhost/${encodeURIComponent(path.join(downloads, 'missing.txt'))}`, null],
    [`asset://localhost/${encodeURIComponent(outside)}`, null],
    [`asset://elsewhere/${encodeURIComponent(inside)}`, null],
  ]) {
    const what = `${url} ${range ?? ''}`;
    const get = await answer('GET', url, range);
    const head = await answer('HEAD', url, range);
    assert.equal(new Map(get.headers).get('content-length'), String(get.body), what);
    assert.deepEqual({ ...head, body: undefined }, { ...get, body: undefined }, what);
    assert.equal(head.body, 0, what);
  }
  // Read-only: a write-like request changes nothing and is refused.
  const put = await inPage('return (await fetch(a[0], { method: "PUT", body: "overwritten" })).status;', [
    `asset://localhost/${encodeURIComponent(inside)}`,
  ]);
  assert.deepEqual(put, { ok: true, value: 405 });
  assert.equal(fs.readFileSync(inside, 'utf8'), 'inside the scope');
});

test(
  "the page's own files announce their length, and a HEAD gets the GET's headers and no body",
  { skip },
  async () => {
    const answer = async (method, url) => {
      const r = await inPage(
        `
    const r = await fetch(new URL(a[0], location.href), { method: a[1] });
    return { status: r.status, headers: [...r.headers], body: (await r.arrayBuffer()).byteLength };`,
        [url, method],
      );
      assert.equal(r.ok, true, r.error);
      return r.value;
    };
    const script = await inPage('return document.querySelector("script[src]")?.getAttribute("src") ?? null;');
    assert.equal(script.ok, true, script.error);
    assert.ok(script.value, 'the page loads a script of its own');
    // The page itself, one of its scripts, and a route of its own router (answered with the page).
    for (const url of ['/', '/index.html', script.value, '/chats/nowhere']) {
      const get = await answer('GET', url);
      const head = await answer('HEAD', url);
      assert.equal(get.status, 200, url);
      assert.ok(get.body > 0, url);
      assert.equal(new Map(get.headers).get('content-length'), String(get.body), url);
      assert.deepEqual({ ...head, body: undefined }, { ...get, body: undefined }, url);
      assert.equal(head.body, 0, url);
    }
  },
);

test(
  'the window never navigates to a foreign page; direct calls without the secret stay refused',
  { skip },
  async () => {
    const hits = [];
    const server = http.createServer((req, res) => {
      hits.push(req.url);
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!doctype html><title>Foreign page</title><p>outside</p>');
    });
    await new Promise((r) => server.listen(0, '127.0.0.1', r));
    try {
      const url = `http://127.0.0.1:${server.address().port}/`;
      const before = await wd.url();
      await wd.execute('window.location.assign(arguments[0]);', [url]);
      await quietFor(
        1000,
        "a refused navigation leaves no trace, a second one would cancel it, and a page's request can overtake a load",
      );
      assert.equal(await wd.url(), before);
      assert.equal(await wd.execute('return typeof window.__RT_INTERNALS__;'), 'object');
      assert.deepEqual(hits, []);
      const replies = await inPage(`
      const post = (cmd, args) => window.webkit.messageHandlers.rt.postMessage({ cmd, args: JSON.stringify(args), secret: '' })
        .then((r) => (typeof r === 'string' ? JSON.parse(r) : r));
      return [await post('plugin:window|set_title', { label: 'main', value: 'pwned' }),
              await post('read_dropped_file', { path: '/etc/hostname' }),
              await post('plugin:event|listen', { event: 'rt://drag-drop', target: { kind: 'Any' }, handler: 1 })];`);
      assert.deepEqual(replies, {
        ok: true,
        value: [
          { ok: false, error: 'Command plugin:window|set_title not allowed by ACL' },
          { ok: false, error: 'Command read_dropped_file not allowed by ACL' },
          { ok: false, error: 'Command plugin:event|listen not allowed by ACL' },
        ],
      });
      // The refusals were answered after their handler ran: a title set anyway would be set by now.
      assert.notEqual(await wd.title(), 'pwned');
    } finally {
      server.close();
    }
  },
);
