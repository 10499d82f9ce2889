// The native commands called from the page inside the real window, through the runtime's bridge: argument
// errors, probes, uploads to a loopback service, the desktop opener (a recorder) and the screenshot refusal.
import test, { before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pageBridge, startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';
import { waitFor, sleep } from './lib/app.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { handOverSentinel, installRecorder } from './lib/opener.mjs';
import { startDevService } from '../../dev-service/src/server.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation');
const SCREENSHOT_TEXT = 'screenshot capture is only available on macOS in this build';
let session;
let wd;
let service;
let base;
let openLog;
let files;

// What the loopback service saw, and what it should answer next.
const seen = [];
let answers = [];

function startService() {
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      const body = Buffer.concat(chunks);
      seen.push({ method: req.method, url: req.url, headers: req.headers, body: body.toString('latin1') });
      // The slow address answers late, so that a later probe overlaps the first, and with 503, so that the probes can
      // be told apart.
      if (req.url.startsWith('/slow/')) await sleep(400);
      const next = req.url.startsWith('/slow/') ? { status: 503, body: '' } : answers.length ? answers.shift() : null;
      const status = next?.status ?? (req.url.endsWith('/health') ? 200 : 201);
      const text = next?.body ?? (req.url.endsWith('/health') ? '{"status":"ok"}' : '{"data":{"id":"art-1"}}');
      res.writeHead(status, { 'content-type': next?.contentType ?? 'application/json' });
      res.end(text);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const { inPage, invoke } = pageBridge(() => wd, { timeoutMs: 20000 });
const invokeKeys = (cmd, args) =>
  inPage(
    'const v = await rt.invoke(a[0], a[1]); return { value: v, keys: Array.isArray(v) ? v.map(Object.keys) : Object.keys(v) };',
    [cmd, args],
  );

before(async () => {
  if (skip) return;
  service = await startService();
  base = `http://127.0.0.1:${service.address().port}`;
  ({ session, wd } = await startBridgeWindow({
    async prepare(s) {
      // The desktop's default handler of the opener's schemes is the recorder, for the program started below.
      openLog = await installRecorder(s);
      files = fs.mkdtempSync(path.join(s.root, 'files-'));
    },
  }));
});
after(async () => {
  await stopBridgeWindow({ wd, session });
  service?.close();
});
beforeEach(() => {
  seen.length = 0;
  answers = [];
});

test('argument errors name the key and the command; near-miss names are not found', { skip }, async () => {
  const cases = [
    [
      'ping_backend',
      {},
      'invalid args `url` for command `ping_backend`: command ping_backend missing required key url',
    ],
    [
      'ping_backend',
      { url: 5 },
      'invalid args `url` for command `ping_backend`: invalid type: integer `5`, expected a string',
    ],
    [
      'open_url',
      { URL: 'https://127.0.0.1/' },
      'invalid args `url` for command `open_url`: command open_url missing required key url',
    ],
    [
      'read_dropped_file',
      { path: '/x', maxBytes: -1 },
      'invalid args `maxBytes` for command `read_dropped_file`: invalid value: integer `-1`, expected u64',
    ],
    [
      'upload_drop',
      { args: { backendUrl: base } },
      'invalid args `args` for command `upload_drop`: missing field `paths`',
    ],
    ['upload_drop', {}, 'invalid args `args` for command `upload_drop`: command upload_drop missing required key args'],
    ['Ping_backend', { url: base }, 'Command Ping_backend not found'],
    ['ping_backend ', { url: base }, 'Command ping_backend  not found'],
  ];
  for (const [cmd, args, error] of cases) {
    assert.deepEqual(await invoke(cmd, args), { ok: false, error, type: 'string' }, `${cmd} ${JSON.stringify(args)}`);
  }
  assert.equal(seen.length, 0, 'no request was made');
});

test('probes: statuses, addresses and failures', { skip }, async () => {
  const cases = [
    [base, null, { ok: true, status: 200 }, '/health'],
    [`${base}///`, null, { ok: true, status: 200 }, '/health'],
    [`${base}/`, { status: 503, body: 'down' }, { ok: false, status: 503 }, '/health'],
  ];
  for (const [url, answer, expected, pathSeen] of cases) {
    seen.length = 0;
    answers = answer ? [answer] : [];
    const r = await invokeKeys('ping_backend', { url });
    assert.equal(r.ok, true, JSON.stringify(r));
    assert.deepEqual(r.value.keys, ['ok', 'latency_ms', 'status']);
    assert.equal(r.value.value.ok, expected.ok);
    assert.equal(r.value.value.status, expected.status);
    assert.ok(Number.isInteger(r.value.value.latency_ms) && r.value.value.latency_ms >= 0);
    assert.equal(seen.length, 1);
    assert.equal(seen[0].url, pathSeen);
    assert.equal(seen[0].headers.authorization, undefined);
    assert.equal(seen[0].headers.cookie, undefined);
  }
  for (const url of ['', '127.0.0.1:9', 'ftp://127.0.0.1/']) {
    const r = await invoke('ping_backend', { url });
    assert.equal(r.ok, false, url);
    assert.equal(r.type, 'string');
    assert.match(r.error, /^invalid URL: /);
  }
});

test('two probes issued together are each answered with their own result', { skip }, async () => {
  const r = await inPage(
    `return Promise.all([
      rt.invoke('ping_backend', { url: a[0] + '/slow' }),
      rt.invoke('ping_backend', { url: a[0] }),
    ]);`,
    [base],
  );
  assert.equal(r.ok, true, JSON.stringify(r));
  assert.deepEqual(
    r.value.map((p) => [p.ok, p.status]),
    [
      [false, 503],
      [true, 200],
    ],
  );
  assert.ok(r.value[0].latency_ms >= 400, `the slow probe measured ${r.value[0].latency_ms} ms`);
  assert.equal(seen.length, 2);
});

test('uploads through the bridge', { skip }, async () => {
  const one = path.join(files, 'say "hi".txt');
  fs.writeFileSync(one, 'hello');
  const photo = path.join(files, 'PHOTO.JPG');
  fs.writeFileSync(photo, 'jpeg');
  const args = (paths, extra = {}) => ({
    args: {
      paths,
      backendUrl: `${base}/`,
      sessionId: null,
      projectId: 'p1',
      authToken: 'tok',
      csrfToken: null,
      ...extra,
    },
  });

  const r = await invokeKeys('upload_drop', args([one, photo], { sessionId: 's1' }));
  assert.equal(r.ok, true, JSON.stringify(r));
  assert.deepEqual(r.value.keys, [
    ['kind', 'name', 'mime', 'size', 'server_id', 'local_path'],
    ['kind', 'name', 'mime', 'size', 'server_id', 'local_path'],
  ]);
  assert.deepEqual(r.value.value, [
    { kind: 'file', name: 'say "hi".txt', mime: 'text/plain', size: 5, server_id: 'art-1', local_path: one },
    { kind: 'file', name: 'PHOTO.JPG', mime: 'image/jpeg', size: 4, server_id: 'art-1', local_path: photo },
  ]);
  assert.equal(seen.length, 2);
  assert.equal(seen[0].url, '/workspace/artifacts/upload');
  assert.equal(seen[0].headers.authorization, 'Bearer tok');
  assert.equal(seen[0].headers['x-csrf-token'], undefined);
  assert.match(
    seen[0].body,
    /Content-Disposition: form-data; name="file"; filename="say \\"hi\\".txt"\r\nContent-Type: text\/plain\r\n\r\nhello\r\n/,
  );
  assert.match(seen[0].body, /name="sessionId"\r\n\r\ns1\r\n/);
  assert.match(seen[1].body, /Content-Type: image\/jpeg/);

  const failures = [
    [args([one], { projectId: '  ' }), null, 'projectId required for artifact upload', 0],
    [args([one]), { status: 413, body: '{"error":"x"}' }, 'upload failed: 413', 1],
    [args([one]), { status: 200, body: '{"success":false,"id":"i1"}' }, 'upload failed: 200', 1],
    [
      args([one, path.join(files, 'missing.txt'), photo]),
      null,
      `read failed: ${path.join(files, 'missing.txt')}: No such file or directory (os error 2)`,
      1,
    ],
  ];
  for (const [a, answer, error, requests] of failures) {
    seen.length = 0;
    answers = answer ? [answer] : [];
    assert.deepEqual(await invoke('upload_drop', a), { ok: false, error, type: 'string' });
    assert.equal(seen.length, requests, error);
  }
  seen.length = 0;
  answers = [{ status: 502, body: '<html>bad gateway</html>', contentType: 'text/html' }];
  const html = await invoke('upload_drop', args([one]));
  assert.equal(html.ok, false);
  assert.match(html.error, /^error decoding response body: /);
});

test('open_url hands accepted addresses to the desktop opener and refuses the rest', { skip }, async () => {
  fs.rmSync(openLog, { force: true });
  const accepted = ['https://127.0.0.1/page?x=1', 'mailto:team@example.org', 'tel:12345'];
  for (const url of accepted) assert.deepEqual(await invoke('open_url', { url }), { ok: true, value: null }, url);
  await waitFor(
    () => fs.existsSync(openLog) && fs.readFileSync(openLog, 'utf8').split('\n').filter(Boolean).length === 3,
    {
      timeoutMs: 10000,
      what: 'the recorder to log three addresses',
    },
  );
  assert.deepEqual(fs.readFileSync(openLog, 'utf8').split('\n').filter(Boolean).sort(), [...accepted].sort());
  for (const url of ['file:///etc/passwd', 'HTTPS://127.0.0.1/', 'https://a', '/tmp/x.html', 'javascript:alert(1)']) {
    const r = await invoke('open_url', { url });
    assert.equal(r.ok, false, url);
    assert.equal(r.type, 'string');
    assert.match(r.error, /^refused to open the address/);
  }
  // A refused address handed over anyway has been written down once a later accepted one has.
  assert.equal((await handOverSentinel(wd, openLog)).length, 3, 'a refused address reached the opener');
});

test('capture_screenshot is refused with its fixed text; read_dropped_file reads text', { skip }, async () => {
  for (const args of [undefined, {}, { x: 1 }]) {
    assert.deepEqual(await invoke('capture_screenshot', args), { ok: false, error: SCREENSHOT_TEXT, type: 'string' });
  }
  const text = path.join(files, 'note.txt');
  fs.writeFileSync(text, 'caf\u00e9 au lait');
  assert.deepEqual(await invoke('read_dropped_file', { path: text, maxBytes: null }), {
    ok: true,
    value: 'caf\u00e9 au lait',
  });
  const cut = await invoke('read_dropped_file', { path: text, maxBytes: 4 });
  assert.deepEqual(cut, { ok: false, error: 'utf8: incomplete utf-8 byte sequence from index 3', type: 'string' });
});

test('an upload through the bridge is stored by dev-service with the parts in order', { skip }, async () => {
  const ds = await startDevService({ host: '127.0.0.1', port: 0 });
  try {
    const post = (p, body, headers = {}) =>
      fetch(ds.url + p, {
        method: 'POST',
        headers: { 'content-type': 'application/json', ...headers },
        body: JSON.stringify(body),
      });
    const login = (
      await (await post('/auth/login', { phone: '13800000000', code: '123456', acceptTerms: true })).json()
    ).data;
    const auth = { authorization: `Bearer ${login.token}` };
    const project = (await (await fetch(`${ds.url}/workspace/projects`, { headers: auth })).json()).data.items[0].id;
    const file = path.join(files, 'report.PDF');
    fs.writeFileSync(file, Buffer.alloc(70000, 7));
    const r = await invoke('upload_drop', {
      args: {
        paths: [file],
        backendUrl: ds.url,
        sessionId: null,
        projectId: project,
        authToken: login.token,
        csrfToken: login.csrfToken,
      },
    });
    assert.equal(r.ok, true, JSON.stringify(r));
    assert.equal(r.value.length, 1);
    assert.match(r.value[0].server_id, /^art/);
    assert.deepEqual(
      { ...r.value[0], server_id: null },
      { kind: 'file', name: 'report.PDF', mime: 'application/pdf', size: 70000, server_id: null, local_path: file },
    );
    const entries = (await (await fetch(`${ds.url}/__dev/log`)).json()).data.entries;
    const upload = entries.filter((e) => e.path === '/workspace/artifacts/upload');
    assert.equal(upload.length, 1);
    assert.equal(upload[0].status, 201);
    assert.deepEqual(
      upload[0].parts.map((p) => p.name),
      ['file', 'projectId', 'role'],
    );
    assert.equal(upload[0].parts[0].filename, 'report.PDF');
    assert.equal(upload[0].parts[0].contentType, 'application/pdf');
    assert.equal(upload[0].parts[0].size, 70000);
    assert.equal(upload[0].headers['x-csrf-token'], login.csrfToken);
  } finally {
    await ds.close();
  }
});
