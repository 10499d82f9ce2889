// Per-endpoint fault injection for tests: a replaced answer (status, body,
// content type), a delay, a limited number of hits, or a single 401. A fault may
// also name query parameters (`query`: {name: value}); it then applies only to
// requests whose query string holds every one of them.
import { HttpError, isPlainObject } from './http-util.mjs';

const METHODS = ['*', 'GET', 'POST', 'PATCH', 'DELETE', 'PUT', 'OPTIONS', 'HEAD'];

export function globToRegExp(path) {
  let out = '^';
  for (let i = 0; i < path.length; i += 1) {
    const ch = path[i];
    if (ch === '*') {
      if (path[i + 1] === '*') {
        out += '.*';
        i += 1;
      } else {
        out += '[^/]*';
      }
    } else {
      out += ch.replace(/[.+?^${}()|[\]\\]/g, '\\$&');
    }
  }
  return new RegExp(`${out}$`);
}

export class FaultTable {
  constructor() {
    this.faults = [];
  }

  /** Validates and stores a fault; a later fault for the same method and path replaces the earlier. */
  add(input) {
    if (!isPlainObject(input)) throw new HttpError(400, 'VALIDATION_ERROR', 'fault must be a JSON object');
    const method = String(input.method ?? '*').toUpperCase();
    if (!METHODS.includes(method)) throw new HttpError(400, 'VALIDATION_ERROR', `unknown method ${method}`);
    if (typeof input.path !== 'string' || !input.path.startsWith('/')) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'path must be a text beginning with "/"');
    }
    const has = (k) => input[k] !== undefined && input[k] !== null;
    if (has('status') && !(Number.isInteger(input.status) && input.status >= 100 && input.status <= 599)) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'status must be a whole number from 100 to 599');
    }
    if (has('delayMs') && !(Number.isFinite(input.delayMs) && input.delayMs >= 0 && input.delayMs <= 120_000)) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'delayMs must be from 0 to 120000');
    }
    if (has('times') && !(Number.isInteger(input.times) && input.times >= 1)) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'times must be a whole number of at least 1');
    }
    if (
      has('query') &&
      !(isPlainObject(input.query) && Object.values(input.query).every((v) => typeof v === 'string'))
    ) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'query must be an object of texts');
    }
    if (has('headers') && !isPlainObject(input.headers)) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'headers must be an object');
    }
    if (!has('status') && !has('body') && !has('delayMs') && input.once401 !== true) {
      throw new HttpError(400, 'VALIDATION_ERROR', 'a fault needs status, body, delayMs or once401');
    }
    const fault = {
      method,
      path: input.path,
      pattern: globToRegExp(input.path),
      query: has('query') ? { ...input.query } : null,
      status: has('status') ? input.status : undefined,
      body: input.body,
      hasBody: Object.hasOwn(input, 'body'),
      contentType: typeof input.contentType === 'string' ? input.contentType : undefined,
      headers: input.headers ?? {},
      delayMs: has('delayMs') ? input.delayMs : 0,
      times: input.once401 === true ? 1 : has('times') ? input.times : Infinity,
      once401: input.once401 === true,
      hits: 0,
    };
    const sameQuery = (f) => JSON.stringify(f.query) === JSON.stringify(fault.query);
    this.faults = this.faults.filter((f) => !(f.method === method && f.path === input.path && sameQuery(f)));
    this.faults.push(fault);
    return this.describe(fault);
  }

  remove(method, path) {
    const before = this.faults.length;
    if (!path) {
      this.faults = [];
    } else {
      const m = method ? String(method).toUpperCase() : null;
      this.faults = this.faults.filter((f) => !(f.path === path && (m === null || f.method === m)));
    }
    return before - this.faults.length;
  }

  clear() {
    this.faults = [];
  }

  /** Takes the fault for this request, counting the hit; null when none applies. `query` is the request's URLSearchParams. */
  take(method, path, query = new URLSearchParams()) {
    const queryMatches = (f) => !f.query || Object.entries(f.query).every(([name, value]) => query.get(name) === value);
    const fault = this.faults.find(
      (f) => (f.method === '*' || f.method === method) && f.pattern.test(path) && queryMatches(f),
    );
    if (!fault) return null;
    fault.hits += 1;
    if (fault.hits >= fault.times) this.faults = this.faults.filter((f) => f !== fault);
    return fault;
  }

  list() {
    return this.faults.map((f) => this.describe(f));
  }

  describe(f) {
    return {
      method: f.method,
      path: f.path,
      query: f.query,
      status: f.status ?? null,
      hasBody: f.hasBody,
      delayMs: f.delayMs,
      times: Number.isFinite(f.times) ? f.times : null,
      once401: f.once401,
      hits: f.hits,
    };
  }
}

/**
 * The answer a fault replaces the route's with, or null when the fault only delays.
 * A text body is sent as it is (an HTML page, an empty body); any other JSON value as JSON.
 */
export function faultAnswer(fault) {
  if (fault.once401) {
    return {
      status: 401,
      body: JSON.stringify({ success: false, error: { code: 'UNAUTHORIZED', message: 'token rejected (injected)' } }),
      contentType: 'application/json; charset=utf-8',
    };
  }
  if (fault.status === undefined && !fault.hasBody) return null;
  const status = fault.status ?? 200;
  if (!fault.hasBody) {
    const body =
      status >= 400
        ? { success: false, error: { code: 'FAULT_INJECTED', message: `injected status ${status}` } }
        : { success: true, data: {} };
    return { status, body: JSON.stringify(body), contentType: 'application/json; charset=utf-8' };
  }
  if (typeof fault.body === 'string') {
    return { status, body: fault.body, contentType: fault.contentType ?? 'text/html; charset=utf-8' };
  }
  return {
    status,
    body: fault.body === undefined ? '' : JSON.stringify(fault.body),
    contentType: fault.contentType ?? 'application/json; charset=utf-8',
  };
}
