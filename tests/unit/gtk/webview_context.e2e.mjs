// The web view as the runtime sets it up, driven in the real automation build under Xvfb: the app's scheme and
// origin, the bridge only where it belongs, cross-origin service calls with cookies, and data kept across restarts.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import fs from 'node:fs';
import { startSession } from '../../desktop/lib/session.mjs';
import { WebDriverSession } from '../../desktop/lib/webdriver.mjs';
import { binaryPath, launchApp, quietFor, waitFor } from '../../desktop/lib/app.mjs';
import { run as runProgram, skipOrFail } from '../../desktop/lib/util.mjs';

const binary = binaryPath('varnu-desktop-automation');
const skip = skipOrFail(!fs.existsSync(binary) && `not built: ${binary}`);

let session;
let server;
let base;
const seen = [];

before(async () => {
  if (skip) return;
  session = await startSession();
  server = http.createServer((req, res) => {
    const origin = req.headers.origin ?? '';
    res.setHeader('Access-Control-Allow-Origin', origin || '*');
    res.setHeader('Access-Control-Allow-Credentials', 'true');
    seen.push({ path: req.url, origin, cookie: req.headers.cookie ?? null });
    if (req.url === '/set-cookie') res.setHeader('Set-Cookie', 'sid=kept; Max-Age=3600; Path=/; SameSite=None');
    if (req.url === '/outside') {
      res.setHeader('content-type', 'text/html');
      res.end('<!doctype html><title>outside</title><p>outside page</p>');
      return;
    }
    res.setHeader('content-type', 'application/json');
    res.end('{"success":true}');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
});

after(async () => {
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  await session?.stop();
});

async function withApp(fn) {
  const wd = await WebDriverSession.start(session, { binary });
  try {
    await wd.setScriptTimeout(20000);
    return await fn(wd);
  } finally {
    await wd.quit();
  }
}

const run = (wd, body, args = []) =>
  wd.executeAsync(
    `const done = arguments[arguments.length - 1];
     (async (...a) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ thrown: String(e) }));`,
    args,
  );

test('the page is the app scheme, a secure context, with the bridge object fixed in place', { skip }, async () => {
  await withApp(async (wd) => {
    const facts = await run(
      wd,
      `const d = Object.getOwnPropertyDescriptor(window, '__RT_INTERNALS__');
       return { origin: location.origin, secure: isSecureContext, writable: d.writable, configurable: d.configurable,
                label: window.__RT_INTERNALS__.metadata.currentWindow.label };`,
    );
    assert.deepEqual(facts, {
      origin: 'varnu://localhost',
      secure: true,
      writable: false,
      configurable: false,
      label: 'main',
    });
  });
});

test('the scheme serves assets with their types and falls back to index.html', { skip }, async () => {
  await withApp(async (wd) => {
    const answers = await run(
      wd,
      `const script = document.querySelector('script[type=module][src]');
       const get = async (p) => { const r = await fetch(p); return { status: r.status, type: r.headers.get('content-type'), text: await r.text() }; };
       const index = await get('/index.html');
       const root = await get('/');
       const route = await get('/chats/some/deep/route');
       const bundle = script ? await get(script.getAttribute('src')) : null;
       return { index, root: root.text === index.text, route: route.text === index.text, routeType: route.type,
                bundleType: bundle && bundle.type, bundleStatus: bundle && bundle.status };`,
    );
    assert.equal(answers.index.status, 200);
    assert.match(answers.index.type, /^text\/html/);
    assert.ok(answers.root, '"/" answers index.html');
    assert.ok(answers.route, 'an unknown route answers index.html');
    assert.match(answers.routeType, /^text\/html/);
    assert.equal(answers.bundleStatus, 200);
    assert.match(answers.bundleType, /^text\/javascript/);
  });
});

test('runtime errors reach the page as plain strings', { skip }, async () => {
  await withApp(async (wd) => {
    const reasons = await run(
      wd,
      `const why = (p) => p.then(() => 'resolved', (e) => ({ type: typeof e, text: e }));
       return [await why(window.__RT_INTERNALS__.invoke('no_such_command', {})),
               await why(window.__RT_INTERNALS__.invoke('Open_url', { url: 'https://example.com' })),
               await why(window.__RT_INTERNALS__.invoke('ping_backend', {}))];`,
    );
    assert.deepEqual(reasons, [
      { type: 'string', text: 'Command no_such_command not found' },
      { type: 'string', text: 'Command Open_url not found' },
      {
        type: 'string',
        text: 'invalid args `url` for command `ping_backend`: command ping_backend missing required key url',
      },
    ]);
  });
});

test('frames get no bridge, and their direct calls are refused', { skip }, async () => {
  await withApp(async (wd) => {
    const result = await run(
      wd,
      `const frame = document.createElement('iframe');
       frame.src = '/index.html';
       document.body.appendChild(frame);
       await new Promise((r) => frame.addEventListener('load', r, { once: true }));
       const w = frame.contentWindow;
       const direct = await w.webkit.messageHandlers.rt.postMessage({ cmd: 'ping_backend', args: { url: ${JSON.stringify('http://127.0.0.1:9')} } });
       return { injected: typeof w.__RT_INTERNALS__, direct };`,
    );
    assert.equal(result.injected, 'undefined');
    assert.deepEqual(JSON.parse(result.direct), { ok: false, error: 'Command ping_backend not allowed by ACL' });
  });
});

test(
  'the page calls a plain-http service cross-origin and its cookies survive a restart, as does local storage',
  { skip },
  async () => {
    seen.length = 0;
    await withApp(async (wd) => {
      const done = await run(
        wd,
        `await fetch(a[0] + '/set-cookie', { credentials: 'include' });
       await fetch(a[0] + '/same-run', { credentials: 'include' });
       localStorage.setItem('runtime.test.kept', 'yes');
       return 'ok';`,
        [base],
      );
      assert.equal(done, 'ok');
    });
    await withApp(async (wd) => {
      const kept = await run(
        wd,
        `await fetch(a[0] + '/after-restart', { credentials: 'include' });
       return localStorage.getItem('runtime.test.kept');`,
        [base],
      );
      assert.equal(kept, 'yes');
    });
    const byPath = Object.fromEntries(seen.map((s) => [s.path, s]));
    assert.equal(byPath['/set-cookie'].origin, 'varnu://localhost');
    assert.equal(byPath['/same-run'].cookie, 'sid=kept');
    assert.equal(byPath['/after-restart'].cookie, 'sid=kept');
  },
);

test(
  'the window never shows another origin: a navigation there is cancelled and the page keeps its bridge',
  { skip },
  async () => {
    seen.length = 0;
    await withApp(async (wd) => {
      const before = await wd.url();
      await wd.execute('window.location.assign(arguments[0]); return null;', [`${base}/outside`]);
      await new Promise((r) => setTimeout(r, 1000));
      const result = await run(wd, `return { origin: location.origin, injected: typeof window.__RT_INTERNALS__ };`);
      assert.deepEqual(result, { origin: 'varnu://localhost', injected: 'object' });
      assert.equal(await wd.url(), before);
    });
    assert.deepEqual(
      seen.filter((s) => s.path === '/outside'),
      [],
    );
  },
);

test('a crashed web process is replaced and the page loaded again', { skip }, async () => {
  const app = launchApp(session, 'varnu-desktop');
  const webProcesses = async () => {
    const r = await runProgram('pgrep', ['-P', String(app.pid), '-f', 'WebKitWebProcess']);
    return r.stdout.split('\n').filter(Boolean).map(Number);
  };
  try {
    let first = [];
    await waitFor(async () => (first = await webProcesses()).length > 0, { timeoutMs: 20000, what: 'a web process' });
    await quietFor(3000, 'the page comes up in the web process with nothing that reports it');
    first = await webProcesses();
    for (const pid of first) process.kill(pid, 'SIGKILL');
    let next = [];
    await waitFor(async () => (next = (await webProcesses()).filter((p) => !first.includes(p))).length > 0, {
      timeoutMs: 20000,
      what: 'a new web process',
    });
    await waitFor(async () => app.stderr().includes('reloading the page'), {
      timeoutMs: 5000,
      what: 'the reload notice',
    });
    assert.ok(next.length > 0);
  } finally {
    app.kill();
    await app.exited;
  }
});
