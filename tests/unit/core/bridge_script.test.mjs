// The injected bridge script, run against a stand-in window: what it defines, where, and how it answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = readFileSync(process.env.BRIDGE_SCRIPT, 'utf8');

// The runtime's bound on the arguments' text, small here so that a test can cross it.
const MAX_ARGS_LENGTH = 64;
const ARGS_TOO_LONG = 'the arguments are longer than 64 characters';

function prepared(origin = 'varnu://localhost', secret = 'sekrit') {
  return source
    .replace('__RT_ORIGIN__', JSON.stringify(origin))
    .replace('__RT_SECRET__', JSON.stringify(secret))
    .replace('__RT_WINDOW_LABEL__', JSON.stringify('main'))
    .replace('__RT_WEBVIEW_LABEL__', JSON.stringify('main'))
    .replace('__RT_MAX_ARGS_LENGTH__', String(MAX_ARGS_LENGTH))
    .replace('__RT_ARGS_TOO_LONG__', JSON.stringify(ARGS_TOO_LONG));
}

// A window whose message handler answers with `reply(message)` (a value or a promise).
function makeWindow({ origin = 'varnu://localhost', top = true, reply = () => '{"ok":true,"value":null}' } = {}) {
  const posted = [];
  const win = {
    location: { origin },
    webkit: {
      messageHandlers: {
        rt: {
          postMessage(message) {
            posted.push(message);
            return Promise.resolve().then(() => reply(message));
          },
        },
      },
    },
    Promise,
    Map,
    JSON,
    Object,
    String,
  };
  win.window = win;
  win.top = top ? win : {};
  return { win, posted };
}

function inject(win, script = prepared()) {
  vm.runInNewContext(script, win);
  return win.__RT_INTERNALS__;
}

test('defines a frozen, non-writable internals object with the metadata', () => {
  const { win } = makeWindow();
  const rt = inject(win);
  assert.equal(typeof rt.invoke, 'function');
  assert.deepEqual(JSON.parse(JSON.stringify(rt.metadata)), {
    currentWindow: { label: 'main' },
    currentWebview: { windowLabel: 'main', label: 'main' },
  });
  const d = Object.getOwnPropertyDescriptor(win, '__RT_INTERNALS__');
  assert.equal(d.writable, false);
  assert.equal(d.configurable, false);
  assert.ok(Object.isFrozen(rt));
  assert.throws(() => {
    'use strict';
    rt.invoke = () => 1;
  });
  // A second injection (for example a re-run) leaves the first in place.
  inject(win);
  assert.equal(win.__RT_INTERNALS__, rt);
});

test('is absent from frames and from pages of other origins', () => {
  assert.equal(inject(makeWindow({ top: false }).win), undefined);
  assert.equal(inject(makeWindow({ origin: 'https://evil.example' }).win), undefined);
  assert.equal(inject(makeWindow({ origin: 'varnu://localhost.evil' }).win), undefined);
});

test('invoke posts cmd, the arguments as JSON text and the secret, and resolves with the value', async () => {
  const { win, posted } = makeWindow({ reply: () => '{"ok":true,"value":{"ok":true,"status":200,"latency_ms":4}}' });
  const rt = inject(win);
  const value = await rt.invoke('ping_backend', { url: 'http://127.0.0.1:8080' });
  assert.deepEqual(value, { ok: true, status: 200, latency_ms: 4 });
  assert.equal(posted.length, 1);
  assert.equal(Object.getPrototypeOf(posted[0]), null);
  assert.deepEqual(
    { ...posted[0] },
    { cmd: 'ping_backend', args: '{"url":"http://127.0.0.1:8080"}', secret: 'sekrit' },
  );
  for (const args of [undefined, null, () => 1]) await rt.invoke('capture_screenshot', args);
  assert.deepEqual(
    posted.slice(1).map((m) => m.args),
    ['{}', '{}', '{}'],
  );
  // What is not an object is passed on as it is, for the native side to refuse.
  await rt.invoke('open_url', [1]);
  assert.equal(posted[4].args, '[1]');
});

test('a setter or getter a page defines on the prototypes never sees the secret', async () => {
  const { win, posted } = makeWindow();
  const rt = inject(win);
  const seen = [];
  for (const key of ['secret', 'cmd', 'args']) {
    Object.defineProperty(win.Object.prototype, key, {
      configurable: true,
      set(v) {
        seen.push(v);
      },
      get() {
        seen.push(`get ${key}`);
        return undefined;
      },
    });
  }
  const realThen = win.Promise.prototype.then;
  win.Promise.prototype.then = function (...a) {
    seen.push('then');
    return realThen.apply(this, a);
  };
  try {
    assert.equal(await rt.invoke('x', { a: 1 }), null);
  } finally {
    for (const key of ['secret', 'cmd', 'args']) delete win.Object.prototype[key];
    win.Promise.prototype.then = realThen;
  }
  assert.equal(posted[0].secret, 'sekrit');
  assert.ok(!seen.some((v) => String(v).includes('sekrit')), JSON.stringify(seen));
});

test('arguments nested too deep for JSON reject with a plain string, without posting', async () => {
  const { win, posted } = makeWindow();
  const rt = inject(win);
  let deep = {};
  for (let i = 0; i < 200000; i++) deep = { d: deep };
  const reason = await rt.invoke('x', deep).catch((e) => e);
  assert.equal(typeof reason, 'string');
  assert.ok(reason.startsWith('invalid args for command `x`: '), reason);
  assert.equal(posted.length, 0);
});

test("arguments longer than the runtime's bound reject with its text, without posting", async () => {
  const { win, posted } = makeWindow();
  const rt = inject(win);
  // {"p":"…"} is 8 characters around the text.
  const atBound = 'y'.repeat(MAX_ARGS_LENGTH - 8);
  assert.equal(await rt.invoke('x', { p: atBound }), null);
  assert.equal(posted.length, 1);
  assert.equal(posted[0].args.length, MAX_ARGS_LENGTH);
  for (const args of [{ p: atBound + 'y' }, { p: '\u00e9'.repeat(MAX_ARGS_LENGTH) }]) {
    const reason = await rt.invoke('plugin:window|title', args).catch((e) => e);
    assert.equal(reason, 'invalid args for command `plugin:window|title`: ' + ARGS_TOO_LONG);
  }
  assert.equal(posted.length, 1, 'nothing over the bound was posted');
});

test('every failure rejects with a plain string', async () => {
  const cases = [
    { reply: () => '{"ok":false,"error":"Command nope not found"}', want: 'Command nope not found' },
    { reply: () => Promise.reject(new Error('handler gone')), want: 'handler gone' },
    { reply: () => Promise.reject('raw text'), want: 'raw text' },
    { reply: () => 'not json', wantPrefix: 'invalid reply for command `x`: ' },
    { reply: () => '{"ok":false}', want: 'invalid reply for command `x`' },
    { reply: () => 42, want: 'invalid reply for command `x`' },
  ];
  for (const c of cases) {
    const rt = inject(makeWindow({ reply: c.reply }).win);
    const reason = await rt.invoke('x', {}).then(
      () => assert.fail('should reject'),
      (e) => e,
    );
    assert.equal(typeof reason, 'string');
    if (c.want !== undefined) assert.equal(reason, c.want);
    else assert.ok(reason.startsWith(c.wantPrefix), reason);
  }
});

test('arguments that are not JSON reject without posting', async () => {
  const { win, posted } = makeWindow();
  const rt = inject(win);
  const cyclic = {};
  cyclic.self = cyclic;
  const reason = await rt.invoke('upload_drop', cyclic).catch((e) => e);
  assert.equal(typeof reason, 'string');
  assert.ok(reason.startsWith('invalid args for command `upload_drop`: '), reason);
  assert.equal(posted.length, 0);
});

test('a page replacing postMessage later does not see the secret', async () => {
  const { win, posted } = makeWindow();
  const rt = inject(win);
  const stolen = [];
  win.webkit.messageHandlers.rt.postMessage = (m) => {
    stolen.push(m);
    return Promise.resolve('{"ok":true,"value":1}');
  };
  assert.equal(await rt.invoke('x', {}), null);
  assert.equal(stolen.length, 0);
  assert.equal(posted.length, 1);
});

test('a page replacing JSON.parse later does not see the secret', async () => {
  const { win, posted } = makeWindow();
  const rt = inject(win);
  const stolen = [];
  const realParse = win.JSON.parse;
  win.JSON = {
    ...win.JSON,
    parse: (t) => {
      stolen.push(t);
      return realParse(t);
    },
    stringify: win.JSON.stringify,
  };
  await rt.invoke('x', { a: 1 });
  assert.equal(stolen.length, 0);
  assert.equal(posted[0].secret, 'sekrit');
});

test('callbacks: delivered by id, once-callbacks only once, unregistered ones never', () => {
  const rt = inject(makeWindow().win);
  const seen = [];
  const keep = rt.transformCallback((p) => seen.push(['keep', p]));
  const once = rt.transformCallback((p) => seen.push(['once', p]), true);
  const gone = rt.transformCallback((p) => seen.push(['gone', p]));
  assert.notEqual(keep, once);
  rt.unregisterCallback(gone);
  for (const id of [keep, once, gone, keep, once, 9999]) rt.__deliver(id, { event: 'rt://drag-drop', id: 1 });
  assert.deepEqual(
    seen.map(([k]) => k),
    ['keep', 'once', 'keep'],
  );
});

test('convertFileSrc percent-encodes the whole path', () => {
  const rt = inject(makeWindow().win);
  assert.equal(rt.convertFileSrc('/home/u/My File#1.png'), 'asset://localhost/%2Fhome%2Fu%2FMy%20File%231.png');
  assert.equal(rt.convertFileSrc('/a', 'stream'), 'stream://localhost/%2Fa');
});
