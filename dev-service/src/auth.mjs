// Sign-in, bearer tokens and CSRF tokens. Tokens live apart from the workspace
// data, so a data reset does not sign the page out.
import { randomBytes } from 'node:crypto';
import { HttpError, isPlainObject, raw } from './http-util.mjs';

export const SESSION_COOKIE = 'varnu_dev_session';
export const WRITE_METHODS = new Set(['POST', 'PATCH', 'DELETE', 'PUT']);

const token = (prefix) => `${prefix}_${randomBytes(24).toString('base64url')}`;

function loginFailure(status, code, message) {
  // The client reads `error` as text for sign-in failures and matches the code in it.
  return raw(status, { success: false, error: code, message });
}

export class AuthStore {
  constructor({ lockThreshold = 5 } = {}) {
    this.lockThreshold = lockThreshold;
    this.tokens = new Map();
    this.failures = new Map();
  }

  issue(user) {
    const record = {
      token: token('vt'),
      csrfToken: token('vc'),
      cookie: token('vs'),
      userId: user.id,
      issuedAt: new Date().toISOString(),
    };
    this.tokens.set(record.token, record);
    return record;
  }

  revokeAll() {
    this.tokens.clear();
  }

  clearFailures() {
    this.failures.clear();
  }

  /**
   * Handles POST /auth/login against the workspace's users. Accepts
   * {email, password} or {phone, code} (with or without acceptTerms).
   */
  login(state, body) {
    if (!isPlainObject(body)) return loginFailure(400, 'INVALID_REQUEST', 'The sign-in body must be a JSON object');
    let user;
    let identity;
    let secretOk;
    if (typeof body.phone === 'string' || typeof body.code === 'string') {
      if (typeof body.phone !== 'string' || typeof body.code !== 'string') {
        return loginFailure(400, 'INVALID_REQUEST', 'phone and code are both required');
      }
      identity = `phone:${body.phone.trim()}`;
      user = state.users.find((u) => u.phone && u.phone === body.phone.trim());
      secretOk = Boolean(user) && user.code === body.code;
    } else if (typeof body.email === 'string' || typeof body.password === 'string') {
      if (typeof body.email !== 'string' || typeof body.password !== 'string') {
        return loginFailure(400, 'INVALID_REQUEST', 'email and password are both required');
      }
      const email = body.email.trim().toLowerCase();
      identity = `email:${email}`;
      user = state.users.find((u) => u.email && u.email.toLowerCase() === email);
      secretOk = Boolean(user) && user.password === body.password;
    } else {
      return loginFailure(400, 'INVALID_REQUEST', 'Send {email, password} or {phone, code}');
    }

    const failed = this.failures.get(identity) ?? 0;
    if (failed >= this.lockThreshold) {
      return loginFailure(429, 'LOGIN_LOCKED', 'Too many failed attempts; try again later');
    }
    if (!secretOk) {
      this.failures.set(identity, failed + 1);
      return loginFailure(401, 'INVALID_CREDENTIALS', 'The account or its password is wrong');
    }
    if (user.emailVerified === false)
      return loginFailure(403, 'EMAIL_NOT_VERIFIED', 'The e-mail address is not verified');
    if (user.status && user.status !== 'ACTIVE')
      return loginFailure(403, 'USER_NOT_ACTIVE', 'The account is not active');

    this.failures.delete(identity);
    const record = this.issue(user);
    // The page lives on another site (varnu://localhost, or a second loopback
    // origin), so only a SameSite=None cookie can ride on its credentialed fetches.
    // Chromium drops SameSite=None without Secure but takes Secure over http on
    // loopback; libsoup (WebKitGTK) drops Secure over any http. The same cookie is
    // therefore sent twice and each engine keeps the one form it accepts.
    const base = `${SESSION_COOKIE}=${record.cookie}; Path=/; HttpOnly; SameSite=None`;
    const cookies = [`${base}; Secure`, base];
    return raw(
      200,
      {
        success: true,
        data: { token: record.token, csrfToken: record.csrfToken, user: publicUser(user) },
      },
      { 'Set-Cookie': cookies },
    );
  }

  /** The token record of a request's bearer token; throws 401 without one. */
  authenticate(req) {
    const header = req.headers.authorization;
    const m = typeof header === 'string' ? /^Bearer\s+(.+)$/i.exec(header) : null;
    const record = m ? this.tokens.get(m[1]) : undefined;
    if (!record) {
      throw new HttpError(
        401,
        'UNAUTHORIZED',
        m ? 'The bearer token is not known to this service' : 'A bearer token is required',
      );
    }
    return record;
  }

  /** Writes must carry the CSRF token issued with the bearer token, in X-CSRF-Token. */
  checkCsrf(req, record) {
    const sent = req.headers['x-csrf-token'];
    if (typeof sent !== 'string' || sent === '') {
      throw new HttpError(403, 'CSRF_TOKEN_MISSING', 'X-CSRF-Token header is required on writes');
    }
    if (sent !== record.csrfToken)
      throw new HttpError(403, 'CSRF_TOKEN_INVALID', 'X-CSRF-Token does not match this sign-in');
  }
}

export function publicUser(user) {
  return { id: user.id, name: user.name, email: user.email };
}
