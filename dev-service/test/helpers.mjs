// Shared test helpers: an in-process service and a signed-in client.
import { startDevService } from '../src/server.mjs';

export const QA = { phone: '13800000000', code: '123456' };

export async function withService(options = {}) {
  return startDevService({ host: '127.0.0.1', port: 0, ...options });
}

export async function login(service, credentials = QA) {
  const res = await fetch(`${service.url}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(credentials),
  });
  const body = await res.json();
  if (res.status !== 200) throw new Error(`login failed: ${res.status} ${JSON.stringify(body)}`);
  return body.data;
}

/** A client that sends the bearer and CSRF tokens the way the page does. */
export async function client(service, credentials) {
  const tokens = await login(service, credentials);
  const call = async (method, path, body, extraHeaders = {}) => {
    const headers = { Authorization: `Bearer ${tokens.token}`, ...extraHeaders };
    if (method !== 'GET') headers['X-CSRF-Token'] = tokens.csrfToken;
    const init = { method, headers };
    if (body !== undefined) {
      headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    const res = await fetch(`${service.url}${path}`, init);
    const text = await res.text();
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      /* not JSON */
    }
    return { status: res.status, json, text, headers: res.headers, data: json?.data };
  };
  return {
    tokens,
    get: (p, h) => call('GET', p, undefined, h),
    post: (p, b, h) => call('POST', p, b, h),
    patch: (p, b, h) => call('PATCH', p, b, h),
    del: (p, h) => call('DELETE', p, undefined, h),
    call,
  };
}

export async function devPost(service, path, body) {
  const res = await fetch(`${service.url}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, json: await res.json() };
}

/** A fresh service and a client signed in to it, for a suite's `before`. */
export async function signedInService(options = {}) {
  const service = await withService(options);
  return { service, api: await client(service) };
}
