import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { signedInService } from './helpers.mjs';
import { isAllowedOrigin } from '../src/cors.mjs';

const ALLOWED = [
  'varnu://localhost',
  'http://127.0.0.2:5173',
  'http://127.0.0.1:8080',
  'http://localhost:4173',
  'http://localhost',
  'http://[::1]:3000',
];
const REFUSED = [
  'http://evil.test',
  'https://localhost:4173',
  'http://127.0.0.1.evil.test',
  'http://localhost.evil.test:80',
  'null',
  'http://127.999.0.1:80',
  'varnu://localhost.evil',
  'http://10.0.2.2:8080',
  '',
];

describe('CORS', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService({ allowedOrigins: ['http://configured.test:9000'] })));
  after(() => service.close());

  test('origin table', () => {
    for (const o of ALLOWED) assert.equal(isAllowedOrigin(o), true, o);
    for (const o of REFUSED) assert.equal(isAllowedOrigin(o), false, o);
    assert.equal(isAllowedOrigin(undefined), false);
    assert.equal(isAllowedOrigin('http://configured.test:9000', ['http://configured.test:9000']), true);
  });

  const preflight = (origin, method = 'PATCH', headers = 'authorization,x-csrf-token,content-type') =>
    fetch(`${service.url}/workspace/sessions/ses-group`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': method, 'Access-Control-Request-Headers': headers },
    });

  test('preflights from the client origins answer 204 with the methods and headers; others 403 without CORS headers', async () => {
    for (const origin of [...ALLOWED, 'http://configured.test:9000']) {
      const res = await preflight(origin);
      assert.equal(res.status, 204, origin);
      assert.equal(res.headers.get('access-control-allow-origin'), origin);
      assert.equal(res.headers.get('access-control-allow-credentials'), 'true');
      assert.equal(res.headers.get('access-control-allow-methods'), 'GET, POST, PATCH, DELETE, OPTIONS');
      assert.equal(res.headers.get('access-control-allow-headers'), 'Authorization, X-CSRF-Token, Content-Type');
      assert.match(res.headers.get('vary'), /Origin/);
    }
    for (const origin of REFUSED.filter(Boolean)) {
      const res = await preflight(origin);
      assert.equal(res.status, 403, origin);
      assert.equal(res.headers.get('access-control-allow-origin'), null);
      assert.equal(res.headers.get('access-control-allow-credentials'), null);
    }
  });

  test('answers (success and failure) echo an allowed origin with credentials, never "*"', async () => {
    const ok = await api.get('/workspace/projects', { Origin: 'varnu://localhost' });
    assert.equal(ok.status, 200);
    assert.equal(ok.headers.get('access-control-allow-origin'), 'varnu://localhost');
    assert.equal(ok.headers.get('access-control-allow-credentials'), 'true');
    const denied = await fetch(`${service.url}/workspace/projects`, { headers: { Origin: 'http://localhost:4173' } });
    assert.equal(denied.status, 401);
    assert.equal(
      denied.headers.get('access-control-allow-origin'),
      'http://localhost:4173',
      'the page must be able to read the 401',
    );
    const foreign = await api.get('/workspace/projects', { Origin: 'http://evil.test' });
    assert.equal(foreign.headers.get('access-control-allow-origin'), null);
    const login = await fetch(`${service.url}/auth/login`, {
      method: 'POST',
      headers: { Origin: 'http://127.0.0.2:1234', 'Content-Type': 'application/json' },
      body: '{"phone":"13800000000","code":"123456"}',
    });
    assert.equal(login.headers.get('access-control-allow-origin'), 'http://127.0.0.2:1234');
  });

  test('preflights are logged but need no token', async () => {
    service.log.length = 0;
    await preflight('varnu://localhost', 'DELETE', 'authorization');
    assert.equal(service.log.length, 1);
    assert.equal(service.log[0].method, 'OPTIONS');
    assert.equal(service.log[0].status, 204);
  });
});
