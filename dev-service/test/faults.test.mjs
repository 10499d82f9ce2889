import { test, describe, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { signedInService, devPost } from './helpers.mjs';

describe('fault injection', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());
  beforeEach(async () => {
    await fetch(`${service.url}/__dev/fault`, { method: 'DELETE' });
  });

  const fault = async (wanted) => {
    const res = await devPost(service, '/__dev/fault', wanted);
    assert.equal(res.status, 200, JSON.stringify(res.json));
    return res.json.data.fault;
  };

  test('answer overrides: JSON body, text body with its content type, empty body, status alone', async () => {
    await fault({
      method: 'GET',
      path: '/workspace/projects',
      status: 500,
      body: { error: 'BOOM', message: 'Exploded' },
    });
    let res = await api.get('/workspace/projects');
    assert.equal(res.status, 500);
    assert.deepEqual(res.json, { error: 'BOOM', message: 'Exploded' });

    await fault({
      method: 'GET',
      path: '/workspace/projects',
      status: 502,
      body: '<html><body>Bad gateway</body></html>',
    });
    res = await api.get('/workspace/projects');
    assert.equal(res.status, 502);
    assert.match(res.headers.get('content-type'), /^text\/html/);
    assert.equal(res.text, '<html><body>Bad gateway</body></html>');

    await fault({ method: 'GET', path: '/workspace/projects', status: 200, body: '' });
    res = await api.get('/workspace/projects');
    assert.equal(res.status, 200);
    assert.equal(res.text, '');

    await fault({ method: 'GET', path: '/workspace/projects', status: 503 });
    res = await api.get('/workspace/projects');
    assert.equal(res.status, 503);
    assert.equal(res.json.success, false);
    assert.equal(res.json.error.code, 'FAULT_INJECTED');

    await fault({
      method: 'GET',
      path: '/workspace/projects',
      body: { success: false, error: { code: 'NOPE', message: 'no' } },
    });
    res = await api.get('/workspace/projects');
    assert.equal(res.status, 200);
    assert.equal(res.json.success, false);
  });

  test('a fault matches its method and path only; wildcards match one segment or many', async () => {
    await fault({ method: 'POST', path: '/workspace/sessions', status: 500 });
    assert.equal((await api.get('/workspace/sessions?limit=80&slim=true&withTotal=false')).status, 200);
    assert.equal(
      (await api.post('/workspace/sessions', { projectId: 'proj-ops', title: 't', sessionMode: 'CHAT' })).status,
      500,
    );

    await fault({ path: '/workspace/sessions/*/events', status: 418 });
    assert.equal((await api.get('/workspace/sessions/ses-group/events?limit=80')).status, 418);
    assert.equal((await api.get('/workspace/sessions/ses-group')).status, 200);

    await fault({ path: '/connectors/**', status: 507 });
    assert.equal((await api.get('/connectors/providers')).status, 507);
    assert.equal((await api.post('/connectors/google/test', {})).status, 507);
  });

  test('times limits the hits; DELETE by path removes one fault, DELETE removes all', async () => {
    await fault({ method: 'GET', path: '/workspace/home', status: 500, times: 2 });
    assert.equal((await api.get('/workspace/home')).status, 500);
    assert.equal((await api.get('/workspace/home')).status, 500);
    assert.equal((await api.get('/workspace/home')).status, 200);

    await fault({ method: 'GET', path: '/workspace/home', status: 500 });
    await fault({ method: 'GET', path: '/workspace/projects', status: 500 });
    const one = await fetch(`${service.url}/__dev/fault`, {
      method: 'DELETE',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'GET', path: '/workspace/home' }),
    });
    assert.equal((await one.json()).data.removed, 1);
    assert.equal((await api.get('/workspace/home')).status, 200);
    assert.equal((await api.get('/workspace/projects')).status, 500);
    await fetch(`${service.url}/__dev/fault`, { method: 'DELETE' });
    assert.equal((await api.get('/workspace/projects')).status, 200);
  });

  test('once401 answers a single 401 and the next call goes through', async () => {
    await fault({ method: 'GET', path: '/auth/me', once401: true });
    const first = await api.get('/auth/me');
    assert.equal(first.status, 401);
    assert.equal(first.json.error.code, 'UNAUTHORIZED');
    assert.equal((await api.get('/auth/me')).status, 200);
  });

  test('a delay alone holds the real answer back', async () => {
    await fault({ method: 'GET', path: '/health', delayMs: 150 });
    const started = performance.now();
    const res = await fetch(`${service.url}/health`);
    assert.equal(res.status, 200);
    assert.equal((await res.json()).data.status, 'ok');
    assert.ok(performance.now() - started >= 140);
  });

  test('the request under a fault is still logged with its body', async () => {
    service.log.length = 0;
    await fault({ method: 'POST', path: '/workspace/tasks', status: 500 });
    await api.post('/workspace/tasks', { sessionId: 'ses-group', inputText: 'logged anyway' });
    const entry = service.log.find((e) => e.path === '/workspace/tasks');
    assert.equal(entry.body.inputText, 'logged anyway');
    assert.equal(entry.status, 500);
    assert.equal(entry.headers.authorization, `Bearer ${api.tokens.token}`);
    const tasks = (await api.get('/workspace/sessions/ses-group/tasks?limit=30&order=desc')).data.items;
    assert.ok(!tasks.some((t) => t.inputText === 'logged anyway'), 'a faulted write changes nothing');
  });

  test('a fault naming query parameters fails only the requests that carry them', async () => {
    const path = '/workspace/projects/proj-ops/memory-items';
    await fault({ method: 'GET', path, query: { q: 'Company profile' }, status: 500 });
    assert.equal((await api.get(`${path}?q=Company%20profile&limit=20`)).status, 500);
    assert.equal((await api.get(`${path}?limit=30`)).status, 200);
    assert.equal((await api.get(`${path}?q=Other&limit=20`)).status, 200);
    // A second fault on the same path with another query keeps the first one.
    await fault({ method: 'GET', path, query: { limit: '1' }, status: 503 });
    assert.equal((await api.get(`${path}?limit=1`)).status, 503);
    assert.equal((await api.get(`${path}?q=Company%20profile`)).status, 500);
    const list = await (await fetch(`${service.url}/__dev/fault`)).json();
    assert.deepEqual(
      list.data.faults.map((f) => f.query),
      [{ q: 'Company profile' }, { limit: '1' }],
    );
  });

  test('bad fault specs are refused', async () => {
    for (const wanted of [
      { path: '/x', status: 500, query: 'q=1' },
      { path: '/x', status: 500, query: { q: 1 } },
      { path: 'no-slash', status: 500 },
      { path: '/x', status: 99 },
      { path: '/x' },
      { path: '/x', method: 'BREW', status: 500 },
      { path: '/x', delayMs: -1 },
      { path: '/x', status: 500, times: 0 },
      [],
    ]) {
      const res = await devPost(service, '/__dev/fault', wanted);
      assert.equal(res.status, 400, JSON.stringify(wanted));
    }
    const list = await (await fetch(`${service.url}/__dev/fault`)).json();
    assert.deepEqual(list.data.faults, []);
  });
});
