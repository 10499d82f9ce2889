import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { withService, client, signedInService, QA } from './helpers.mjs';

const postLogin = (service, body, raw = false) =>
  fetch(`${service.url}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: raw ? body : JSON.stringify(body),
  });

describe('sign-in', () => {
  let service;
  before(async () => {
    service = await withService();
  });
  after(() => service.close());

  test('the QA pair signs in with and without acceptTerms and yields distinct tokens', async () => {
    const seen = new Set();
    for (const body of [{ ...QA, acceptTerms: true }, { ...QA }]) {
      const res = await postLogin(service, body);
      assert.equal(res.status, 200);
      const json = await res.json();
      assert.equal(json.success, true);
      assert.match(json.data.token, /^vt_/);
      assert.match(json.data.csrfToken, /^vc_/);
      assert.ok(!seen.has(json.data.token));
      seen.add(json.data.token);
      const cookies = res.headers.getSetCookie();
      assert.equal(cookies.length, 2);
      assert.match(cookies[0], /^varnu_dev_session=vs_[\w-]+; Path=\/; HttpOnly; SameSite=None; Secure$/);
      assert.equal(cookies[1], cookies[0].replace(/; Secure$/, ''), 'the same cookie without Secure, for libsoup');
      assert.ok(!cookies[0].includes(json.data.token), 'the cookie is not the bearer token');
    }
  });

  const failures = [
    ['wrong QA code', { phone: QA.phone, code: '654321' }, 401, 'INVALID_CREDENTIALS'],
    ['unknown phone', { phone: '13900000000', code: QA.code }, 401, 'INVALID_CREDENTIALS'],
    ['wrong password', { email: 'qa@varnu.test', password: 'nope' }, 401, 'INVALID_CREDENTIALS'],
    ['unknown e-mail', { email: 'nobody@varnu.test', password: 'varnu-qa-pass' }, 401, 'INVALID_CREDENTIALS'],
    ['unverified e-mail', { email: 'unverified@varnu.test', password: 'varnu-qa-pass' }, 403, 'EMAIL_NOT_VERIFIED'],
    ['inactive account', { email: 'inactive@varnu.test', password: 'varnu-qa-pass' }, 403, 'USER_NOT_ACTIVE'],
    ['phone without code', { phone: QA.phone }, 400, 'INVALID_REQUEST'],
    ['neither form', { user: 'x' }, 400, 'INVALID_REQUEST'],
    ['a list body', [QA.phone, QA.code], 400, 'INVALID_REQUEST'],
  ];
  for (const [name, body, status, code] of failures) {
    test(`refuses ${name} with ${code} as the error text`, async () => {
      const res = await postLogin(service, body);
      assert.equal(res.status, status);
      const json = await res.json();
      assert.equal(json.success, false);
      assert.equal(json.error, code);
      assert.equal(typeof json.message, 'string');
      assert.equal(json.data, undefined);
    });
  }

  test('password sign-in matches the e-mail without regard to case or blanks', async () => {
    const res = await postLogin(service, { email: '  QA@Varnu.test ', password: 'varnu-qa-pass' });
    assert.equal(res.status, 200);
  });

  test('five failures lock the identity with 429 LOGIN_LOCKED, even for the right code; reset unlocks', async () => {
    const locked = await withService({ lockThreshold: 5 });
    try {
      for (let i = 0; i < 5; i += 1)
        assert.equal((await postLogin(locked, { phone: QA.phone, code: '000000' })).status, 401);
      const res = await postLogin(locked, QA);
      assert.equal(res.status, 429);
      assert.equal((await res.json()).error, 'LOGIN_LOCKED');
      // Another identity is not affected.
      assert.equal((await postLogin(locked, { email: 'qa@varnu.test', password: 'varnu-qa-pass' })).status, 200);
      locked.reset();
      assert.equal((await postLogin(locked, QA)).status, 200);
    } finally {
      await locked.close();
    }
  });

  test('a malformed JSON body is a 400, not a crash', async () => {
    const res = await postLogin(service, '{"phone":', true);
    assert.equal(res.status, 400);
    assert.equal((await res.json()).error.code, 'INVALID_JSON');
  });
});

describe('bearer tokens and CSRF', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());

  test('health needs no token; workspace reads need one the service issued', async () => {
    const health = await fetch(`${service.url}/health`);
    assert.equal(health.status, 200);
    assert.deepEqual(await health.json(), { success: true, data: { status: 'ok' } });

    for (const headers of [{}, { Authorization: 'Bearer vt_forged' }, { Authorization: api.tokens.token }]) {
      const res = await fetch(`${service.url}/workspace/projects`, { headers });
      assert.equal(res.status, 401);
      const json = await res.json();
      assert.equal(json.success, false);
      assert.equal(json.error.code, 'UNAUTHORIZED');
    }
    const ok = await api.get('/auth/me');
    assert.equal(ok.status, 200);
    assert.equal(ok.data.user.email, 'qa@varnu.test');
  });

  test('writes need the CSRF token issued with the same sign-in, from the header', async () => {
    const other = await client(service);
    const url = `${service.url}/workspace/sessions`;
    const body = JSON.stringify({ projectId: 'proj-ops', title: 'CSRF probe', sessionMode: 'CHAT' });
    const cases = [
      [{}, 403, 'CSRF_TOKEN_MISSING'],
      [{ 'X-CSRF-Token': 'vc_forged' }, 403, 'CSRF_TOKEN_INVALID'],
      [{ 'X-CSRF-Token': other.tokens.csrfToken }, 403, 'CSRF_TOKEN_INVALID'],
      [{ Cookie: `csrf=${api.tokens.csrfToken}` }, 403, 'CSRF_TOKEN_MISSING'],
      [{ 'X-CSRF-Token': api.tokens.csrfToken }, 201, null],
    ];
    for (const [extra, status, code] of cases) {
      const res = await fetch(url, {
        method: 'POST',
        body,
        headers: { Authorization: `Bearer ${api.tokens.token}`, 'Content-Type': 'application/json', ...extra },
      });
      assert.equal(res.status, status, JSON.stringify(extra));
      const json = await res.json();
      if (code) assert.equal(json.error.code, code);
      else assert.equal(json.data.title, 'CSRF probe');
    }
    const listed = await api.get('/workspace/sessions?limit=80&slim=true&withTotal=false');
    assert.equal(listed.data.items.filter((s) => s.title === 'CSRF probe').length, 1, 'refused writes changed nothing');
  });

  test('DELETE and PATCH are checked too; GET is not', async () => {
    const noCsrf = { Authorization: `Bearer ${api.tokens.token}` };
    const del = await fetch(`${service.url}/workspace/memory-items/mem-tone`, { method: 'DELETE', headers: noCsrf });
    assert.equal(del.status, 403);
    const patch = await fetch(`${service.url}/workspace/sessions/ses-group`, {
      method: 'PATCH',
      headers: { ...noCsrf, 'Content-Type': 'application/json' },
      body: '{"pinned":false}',
    });
    assert.equal(patch.status, 403);
    assert.equal((await api.get('/workspace/sessions/ses-group')).data.pinned, true);
    const get = await fetch(`${service.url}/workspace/projects/proj-ops/memory-items?limit=30`, { headers: noCsrf });
    assert.equal(get.status, 200);
    assert.ok((await get.json()).data.items.some((m) => m.id === 'mem-tone'));
  });

  test('revoked tokens are refused', async () => {
    const mine = await withService();
    try {
      const c = await client(mine);
      assert.equal((await c.get('/auth/me')).status, 200);
      await fetch(`${mine.url}/__dev/revoke-tokens`, { method: 'POST' });
      assert.equal((await c.get('/auth/me')).status, 401);
    } finally {
      await mine.close();
    }
  });
});
