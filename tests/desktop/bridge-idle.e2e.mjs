// The bridge across idle pauses in the real window: the engine lets go of the JS context it reads script messages
// in once the bridge has been quiet for some seconds. Calls made between such pauses, and a slow call whose answer
// arrives after one, must neither crash the window process nor lose their answers.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { markedProcesses } from './lib/session.mjs';
import { pageBridge, reloadPage, startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';
import { waitFor, quietFor } from './lib/app.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation');
// Longer than the engine's idle delay before it releases its message context (10 seconds).
const IDLE_MS = 14000;
// The slow service answers once the bridge has been quiet this long, so the answer crosses such a release.
const QUIET_MS = 11500;

let session;
let wd;
let serviceUrl;
let server;
let uploadFile;
let bigFile;
const sockets = new Set();
// When the bridge last carried a call that reached this service (a ping of the test's or of the page's own), and the
// quiet time before each slow answer.
let lastCall = Date.now();
const quietBeforeAnswer = [];

const { inPage, invoke } = pageBridge(() => wd, { timeoutMs: 20000 });

// `/health` answers at once. Every other request (the uploads) is answered once no call has come for QUIET_MS.
function service() {
  return http.createServer((req, res) => {
    lastCall = Date.now();
    req.resume();
    req.on('end', () => {
      if (req.url.endsWith('/health')) {
        res.writeHead(200, { 'content-type': 'application/json' }).end('{}');
        return;
      }
      const timer = setInterval(() => {
        const quiet = Date.now() - lastCall;
        if (quiet < QUIET_MS) return;
        clearInterval(timer);
        quietBeforeAnswer.push(quiet);
        res.writeHead(200, { 'content-type': 'application/json' }).end('{"ok":true}');
      }, 100);
      res.on('close', () => clearInterval(timer));
    });
  });
}

function windowProcess() {
  const pids = markedProcesses(session.marker).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0')[0].endsWith('varnu-desktop-automation');
    } catch {
      return false;
    }
  });
  return pids[0];
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// Starts an upload in the page without waiting; its outcome lands in window.__slow[key].
const startSlow = (key) =>
  wd.execute(
    `const [key, args] = arguments;
    window.__slow = window.__slow || {};
    const slot = (window.__slow[key] = { done: false });
    window.__RT_INTERNALS__.invoke('upload_drop', args).then(
      (v) => Object.assign(slot, { done: true, ok: true, text: JSON.stringify(v) }),
      (e) => Object.assign(slot, { done: true, ok: false, text: String(e) }));
    return null;`,
    [
      key,
      {
        args: {
          paths: [uploadFile],
          backendUrl: serviceUrl,
          sessionId: null,
          projectId: 'p1',
          authToken: null,
          csrfToken: null,
        },
      },
    ],
  );

before(async () => {
  if (skip) return;
  ({ session, wd } = await startBridgeWindow({
    async prepare(s) {
      uploadFile = path.join(s.dirs.home, 'idle.txt');
      fs.writeFileSync(uploadFile, 'idle body');
      bigFile = path.join(s.dirs.home, 'big.txt');
      fs.writeFileSync(bigFile, 'b'.repeat(1 << 20));
      server = service();
      server.on('connection', (socket) => {
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
      });
      await new Promise((r) => server.listen(0, '127.0.0.1', r));
      serviceUrl = `http://127.0.0.1:${server.address().port}`;
    },
  }));
  // The page's own periodic pings go to this service, so it knows when the bridge was last used.
  await reloadPage(wd, `localStorage.setItem('varnu.backendUrl', arguments[0]); location.reload();`, [serviceUrl]);
});
after(async () => {
  await stopBridgeWindow({ wd, session });
  for (const s of sockets) s.destroy();
  server?.close();
});

test(
  'calls between idle pauses, and a slow answer after one, keep the window alive and answering',
  { skip },
  async () => {
    const pid = windowProcess();
    assert.ok(pid, 'the window process is found');
    for (let round = 0; round < 3; round += 1) {
      const ping = await invoke('ping_backend', { url: serviceUrl });
      assert.equal(ping.ok, true, `round ${round}: ${ping.error}`);
      assert.equal(ping.value.status, 200);
      assert.equal(ping.value.ok, true);
      assert.deepEqual((await invoke('plugin:os|os_type', {})).value, 'linux');
      // Large answers keep the engine's collector busy, as a user's files and lists do.
      const reads = await inPage(
        `const sizes = [];
        for (let i = 0; i < 10; i += 1) sizes.push((await rt.invoke('read_dropped_file', { path: a[0], maxBytes: a[1] })).length);
        return sizes;`,
        [bigFile, 1 << 20],
      ).catch((e) => ({ ok: false, error: `${e.message} (window process alive: ${alive(pid)})` }));
      assert.equal(reads.ok, true, reads.error);
      assert.deepEqual(reads.value, Array(10).fill(1 << 20));
      // The slow call is answered after a quiet spell in which the engine let go of its context.
      await startSlow(`r${round}`);
      await waitFor(
        async () => (await wd.execute('return window.__slow[arguments[0]].done;', [`r${round}`])) === true,
        {
          timeoutMs: 40000,
          what: `the slow call of round ${round}`,
        },
      );
      const slot = await wd.execute('return window.__slow[arguments[0]];', [`r${round}`]);
      assert.equal(slot.ok, true, `round ${round}: ${slot.text}`);
      assert.deepEqual(
        JSON.parse(slot.text).map((r) => [r.kind, r.name, r.size]),
        [['file', 'idle.txt', 9]],
      );
      assert.ok(quietBeforeAnswer[round] >= QUIET_MS, `round ${round} answered after ${quietBeforeAnswer[round]} ms`);
      assert.ok(alive(pid), `round ${round}: the window process is alive after the slow answer`);
    }
    await quietFor(IDLE_MS, 'a last pause longer than the release delay, then the window still answers');
    assert.ok(alive(pid), 'the window process is alive at the end');
    assert.deepEqual((await invoke('plugin:os|os_type', {})).value, 'linux');
  },
);
