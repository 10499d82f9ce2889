// CORS for the client's own origins only: the desktop shell's custom-scheme page
// and loopback test pages. Credentials are allowed, so the origin is echoed,
// never "*".

const LOOPBACK_HTTP = /^http:\/\/(127(?:\.\d{1,3}){3}|localhost|\[::1\])(?::\d{1,5})?$/;

export const DEFAULT_ORIGINS = ['varnu://localhost'];

export function isAllowedOrigin(origin, extra = []) {
  if (typeof origin !== 'string' || origin === '') return false;
  if (DEFAULT_ORIGINS.includes(origin) || extra.includes(origin)) return true;
  const m = LOOPBACK_HTTP.exec(origin);
  if (!m) return false;
  if (m[1].startsWith('127.')) return m[1].split('.').every((octet) => Number(octet) <= 255);
  return true;
}

/** Sets the CORS headers for an allowed origin; returns whether it was allowed. */
export function applyCors(req, res, extra) {
  const origin = req.headers.origin;
  res.setHeader('Vary', 'Origin');
  if (!isAllowedOrigin(origin, extra)) return false;
  res.setHeader('Access-Control-Allow-Origin', origin);
  res.setHeader('Access-Control-Allow-Credentials', 'true');
  return true;
}

export function preflightHeaders() {
  return {
    'Access-Control-Allow-Methods': 'GET, POST, PATCH, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': 'Authorization, X-CSRF-Token, Content-Type',
    'Access-Control-Max-Age': '600',
  };
}
