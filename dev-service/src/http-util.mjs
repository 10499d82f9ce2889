// Envelope helpers and body readers shared by every route.

export class HttpError extends Error {
  constructor(status, code, message, details) {
    super(message || code);
    this.name = 'HttpError';
    this.status = status;
    this.code = code;
    this.details = details;
  }
}

export const badRequest = (message, details) => new HttpError(400, 'VALIDATION_ERROR', message, details);
export const notFound = (code, message) => new HttpError(404, code, message);

// A symbol, so that no stored document can pass itself off as a raw answer.
export const RAW = Symbol('raw answer');

/** A handler may return `raw(...)` to bypass the {success, data} envelope. */
export function raw(status, body, headers = {}) {
  return { [RAW]: true, status, body, headers };
}

/** 201 with the data in the usual envelope: what a route that makes a record answers. */
export const created = (data) => raw(201, { success: true, data });

export function errorBody(code, message, details) {
  const error = { code, message: message || code };
  if (details !== undefined) error.details = details;
  return { success: false, error };
}

export function send(res, status, body, headers = {}) {
  if (res.headersSent || res.destroyed) return;
  let payload;
  const out = { ...headers };
  if (body === undefined) {
    payload = '';
  } else if (typeof body === 'string' || Buffer.isBuffer(body)) {
    payload = body;
    if (!hasHeader(out, 'content-type')) out['Content-Type'] = 'text/plain; charset=utf-8';
  } else {
    payload = JSON.stringify(body);
    if (!hasHeader(out, 'content-type')) out['Content-Type'] = 'application/json; charset=utf-8';
  }
  out['Content-Length'] = Buffer.byteLength(payload);
  res.writeHead(status, out);
  res.end(payload);
}

function hasHeader(headers, name) {
  return Object.keys(headers).some((k) => k.toLowerCase() === name);
}

/** Reads a non-multipart body whole, refusing more than `limit` bytes. */
export function readSmallBody(req, limit) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let failed = false;
    req.on('data', (chunk) => {
      if (failed) return;
      size += chunk.length;
      if (size > limit) {
        failed = true;
        reject(new HttpError(413, 'PAYLOAD_TOO_LARGE', `request body larger than ${limit} bytes`));
        req.resume();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (!failed) resolve(Buffer.concat(chunks));
    });
    req.on('error', (err) => {
      if (!failed) {
        failed = true;
        reject(err);
      }
    });
    req.on('close', () => {
      if (!failed && !req.complete) {
        failed = true;
        reject(new HttpError(400, 'BODY_INCOMPLETE', 'the connection closed before the body ended'));
      }
    });
  });
}

export function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function nowIso() {
  return new Date().toISOString();
}

export function clone(value) {
  return value === undefined ? undefined : structuredClone(value);
}

/** Validators that throw a 400 naming the field. */
export function requireObject(body, what = 'body') {
  if (!isPlainObject(body)) throw badRequest(`${what} must be a JSON object`);
  return body;
}

export function requireText(body, key, { allowEmpty = false } = {}) {
  const value = body[key];
  if (typeof value !== 'string' || (!allowEmpty && value.trim() === '')) {
    throw badRequest(`${key} must be a non-empty text`, { field: key });
  }
  return value;
}

export function optionalText(body, key) {
  const value = body[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string') throw badRequest(`${key} must be a text`, { field: key });
  return value;
}

export function optionalBool(body, key) {
  const value = body[key];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'boolean') throw badRequest(`${key} must be a boolean`, { field: key });
  return value;
}

export function optionalTextList(body, key) {
  const value = body[key];
  if (value === undefined || value === null) return undefined;
  if (!Array.isArray(value) || value.some((v) => typeof v !== 'string')) {
    throw badRequest(`${key} must be a list of texts`, { field: key });
  }
  return [...value];
}

export function oneOf(body, key, allowed, { required = false } = {}) {
  const value = body[key];
  if (value === undefined || value === null) {
    if (required) throw badRequest(`${key} is required`, { field: key, allowed });
    return undefined;
  }
  if (!allowed.includes(value))
    throw badRequest(`${key} must be one of ${allowed.join(', ')}`, { field: key, allowed });
  return value;
}

export function limitParam(query, fallback, max = 500) {
  const text = query.get('limit');
  if (text === null || text === '') return fallback;
  const n = Number(text);
  if (!Number.isInteger(n) || n < 1) throw badRequest('limit must be a positive whole number', { field: 'limit' });
  return Math.min(n, max);
}
