import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countAuthEvents, FetchDouble, testSettings } from './test-support/fetchDouble';

vi.mock('../settings', async () => (await import('./test-support/fetchDouble')).testSettings);

import {
  apiFetch,
  apiRequest,
  autoLocalLogin,
  clearAuthTokens,
  gateAutoLogin,
  getAuthToken,
  getCsrfToken,
  hasAuthToken,
  isLocalBackend,
  isSendableToken,
  maxTokenLength,
  isLocalHostUrl,
  normalizeBackendUrl,
  requestLogin,
  resetSilentReloginThrottle,
  silentReloginWindowMs,
  storeAuthTokens,
  unusableTokenCode,
  unwrapEnvelope,
  waitForSilentSigninSlot,
} from './core';
import { ApiRequestError, AuthRequiredError, describeError } from './errors';

const local = 'http://127.0.0.1:8080';
const remote = 'https://remote.example.test';
const loginOk = { json: { success: true, data: { token: 'fresh-token', csrfToken: 'fresh-csrf' } } };

let fetchDouble: FetchDouble;
let events: ReturnType<typeof countAuthEvents>;

beforeEach(() => {
  fetchDouble = new FetchDouble().install();
  events = countAuthEvents();
  resetSilentReloginThrottle();
});

afterEach(() => {
  events.stop();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('normalizeBackendUrl', () => {
  it.each([
    [undefined, local],
    ['', local],
    ['   ', local],
    ['not a url', local],
    ['/relative/path', local],
    ['http://localhost:3000/app/', local],
    ['http://127.0.0.1:3000', local],
    ['http://localhost:3001/app/', 'http://localhost:3001/app'],
    ['http://127.0.0.1:8080/', local],
    ['https://varnu.app/anything?x=1', testSettings.defaultBackendUrl],
    ['https://www.varnu.app:8443/p', testSettings.defaultBackendUrl],
    ['https://api.example.test/base///', 'https://api.example.test/base'],
    ['  HTTPS://API.Example.TEST:443/Base/  ', 'https://api.example.test/Base'],
    ['http://10.0.2.2:8080', 'http://10.0.2.2:8080'],
  ])('%j gives %j', (input, expected) => {
    expect(normalizeBackendUrl(input)).toBe(expected);
  });

  it.each([
    ['http://localhost:9000', true],
    ['http://127.0.0.1', true],
    ['http://10.0.2.2:8080/x', true],
    ['http://127.0.0.2:8080', false],
    ['https://standin.test', false],
    ['garbage', false],
  ])('isLocalHostUrl(%j) is %j', (input, expected) => {
    expect(isLocalHostUrl(input)).toBe(expected);
  });

  it('counts an empty base as local, since it normalises to the local fallback', () => {
    expect(isLocalBackend('')).toBe(true);
    expect(isLocalBackend('https://varnu.app')).toBe(false);
  });
});

describe('ApiRequestError construction', () => {
  it.each([
    ['not an object', '<html>', { message: 'FALLBACK', code: undefined, details: undefined }],
    ['null body', null, { message: 'FALLBACK', code: undefined, details: undefined }],
    ['error text and message text', { error: 'E_CODE', message: 'Readable' }, { message: 'Readable', code: 'E_CODE' }],
    ['error text only', { error: 'E_CODE' }, { message: 'E_CODE', code: 'E_CODE' }],
    ['error object', { error: { code: 'X1', message: 'Broken' } }, { message: 'Broken', code: 'X1' }],
    ['error object without message', { error: { code: 'X1' }, message: 'Outer' }, { message: 'Outer', code: 'X1' }],
    ['only code', { code: 'C2' }, { message: 'FALLBACK', code: 'C2' }],
    ['only errorCode', { errorCode: 'C3', message: 7 }, { message: 'FALLBACK', code: 'C3' }],
    ['details win over data', { details: { a: 1 }, data: { b: 2 } }, { details: { a: 1 } }],
    ['data when no details', { data: { b: 2 } }, { details: { b: 2 } }],
  ])('%s', (_name, body, expected) => {
    const error = new ApiRequestError(body, 'FALLBACK', 500);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('ApiRequestError');
    expect(error.status).toBe(500);
    expect(error.payload).toEqual(body);
    for (const [key, value] of Object.entries(expected)) expect(error[key as keyof ApiRequestError]).toEqual(value);
  });

  it('describes client errors as name and message, other values as text', () => {
    expect(describeError(new AuthRequiredError())).toBe('AuthRequiredError: AUTH_REQUIRED');
    expect(describeError('upload refused')).toBe('upload refused');
  });
});

describe('unwrapEnvelope', () => {
  it.each([
    [{ success: true, data: { a: 1 } }, { a: 1 }],
    [{ success: true }, undefined],
    [
      [1, 2],
      [1, 2],
    ],
    [{ items: [1] }, { items: [1] }],
    ['text', 'text'],
    [null, null],
  ])('%j gives %j', (body, expected) => {
    expect(unwrapEnvelope(body)).toEqual(expected);
  });

  it('raises on success false with the service code and no status', () => {
    try {
      unwrapEnvelope({ success: false, error: { code: 'NOPE', message: 'Not allowed' } });
      expect.unreachable();
    } catch (error) {
      expect(error).toBeInstanceOf(ApiRequestError);
      const e = error as ApiRequestError;
      expect([e.message, e.code, e.status]).toEqual(['Not allowed', 'NOPE', undefined]);
    }
    expect(() => unwrapEnvelope({ success: false })).toThrow('API_REQUEST_FAILED');
  });
});

describe('token storage', () => {
  it('stores only non-empty tokens, keeps an older CSRF token and always announces', () => {
    storeAuthTokens('t1', 'c1');
    storeAuthTokens('t2', '');
    expect([getAuthToken(), getCsrfToken()]).toEqual(['t2', 'c1']);
    storeAuthTokens(undefined, undefined);
    expect(getAuthToken()).toBe('t2');
    clearAuthTokens();
    clearAuthTokens();
    expect([getAuthToken(), getCsrfToken(), hasAuthToken()]).toEqual([null, null, false]);
    expect(events.count).toBe(5);
  });
});

describe('apiRequest headers', () => {
  beforeEach(() => {
    fetchDouble
      .on('GET', '/x', { json: { ok: 1 } })
      .on('POST', '/x', { json: {} })
      .on('PATCH', '/x', { json: {} });
    fetchDouble.on('DELETE', '/x', { json: {} }).on('HEAD', '/x', { status: 200 });
  });

  it.each([
    ['GET', true, false],
    ['get', true, false],
    ['HEAD', true, false],
    ['POST', true, true],
    ['PATCH', true, true],
    ['DELETE', true, true],
  ])('%s with both tokens: bearer %j, csrf %j', async (method, bearer, csrf) => {
    storeAuthTokens('tok', 'csrf');
    await apiRequest(remote, '/x', { method });
    const call = fetchDouble.calls[0];
    expect(call.method).toBe(method.toUpperCase());
    expect(call.headers.Authorization).toBe(bearer ? 'Bearer tok' : undefined);
    expect(call.headers['X-CSRF-Token']).toBe(csrf ? 'csrf' : undefined);
    expect(call.headers['Content-Type']).toBeUndefined();
    expect(call.credentials).toBe('include');
  });

  it('sends no auth headers without tokens and never replaces a header the caller set', async () => {
    await apiRequest(remote, '/x', { method: 'POST' });
    expect(fetchDouble.calls[0].headers).toEqual({});
    storeAuthTokens('tok', 'csrf');
    await apiRequest(remote, '/x', {
      method: 'POST',
      headers: { authorization: 'Bearer mine', 'X-CSRF-Token': 'own' },
    });
    expect(fetchDouble.calls[1].headers).toEqual({ authorization: 'Bearer mine', 'X-CSRF-Token': 'own' });
  });

  it('joins the normalised base and the path as they are', async () => {
    fetchDouble.on('GET', '/base/x', { json: {} });
    await apiRequest('https://api.example.test/base/', '/x');
    expect(fetchDouble.calls[0].url).toBe('https://api.example.test/base/x');
  });
});

describe('apiRequest answers', () => {
  it('returns the list of a bare list answer and nothing for success without data', async () => {
    fetchDouble.on('GET', '/list', { json: [1, 2] }).on('GET', '/empty', { json: { success: true } });
    expect(await apiRequest(remote, '/list')).toEqual([1, 2]);
    expect(await apiRequest(remote, '/empty')).toBeUndefined();
  });

  it('raises with the service message, the error text as code, and the status', async () => {
    fetchDouble.on('GET', '/boom', { status: 500, json: { error: 'E500', message: 'Server broke' } });
    await expect(apiRequest(remote, '/boom')).rejects.toMatchObject({
      name: 'ApiRequestError',
      message: 'Server broke',
      code: 'E500',
      status: 500,
    });
  });

  it('raises with the fallback and a null payload for an HTML error page', async () => {
    fetchDouble.on('DELETE', '/thing/1', { status: 502, text: '<html>bad gateway</html>' });
    await expect(apiRequest(remote, '/thing/1', { method: 'delete' })).rejects.toMatchObject({
      message: 'DELETE /thing/1 failed (502)',
      payload: null,
      status: 502,
    });
  });

  it('raises on a 2xx envelope that reports failure, without status', async () => {
    fetchDouble.on('GET', '/soft', { json: { success: false, error: { code: 'SOFT', message: 'Soft fail' } } });
    const error = await apiRequest(remote, '/soft').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiRequestError);
    expect((error as ApiRequestError).status).toBeUndefined();
    expect((error as ApiRequestError).code).toBe('SOFT');
  });

  it('lets a network failure through as it is', async () => {
    const failure = new TypeError('Failed to fetch');
    fetchDouble.on('GET', '/down', failure);
    await expect(apiRequest(remote, '/down')).rejects.toBe(failure);
  });
});

describe('apiFetch', () => {
  it.each([
    ['an error status', { status: 422, json: { error: 'BAD' } }, 422, { error: 'BAD' }],
    ['an envelope, not unwrapped', { json: { success: false, data: 1 } }, 200, { success: false, data: 1 }],
    ['a body that is not JSON', { status: 500, text: '<html>' }, 500, null],
  ])('hands back %s as it came, without raising', async (_name, answer, status, body) => {
    fetchDouble.on('POST', '/x', answer);
    expect(await apiFetch(remote, '/x', { method: 'POST' })).toEqual({ status, body });
  });

  it('applies the 401 rule: a local call is repeated once after a silent sign-in, with the new token', async () => {
    storeAuthTokens('stale-token', 'stale-csrf');
    fetchDouble
      .on('POST', '/auth/login', loginOk)
      .on('POST', '/upload', { status: 401, json: {} }, { json: { id: 'a1' } });
    const form = new FormData();
    expect(await apiFetch(local, '/upload', { method: 'POST', body: form })).toEqual({
      status: 200,
      body: { id: 'a1' },
    });
    const uploads = fetchDouble.callsTo('POST', '/upload');
    expect(uploads.map((call) => call.headers.Authorization)).toEqual(['Bearer stale-token', 'Bearer fresh-token']);
    expect(uploads[1].rawBody).toBe(form);
  });

  it.each([
    ['a stored token', () => storeAuthTokens('have', ''), local, ['GET /x']],
    ['a remote service', () => {}, remote, ['GET /x']],
    ['a local service and no token: the sign-in first', () => {}, local, ['POST /auth/login']],
  ])("with %s, what leaves in the caller's own task", async (_name, arrange, base, lines) => {
    arrange();
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/x', { json: {} });
    const answer = apiFetch(base, '/x');
    // Nothing awaited before it: a write's request is on its way before its busy state renders.
    expect(fetchDouble.lines).toEqual(lines);
    expect((await answer).status).toBe(200);
    expect(fetchDouble.lines.at(-1)).toBe('GET /x');
  });

  it('a remote 401 removes the tokens and raises AuthRequiredError', async () => {
    storeAuthTokens('old', 'old-csrf');
    fetchDouble.on('GET', '/me', { status: 401, json: {} });
    await expect(apiFetch(remote, '/me')).rejects.toBeInstanceOf(AuthRequiredError);
    expect(hasAuthToken()).toBe(false);
  });
});

describe('automatic local sign-in', () => {
  it('signs in before the first call against a local service, without cookies', async () => {
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/workspace/projects', { json: { items: [] } });
    await apiRequest(local, '/workspace/projects');
    expect(fetchDouble.lines).toEqual(['POST /auth/login', 'GET /workspace/projects']);
    const login = fetchDouble.calls[0];
    expect(login.body).toEqual({ phone: '13800000000', code: '123456', acceptTerms: true });
    expect(login.headers['Content-Type']).toBe('application/json');
    expect(login.credentials).toBe('omit');
    expect(fetchDouble.calls[1].headers.Authorization).toBe('Bearer fresh-token');
    expect(events.count).toBe(1);
  });

  it.each([
    ['a stored token', () => storeAuthTokens('have', ''), local, '/x'],
    ['a remote service', () => {}, remote, '/x'],
    ['an /auth/ path', () => {}, local, '/auth/me'],
  ])('does not sign in with %s', async (_name, arrange, base, path) => {
    arrange();
    fetchDouble.on('GET', path, { json: {} });
    await apiRequest(base, path);
    expect(fetchDouble.lines).toEqual([`GET ${path}`]);
  });

  it('shares one sign-in among calls that start together, then signs in again only without a token', async () => {
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', /^\/workspace\//, { json: { items: [] } });
    await Promise.all(
      ['/workspace/projects', '/workspace/agents', '/workspace/tasks'].map((p) => apiRequest(local, p)),
    );
    expect(fetchDouble.callsTo('POST', '/auth/login')).toHaveLength(1);
    expect(fetchDouble.calls.filter((c) => c.method === 'GET').map((c) => c.headers.Authorization)).toEqual([
      'Bearer fresh-token',
      'Bearer fresh-token',
      'Bearer fresh-token',
    ]);
    clearAuthTokens();
    await autoLocalLogin(local);
    expect(fetchDouble.callsTo('POST', '/auth/login')).toHaveLength(2);
  });

  it('ends silently on a refused or failed sign-in', async () => {
    fetchDouble.on('POST', '/auth/login', { status: 403, json: { error: 'NO' } }, new TypeError('down'));
    await autoLocalLogin(local);
    await autoLocalLogin(local);
    expect(fetchDouble.calls).toHaveLength(2);
    expect(hasAuthToken()).toBe(false);
    expect(events.count).toBe(0);
  });
});

describe('401 rule', () => {
  it('remote: removes the tokens, announces once and raises AuthRequiredError without a retry', async () => {
    storeAuthTokens('old', 'oldc');
    const before = events.count;
    fetchDouble.on('GET', '/auth/me', { status: 401, json: { error: 'UNAUTHORIZED' } });
    const error = await apiRequest(remote, '/auth/me').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(AuthRequiredError);
    expect((error as Error).message).toBe('AUTH_REQUIRED');
    expect(fetchDouble.lines).toEqual(['GET /auth/me']);
    expect([getAuthToken(), getCsrfToken()]).toEqual([null, null]);
    expect(events.count - before).toBe(1);
  });

  // Local service, a stored token that the service refuses once.
  it.each([
    {
      name: 're-login and retry succeed',
      login: loginOk,
      answers: [{ status: 401, json: {} }, { json: { fine: true } }],
      result: { fine: true },
      token: 'fresh-token',
      events: 1,
    },
    {
      name: 're-login succeeds, retry refused',
      login: loginOk,
      answers: [
        { status: 401, json: {} },
        { status: 401, json: { error: 'STILL' } },
      ],
      error: { name: 'ApiRequestError', status: 401, code: 'STILL' },
      token: 'fresh-token',
      events: 1,
    },
    {
      name: 're-login refused, retry refused',
      login: { status: 500, json: {} },
      answers: [
        { status: 401, json: {} },
        { status: 401, json: {} },
      ],
      error: { name: 'ApiRequestError', status: 401 },
      token: null,
      events: 1,
    },
  ])('local: $name', async (row) => {
    storeAuthTokens('old', 'oldc');
    const before = events.count;
    fetchDouble.on('POST', '/auth/login', row.login).on('GET', '/workspace/home', ...row.answers);
    const outcome = apiRequest(local, '/workspace/home');
    if (row.error) await expect(outcome).rejects.toMatchObject(row.error);
    else expect(await outcome).toEqual(row.result);
    expect(fetchDouble.lines).toEqual(['GET /workspace/home', 'POST /auth/login', 'GET /workspace/home']);
    expect(fetchDouble.calls[2].headers.Authorization).toBe(row.token ? `Bearer ${row.token}` : undefined);
    expect(getAuthToken()).toBe(row.token);
    // The old CSRF token never survives a 401.
    expect(getCsrfToken()).toBe(row.token ? 'fresh-csrf' : null);
    expect(events.count - before).toBe(row.events);
  });

  it('local without credentials: signs in first, again after the 401, retries once and raises without an event', async () => {
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/x', { status: 401, json: {} });
    await expect(apiRequest(local, '/x')).rejects.toMatchObject({ name: 'ApiRequestError', status: 401 });
    expect(fetchDouble.lines).toEqual(['POST /auth/login', 'GET /x', 'POST /auth/login', 'GET /x']);
    expect(events.count).toBe(2);
  });

  it('allows one silent re-sign-in per base in its window, then fails with 401 and keeps the tokens', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-01-01T00:00:00Z'));
    storeAuthTokens('old', 'oldc');
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/x', { status: 401, json: {} });
    await expect(apiRequest(local, '/x')).rejects.toMatchObject({ status: 401 });
    expect(fetchDouble.lines).toEqual(['GET /x', 'POST /auth/login', 'GET /x']);

    vi.setSystemTime(new Date(Date.now() + silentReloginWindowMs - 1));
    const before = events.count;
    await expect(apiRequest(local, '/x')).rejects.toMatchObject({ name: 'ApiRequestError', status: 401 });
    expect(fetchDouble.lines.slice(3)).toEqual(['GET /x']);
    expect(getAuthToken()).toBe('fresh-token');
    expect(events.count).toBe(before);

    vi.setSystemTime(new Date(Date.now() + 1));
    await expect(apiRequest(local, '/x')).rejects.toMatchObject({ status: 401 });
    expect(fetchDouble.lines.slice(4)).toEqual(['GET /x', 'POST /auth/login', 'GET /x']);
  });

  it('calls refused together share one silent sign-in and each retries once', async () => {
    storeAuthTokens('old', 'oldc');
    const seen: string[] = [];
    fetchDouble.on('POST', '/auth/login', loginOk);
    for (const path of ['/a', '/b', '/c']) {
      fetchDouble.on('GET', path, (call) => {
        seen.push(`${path} ${call.headers.Authorization}`);
        return call.headers.Authorization === 'Bearer fresh-token' ? { json: { path } } : { status: 401, json: {} };
      });
    }
    const results = await Promise.all(['/a', '/b', '/c'].map((path) => apiRequest(local, path)));
    expect(results).toEqual([{ path: '/a' }, { path: '/b' }, { path: '/c' }]);
    expect(fetchDouble.callsTo('POST', '/auth/login')).toHaveLength(1);
    expect(seen.filter((line) => line.endsWith('Bearer old'))).toHaveLength(3);
    expect(seen.filter((line) => line.endsWith('Bearer fresh-token'))).toHaveLength(3);
  });

  it('a call refused with a token that was renewed meanwhile retries without signing in', async () => {
    storeAuthTokens('old', '');
    fetchDouble.on('POST', '/auth/login', loginOk);
    fetchDouble.on('GET', '/slow', async (call) => {
      // Renewed by another part of the page while this call was on the wire.
      storeAuthTokens('renewed', '');
      return call.headers.Authorization === 'Bearer old' ? { status: 401, json: {} } : { json: { slow: 1 } };
    });
    expect(await apiRequest(local, '/slow')).toEqual({ slow: 1 });
    expect(fetchDouble.lines).toEqual(['GET /slow', 'GET /slow']);
    expect(fetchDouble.calls[1].headers.Authorization).toBe('Bearer renewed');
  });

  it('holds a QA sign-in until the window of the last silent re-sign-in has passed', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setTimeout'] });
    vi.setSystemTime(new Date('2026-01-01T00:00:00Z'));
    storeAuthTokens('old', '');
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/x', { status: 401, json: {} });
    await apiRequest(local, '/x').catch(() => undefined);
    vi.setSystemTime(new Date(Date.now() + 3000));
    let done = false;
    const held = waitForSilentSigninSlot(local).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(6999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await held;
    expect(done).toBe(true);
    // Another base, or no recent re-sign-in, is not held.
    await expect(waitForSilentSigninSlot('http://localhost:9000')).resolves.toBeUndefined();
  });

  it('keeps the window per base', async () => {
    storeAuthTokens('old', '');
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/x', { status: 401, json: {} });
    await apiRequest(local, '/x').catch(() => undefined);
    storeAuthTokens('old', '');
    await apiRequest('http://localhost:9000', '/x').catch(() => undefined);
    expect(fetchDouble.calls.filter((c) => c.path === '/auth/login').map((c) => new URL(c.url).host)).toEqual([
      '127.0.0.1:8080',
      'localhost:9000',
    ]);
  });
});

describe('requestLogin', () => {
  it('posts the credentials with cookies and stores the tokens of the data', async () => {
    fetchDouble.on('POST', '/auth/login', loginOk);
    const data = await requestLogin(' https://api.example.test/ ', { email: 'a@b.c', password: 'pw' });
    expect(data).toEqual({ token: 'fresh-token', csrfToken: 'fresh-csrf' });
    const call = fetchDouble.calls[0];
    expect(call.url).toBe('https://api.example.test/auth/login');
    expect(call.credentials).toBe('include');
    expect(call.headers['Content-Type']).toBe('application/json');
    expect(call.body).toEqual({ email: 'a@b.c', password: 'pw' });
    expect(events.count).toBe(1);
  });

  it('keeps an older CSRF token when the answer has none', async () => {
    storeAuthTokens('t0', 'c0');
    fetchDouble.on('POST', '/auth/login', { json: { data: { token: 'bare' } } });
    await requestLogin(remote, {});
    expect([getAuthToken(), getCsrfToken()]).toEqual(['bare', 'c0']);
  });

  it.each([
    [{ status: 200, json: { ok: true } }, 'LOGIN_FAILED_200'],
    [{ status: 200, json: { success: false, data: { token: '' } } }, 'LOGIN_FAILED_200'],
    [{ status: 401, json: { error: 'INVALID_CREDENTIALS' } }, 'INVALID_CREDENTIALS'],
    [{ status: 403, json: { error: { message: 'USER_NOT_ACTIVE' } } }, 'USER_NOT_ACTIVE'],
    [{ status: 429, text: 'slow down' }, 'LOGIN_FAILED_429'],
  ])('%j fails with %j and stores nothing', async (answer, message) => {
    fetchDouble.on('POST', '/auth/login', answer);
    const error = await requestLogin(remote, {}).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(ApiRequestError);
    expect((error as Error).message).toBe(message);
    expect(hasAuthToken()).toBe(false);
    expect(events.count).toBe(0);
  });
});

describe('tokens that cannot be sent as a header', () => {
  it.each([
    ['a plain token', 'vt_abc-123.XYZ', true],
    ['8 KiB exactly', `vt_${'x'.repeat(maxTokenLength - 3)}`, true],
    ['inner blanks', 'a b', true],
    ['one byte past 8 KiB', `vt_${'x'.repeat(maxTokenLength - 2)}`, false],
    ['a control character', 'vt_\u0007', false],
    ['a line break', 'vt_a\r\nX-Evil: 1', false],
    ['DEL', 'vt_\u007f', false],
    ['an outer blank (the engine trims it)', ' vt_a', false],
    ['a character past ASCII', 'vt_é', false],
  ])('%s: sendable %s', (_name, token, sendable) => {
    expect(isSendableToken(token)).toBe(sendable);
  });

  it.each([
    ['the bearer token', { token: `vt_${'x'.repeat(9000)}`, csrfToken: 'c' }],
    ['the CSRF token', { token: 'vt_fine', csrfToken: 'vc_\u0000' }],
  ])('a sign-in whose %s cannot be sent is refused and stores nothing', async (_name, data) => {
    fetchDouble.on('POST', '/auth/login', { json: { success: true, data } });
    const error = await requestLogin(remote, {}).catch((e: unknown) => e);
    expect((error as Error).message).toBe(unusableTokenCode);
    await autoLocalLogin(local);
    expect([getAuthToken(), getCsrfToken()]).toEqual([null, null]);
    expect(events.count).toBe(0);
  });
});

describe('signed out', () => {
  it('sends no call to a remote service until a sign-in, and announces nothing more', async () => {
    storeAuthTokens('tok', 'csrf');
    fetchDouble.on('GET', '/x', { json: {} });
    clearAuthTokens();
    const before = events.count;
    await expect(apiRequest(remote, '/x')).rejects.toBeInstanceOf(AuthRequiredError);
    expect(fetchDouble.calls).toEqual([]);
    expect(events.count).toBe(before);
    storeAuthTokens('next', '');
    await apiRequest(remote, '/x');
    expect(fetchDouble.calls.map((c) => c.headers.Authorization)).toEqual(['Bearer next']);
  });

  it('a remote 401 that arrives after the sign-out changes nothing; one after a new sign-in retries with it', async () => {
    storeAuthTokens('old', 'oldc');
    let refuse: () => void = () => undefined;
    fetchDouble.on('GET', '/x', () => new Promise((resolve) => (refuse = () => resolve({ status: 401, json: {} }))));
    const late = apiRequest(remote, '/x').catch((e: unknown) => e);
    await vi.waitFor(() => expect(fetchDouble.calls).toHaveLength(1));
    clearAuthTokens();
    const before = events.count;
    refuse();
    expect(await late).toBeInstanceOf(AuthRequiredError);
    expect(events.count).toBe(before);
    expect(fetchDouble.calls).toHaveLength(1);

    storeAuthTokens('old', 'oldc');
    let refuseY: () => void = () => undefined;
    fetchDouble.on('GET', '/y', () => new Promise((resolve) => (refuseY = () => resolve({ status: 401, json: {} }))), {
      json: { fine: true },
    });
    const pending = apiRequest(remote, '/y');
    await vi.waitFor(() => expect(fetchDouble.callsTo('GET', '/y')).toHaveLength(1));
    storeAuthTokens('renewed', 'c2');
    refuseY();
    const afterSignIn = events.count;
    expect(await pending).toEqual({ fine: true });
    expect(fetchDouble.callsTo('GET', '/y').map((c) => c.headers.Authorization)).toEqual([
      'Bearer old',
      'Bearer renewed',
    ]);
    expect(getAuthToken()).toBe('renewed');
    expect(events.count).toBe(afterSignIn);
  });

  it("the gate's automatic sign-in makes none when one that already ended left a token", async () => {
    fetchDouble.on('POST', '/auth/login', loginOk).on('GET', '/x', { json: {} });
    await apiRequest(local, '/x');
    const login = vi.fn(() => Promise.resolve());
    await gateAutoLogin(local, login);
    expect(login).not.toHaveBeenCalled();
    expect(fetchDouble.callsTo('POST', '/auth/login')).toHaveLength(1);
    expect(getAuthToken()).toBe('fresh-token');
  });
});
