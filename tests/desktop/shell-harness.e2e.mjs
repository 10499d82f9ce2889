// The harness's WebDriver client and session teardown, checked against Debian's MiniBrowser so they are
// known to work before any product test relies on them.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { startSession } from './lib/session.mjs';
import { MINIBROWSER, WebDriverSession } from './lib/webdriver.mjs';
import { run, skipOrFail } from './lib/util.mjs';

const skip = skipOrFail(
  !(fs.existsSync(MINIBROWSER) && fs.existsSync('/usr/bin/WebKitWebDriver')) &&
    'MiniBrowser or WebKitWebDriver missing',
);

let session;
let server;
let base;
before(async () => {
  if (skip) return;
  session = await startSession();
  server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end('<!doctype html><title>Harness page</title><p id="p">hello</p>');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(async () => {
  server?.close();
  await session?.stop();
});

test('WebDriverSession drives a WebKitGTK browser: navigate, execute, executeAsync, errors', { skip }, async () => {
  const wd = await WebDriverSession.start(session, { binary: MINIBROWSER });
  try {
    await wd.command('POST', '/url', { url: base });
    assert.equal(await wd.title(), 'Harness page');
    assert.equal(await wd.url(), base);
    assert.equal(await wd.execute('return document.getElementById("p").textContent + arguments[0];', ['!']), 'hello!');
    // An answer given later than the script's own run, as the bridge's are.
    const later = await wd.executeAsync(
      'const done = arguments[arguments.length - 1]; setTimeout(() => done({ n: arguments[0] * 2 }), 50);',
      [21],
    );
    assert.deepEqual(later, { n: 42 });
    await assert.rejects(wd.execute('throw new Error("boom")'), /javascript error|boom/i);
  } finally {
    await wd.quit();
  }
  assert.ok(wd.driver.exitCode !== null || wd.driver.signalCode !== null, 'driver ended by quit()');
});

test('stop() ends the session processes and removes its folder', { skip }, async () => {
  const other = await startSession();
  const { root, env } = other;
  const listNames = () =>
    run(
      'gdbus',
      [
        'call',
        '--session',
        '--dest',
        'org.freedesktop.DBus',
        '--object-path',
        '/org/freedesktop/DBus',
        '--method',
        'org.freedesktop.DBus.ListNames',
        '--timeout',
        '2',
      ],
      { env, timeoutMs: 5000 },
    );
  assert.equal((await run('xdpyinfo', [], { env, timeoutMs: 5000 })).code, 0);
  assert.equal((await listNames()).code, 0);
  await other.stop();
  assert.equal(fs.existsSync(root), false);
  assert.notEqual((await run('xdpyinfo', [], { env, timeoutMs: 5000 })).code, 0, 'the display is gone');
  assert.notEqual((await listNames()).code, 0, 'the session bus is gone');
});
