// The bridge under load in the real window: local commands answer promptly while many network calls wait on a
// service that never answers or drips its answer; each waiting call still ends with its own time-limit error; late
// replies of slow calls (some of a page that has gone since) are released while the page keeps calling, and the
// window survives; messages nested too deep or too large are refused with a clear text without freezing the window.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { pageBridge, reloadPage, startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';
import { waitFor, sleep, quietFor } from './lib/app.mjs';
import { deadline } from './lib/util.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { installRecorder } from './lib/opener.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation');
let session;
let wd;
let openLog;
let localFile;
let uploadFile;
const servers = [];
const sockets = new Set();
let silentUrl;
let dripUrl;
let silentConnections = 0;

const { inPage, invoke } = pageBridge(() => wd, { timeoutMs: 20000 });

// A service that accepts and reads, and never answers.
function silentService() {
  return net.createServer((socket) => {
    silentConnections += 1;
    sockets.add(socket);
    socket.on('data', () => {});
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
  });
}

// A service that answers one byte of its header every second, for ever.
function drippingService() {
  return net.createServer((socket) => {
    sockets.add(socket);
    const header = 'HTTP/1.1 200 OK\r\nX-Slow: ' + 'a'.repeat(100000);
    let at = 0;
    const timer = setInterval(() => {
      if (socket.destroyed) return clearInterval(timer);
      socket.write(header[at++ % header.length]);
    }, 1000);
    socket.on('data', () => {});
    socket.on('error', () => {});
    socket.on('close', () => {
      clearInterval(timer);
      sockets.delete(socket);
    });
  });
}

async function listen(server) {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  servers.push(server);
  return `http://127.0.0.1:${server.address().port}`;
}

before(async () => {
  if (skip) return;
  ({ session, wd } = await startBridgeWindow({
    async prepare(s) {
      openLog = await installRecorder(s);
      localFile = path.join(s.dirs.home, 'local.txt');
      fs.writeFileSync(localFile, 'local text');
      uploadFile = path.join(s.dirs.home, 'upload.txt');
      fs.writeFileSync(uploadFile, 'upload body');
      silentUrl = await listen(silentService());
      dripUrl = await listen(drippingService());
    },
  }));
  await quietFor(1500, "the page's own start-up routing ends with nothing to wait on");
});
after(async () => {
  await stopBridgeWindow({ wd, session });
  for (const socket of sockets) socket.destroy();
  for (const server of servers) server.close();
});

const uploadArgs = (backendUrl) => ({
  args: { paths: [uploadFile], backendUrl, sessionId: null, projectId: 'p1', authToken: null, csrfToken: null },
});

// Starts `calls` in the page without waiting; their outcomes land in window.__held[key] as {ok, text, ms}.
function startHeld(key, calls) {
  return wd.execute(
    `
    const [key, calls] = arguments;
    window.__held = window.__held || {};
    const out = (window.__held[key] = []);
    const rt = window.__RT_INTERNALS__;
    for (const [cmd, args] of calls) {
      const t0 = performance.now();
      const slot = { done: false };
      out.push(slot);
      rt.invoke(cmd, args).then(
        (v) => Object.assign(slot, { done: true, ok: true, text: JSON.stringify(v), ms: performance.now() - t0 }),
        (e) => Object.assign(slot, { done: true, ok: false, text: String(e), ms: performance.now() - t0 }));
    }
    return out.length;`,
    [key, calls],
  );
}

const held = (key) => wd.execute('return window.__held[arguments[0]];', [key]);

test(
  'local commands answer promptly while a hundred network calls hang or drip, and each of those ends on its own limit',
  { skip },
  async () => {
    // Uploads of a page that goes away: their replies arrive about a minute later, to nobody.
    await startHeld(
      'gone',
      Array.from({ length: 10 }, () => ['upload_drop', uploadArgs(silentUrl)]),
    );
    await reloadPage(wd);

    const calls = [
      ...Array.from({ length: 40 }, () => ['ping_backend', { url: silentUrl }]),
      ...Array.from({ length: 10 }, () => ['ping_backend', { url: dripUrl }]),
      ...Array.from({ length: 40 }, () => ['upload_drop', uploadArgs(silentUrl)]),
      ...Array.from({ length: 10 }, () => ['upload_drop', uploadArgs(dripUrl)]),
    ];
    const connectedBefore = silentConnections;
    assert.equal(await startHeld('net', calls), 100);
    await waitFor(() => silentConnections - connectedBefore >= 80, {
      timeoutMs: 15000,
      what: 'eighty calls waiting on the silent service',
    });

    const local = await inPage(
      `
    const timed = async (cmd, args) => {
      const t0 = performance.now();
      const r = await rt.invoke(cmd, args).then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }));
      return { cmd, ms: Math.round(performance.now() - t0), ...r };
    };
    return [
      await timed('read_dropped_file', { path: a[0] }),
      await timed('open_url', { url: 'https://127.0.0.1/while-busy' }),
      await timed('capture_screenshot', {}),
      await timed('plugin:window|title', { label: 'main' }),
      await timed('plugin:os|os_type', {}),
      await timed('plugin:path|join', { paths: ['/a', 'b'] }),
    ];`,
      [localFile],
    );
    assert.equal(local.ok, true, local.error);
    const byCmd = Object.fromEntries(local.value.map((r) => [r.cmd, r]));
    assert.deepEqual(byCmd.read_dropped_file.v, 'local text');
    assert.equal(byCmd.open_url.ok, true, byCmd.open_url.e);
    assert.equal(byCmd.capture_screenshot.ok, false);
    assert.equal(byCmd['plugin:os|os_type'].v, 'linux');
    // Starved, these waited more than a minute; here they take milliseconds (the bound is loose for slow builds).
    for (const r of local.value)
      assert.ok(r.ms < 3000, `${r.cmd} took ${r.ms} ms: ${JSON.stringify(local.value.map((x) => [x.cmd, x.ms]))}`);
    await waitFor(
      () => fs.existsSync(openLog) && fs.readFileSync(openLog, 'utf8').includes('https://127.0.0.1/while-busy'),
      {
        timeoutMs: 10000,
        what: 'the opener to get the address',
      },
    );

    // The page keeps calling while the silent calls run into their limits and the gone page's replies come back.
    const started = Date.now();
    let calls_made = 0;
    let silentDone = false;
    while (Date.now() - started < 110000) {
      const title = await invoke('plugin:window|title', { label: 'main' });
      assert.equal(title.ok, true, title.error);
      calls_made += 1;
      const outcome = await held('net');
      // Pings end on their 10 s limit, uploads on their minute of inactivity: the silent ones all end.
      if (outcome.slice(0, 50).filter((s) => s.done).length >= 40 && outcome.slice(50, 90).every((s) => s.done)) {
        silentDone = true;
        if (Date.now() - started > 10000) break;
      }
      await sleep(200); // the page's own pace of calls while the silent ones run into their limits
    }
    assert.ok(silentDone, 'every call to the silent service ended');
    const outcome = await held('net');
    const silent = [...outcome.slice(0, 40), ...outcome.slice(50, 90)];
    for (const slot of silent) {
      assert.equal(slot.ok, false, slot.text);
      assert.doesNotMatch(slot.text, /dropped|not allowed|not found/, slot.text);
    }
    // Each ended on its own limit, not all at the end of a queue: pings within their 10 s limit and a margin.
    for (const slot of outcome.slice(0, 40)) assert.ok(slot.ms < 20000, `a ping took ${slot.ms} ms: ${slot.text}`);
    // A few more calls after the late replies: the window is alive and answers.
    await quietFor(3000, "the gone page's replies go to nobody, so nothing reports that they have been released");
    assert.deepEqual((await invoke('plugin:os|os_type', {})).value, 'linux');
    assert.ok(calls_made > 20);
  },
);

test(
  'a deeply nested or oversized message is refused with a clear text and the window stays responsive',
  { skip },
  async () => {
    const result = await inPage(`
    const settle = (p) => p.then((v) => ({ ok: true, v }), (e) => ({ ok: false, e: String(e) }));
    // A raw post answers with the envelope's JSON text.
    const settleRaw = (p) => settle(p.then((v) => (typeof v === 'string' ? JSON.parse(v) : v)));
    const nest = (n) => { let d = {}; for (let i = 0; i < n; i++) d = { d }; return d; };
    const post = (m) => Promise.resolve().then(() => window.webkit.messageHandlers.rt.postMessage(m));
    const out = {};
    // Through the bridge: 200 levels reach the runtime and are refused there; 100,000 cannot even be written.
    out.deep = await settle(rt.invoke('plugin:window|title', { label: 'main', x: nest(200) }));
    out.deeper = await settle(rt.invoke('plugin:window|title', { label: 'main', x: nest(100000) }));
    // Past the bridge, without the secret: refused before anything of it is decoded. (Far deeper values never leave
    // the page: the engine does not post what it cannot serialise, which is why the bridge posts JSON text.)
    out.rawDeep = await settleRaw(Promise.race([post({ cmd: 'x', args: nest(20000) }), new Promise((_, r) => setTimeout(() => r('no answer'), ${deadline(15000)}))]));
    const big = 'x'.repeat(20 << 20);
    let t0 = performance.now();
    out.big = await settle(rt.invoke('plugin:window|title', { label: 'main', pad: big }));
    out.bigMs = performance.now() - t0;
    t0 = performance.now();
    out.rawBig = await settleRaw(post({ cmd: 'x', args: 'y'.repeat(64 << 20), secret: 'guess' }));
    out.rawBigMs = performance.now() - t0;
    out.after = await settle(rt.invoke('plugin:window|title', { label: 'main' }));
    return out;`);
    assert.equal(result.ok, true, result.error);
    const r = result.value;
    assert.deepEqual(r.deep, {
      ok: false,
      e: 'invalid args for command `plugin:window|title`: nested deeper than 128 levels',
    });
    assert.equal(r.deeper.ok, false);
    assert.match(r.deeper.e, /^invalid args for command `plugin:window\|title`: /);
    assert.notEqual(r.rawDeep.e, 'no answer', 'every message gets an answer');
    assert.deepEqual(r.rawDeep, { ok: true, v: { ok: false, error: 'Command x not allowed by ACL' } });
    assert.deepEqual(r.big, {
      ok: false,
      e: 'invalid args for command `plugin:window|title`: the arguments are longer than 16777216 characters',
    });
    assert.deepEqual(r.rawBig, { ok: true, v: { ok: false, error: 'Command x not allowed by ACL' } });
    assert.equal(r.after.ok, true);
    assert.equal(await wd.execute('return 2 + 2;'), 4);
  },
);

test(
  'a NUL inside a command name or a window title is part of the text: nothing else runs, no title is cut',
  { skip },
  async () => {
    const result = await inPage(
      `
    const settle = (p) => p.then((v) => ({ ok: true, v }), (e) => ({ ok: false, e }));
    const before = await rt.invoke('plugin:window|title', { label: 'main' });
    return {
      before,
      own: await settle(rt.invoke('read_dropped_file\\u0000junk', { path: a[0] })),
      plugin: await settle(rt.invoke('plugin:window|title\\u0000x', { label: 'main' })),
      setTitle: await settle(rt.invoke('plugin:window|set_title', { label: 'main', value: 'a\\u0000b' })),
      after: await rt.invoke('plugin:window|title', { label: 'main' }),
    };`,
      [localFile],
    );
    assert.equal(result.ok, true, result.error);
    const r = result.value;
    // Cut at the NUL these were read_dropped_file and the title getter, and the title became "a".
    assert.deepEqual(r.own, { ok: false, e: 'Command read_dropped_file\u0000junk not found' });
    assert.deepEqual(r.plugin, { ok: false, e: 'Command plugin:window|title\u0000x not allowed by ACL' });
    assert.deepEqual(r.setTitle, { ok: false, e: 'a window title cannot contain a NUL character' });
    assert.equal(r.after, r.before, 'the title is as it was');
  },
);
