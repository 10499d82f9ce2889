import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { withService, client } from './helpers.mjs';

const MAIN = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src', 'main.mjs');

function makeDist() {
  const dir = mkdtempSync(path.join(tmpdir(), 'dev-service-dist-'));
  mkdirSync(path.join(dir, 'assets'));
  writeFileSync(path.join(dir, 'index.html'), '<!doctype html><title>Varnu</title><div id="root"></div>');
  writeFileSync(path.join(dir, 'assets', 'index-abc.js'), 'console.log(1)');
  writeFileSync(path.join(dir, 'assets', 'index-abc.css'), 'body{}');
  writeFileSync(path.join(dir, 'logo.svg'), '<svg/>');
  writeFileSync(path.join(tmpdir(), 'dev-service-secret.txt'), 'secret');
  return dir;
}

async function checkSite(base) {
  const cases = [
    ['/', 200, /^text\/html/, 'id="root"'],
    ['/chats/ses-group', 200, /^text\/html/, 'id="root"'],
    ['/assets/index-abc.js', 200, /^text\/javascript/, 'console.log'],
    ['/assets/index-abc.css', 200, /^text\/css/, 'body'],
    ['/logo.svg', 200, /^image\/svg\+xml/, '<svg'],
    ['/assets/missing.js', 404, null, null],
    ['/..%2Fdev-service-secret.txt', 404, null, null],
    ['/assets/..%2F..%2F..%2Fdev-service-secret.txt', 404, null, null],
    ['/%E0%A4%A', 400, null, null],
  ];
  for (const [p, status, type, text] of cases) {
    const res = await fetch(`${base}${p}`);
    assert.equal(res.status, status, p);
    const body = await res.text();
    if (type) assert.match(res.headers.get('content-type'), type, p);
    if (text) assert.ok(body.includes(text), p);
    if (status !== 200) assert.ok(!body.includes('secret'), p);
  }
}

describe('static files', () => {
  let dist;
  before(() => {
    dist = makeDist();
  });
  after(() => rmSync(dist, { recursive: true, force: true }));

  test('on the same port, beside the API', async () => {
    const service = await withService({ staticDir: dist });
    try {
      await checkSite(service.url);
      const health = await (await fetch(`${service.url}/health`)).json();
      assert.equal(health.data.status, 'ok');
      const api = await client(service);
      assert.equal((await api.get('/workspace/projects')).status, 200);
    } finally {
      await service.close();
    }
  });

  test('on a second port, leaving the API port to the API', async () => {
    const service = await withService({ staticDir: dist, staticPort: 0 });
    try {
      assert.ok(service.staticUrl);
      assert.notEqual(service.staticPort, service.port);
      await checkSite(service.staticUrl);
      assert.equal((await fetch(`${service.url}/`)).status, 404);
    } finally {
      await service.close();
    }
  });

  test('on a host of its own, so the page and the API are two origins', async () => {
    const service = await withService({ staticDir: dist, staticHost: '127.0.0.2' });
    try {
      assert.match(service.staticUrl, /^http:\/\/127\.0\.0\.2:\d+$/);
      assert.match(service.url, /^http:\/\/127\.0\.0\.1:\d+$/);
      await checkSite(service.staticUrl);
      assert.equal((await fetch(`${service.url}/`)).status, 404);
    } finally {
      await service.close();
    }
    await assert.rejects(fetch(`${service.staticUrl}/`), 'closed with the service');
  });
});

describe('reset', () => {
  test('restores the seed, empties the log and faults, keeps tokens unless asked', async () => {
    const service = await withService();
    try {
      const api = await client(service);
      await api.post('/workspace/sessions', { projectId: 'proj-ops', title: 'Temp', sessionMode: 'CHAT' });
      await fetch(`${service.url}/__dev/fault`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ path: '/workspace/home', status: 500 }),
      });
      assert.ok(service.log.length > 0);
      const res = await fetch(`${service.url}/__dev/reset`, { method: 'POST' });
      assert.equal(res.status, 200);
      assert.equal(service.log.length, 0);
      const sessions = (await api.get('/workspace/sessions?limit=80&slim=true&withTotal=false')).data.items;
      assert.deepEqual(
        sessions.map((s) => s.id),
        ['ses-group', 'ses-dm-iris'],
      );
      assert.equal((await api.get('/workspace/home')).status, 200, 'the fault is gone');
      const logged = await (await fetch(`${service.url}/__dev/log`)).json();
      assert.deepEqual(
        logged.data.entries.map((e) => e.path),
        ['/workspace/sessions', '/workspace/home'],
      );
      assert.equal(logged.data.entries[0].query, 'limit=80&slim=true&withTotal=false');

      await fetch(`${service.url}/__dev/reset`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ seed: 'empty', revokeTokens: true }),
      });
      assert.equal((await api.get('/workspace/projects')).status, 401);
      const again = await client(service);
      assert.deepEqual((await again.get('/workspace/projects')).data.items, []);
      assert.equal(
        (
          await fetch(`${service.url}/__dev/reset`, {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ seed: 'bogus' }),
          })
        ).status,
        400,
      );
    } finally {
      await service.close();
    }
  });
});

function run(args) {
  const child = spawn(process.execPath, [MAIN, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (c) => {
    out += c;
  });
  child.stderr.on('data', (c) => {
    err += c;
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { child, exited, out: () => out, err: () => err };
}

describe('command line', () => {
  test('prints the listening line and answers /health until stopped', async () => {
    const p = run(['--host', '127.0.0.1', '--port', '0']);
    try {
      const deadline = Date.now() + 10_000;
      while (!/listening on/.test(p.out()) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 25));
      const m = /^dev-service listening on (http:\/\/127\.0\.0\.1:(\d+))\n/.exec(p.out());
      assert.ok(m, p.out() + p.err());
      const res = await fetch(`${m[1]}/health`);
      assert.deepEqual(await res.json(), { success: true, data: { status: 'ok' } });
    } finally {
      p.child.kill('SIGTERM');
    }
    assert.equal(await p.exited, 0);
  });

  for (const args of [
    ['--port', 'abc'],
    ['--bogus'],
    ['--static-port', '0'],
    ['--static-host', '127.0.0.2'],
    ['--port'],
  ]) {
    test(`refuses ${args.join(' ')} with status 2`, async () => {
      const p = run(args);
      assert.equal(await p.exited, 2);
      assert.match(p.err(), /^dev-service: /);
    });
  }
});
