// The request core: base URL normalisation, token storage, envelope, 401 rules and sign-in.
import { defaultBackendUrl, localQaCode, localQaPhone, productWebHosts } from '../settings';
import { authChangedEvent, authTokenKey, csrfTokenKey, localFallbackBase, localHosts } from './constants';
import { accountScope, type AccountScope } from './accountScope';
import { ApiRequestError, AuthRequiredError } from './errors';
import { isObject } from './guards';
import type { LoginData } from './records/account';

export { ApiRequestError, AuthRequiredError } from './errors';

// ---- Base URL ----

function parseAbsolute(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

function stripTrailingSlashes(text: string): string {
  return text.replace(/\/+$/, '');
}

export function normalizeBackendUrl(base?: string | null): string {
  const text = (base ?? '').trim();
  if (!text) return localFallbackBase;
  const url = parseAbsolute(text);
  if (!url) return localFallbackBase;
  const host = url.hostname.toLowerCase();
  if (productWebHosts.includes(host)) {
    // The setting itself may be empty in a release build without VITE_DEFAULT_BACKEND_URL.
    const fallback = parseAbsolute(defaultBackendUrl.trim());
    return fallback ? stripTrailingSlashes(fallback.toString()) : localFallbackBase;
  }
  if ((host === 'localhost' || host === '127.0.0.1') && url.port === '3000') return localFallbackBase;
  return stripTrailingSlashes(url.toString());
}

export function isLocalHostUrl(text: string | null | undefined): boolean {
  const url = parseAbsolute((text ?? '').trim());
  return url !== null && localHosts.includes(url.hostname.toLowerCase());
}

export function isLocalBackend(base: string | null | undefined): boolean {
  return isLocalHostUrl(normalizeBackendUrl(base));
}

// ---- Tokens ----

function storageGet(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function storageSet(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage may be disabled; the sign-in then lasts only for this call.
  }
}

function storageRemove(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Nothing to remove.
  }
}

export function getAuthToken(): string | null {
  return storageGet(authTokenKey);
}

export function getCsrfToken(): string | null {
  return storageGet(csrfTokenKey);
}

export function hasAuthToken(): boolean {
  const token = getAuthToken();
  return token !== null && token !== '';
}

export function announceAuthChanged(): void {
  window.dispatchEvent(new Event(authChangedEvent));
}

/** The longest token the client sends as a header; services and proxies refuse longer header lines. */
export const maxTokenLength = 8192;

/**
 * Whether `value` can travel as a header value unchanged: visible ASCII and inner blanks, at most 8 KiB. The
 * engine refuses control characters and characters past Latin-1 at every request and trims outer blanks, so a
 * token stored with any of these would fail or change each call it rides on.
 */
export function isSendableToken(value: string): boolean {
  return value.length <= maxTokenLength && /^[\x21-\x7e](?:[\x20-\x7e]*[\x21-\x7e])?$/u.test(value);
}

/** The message of a sign-in whose answer carried a token that cannot be sent; the gate names it to the user. */
export const unusableTokenCode = 'LOGIN_UNUSABLE_TOKEN';

function sendableOrAbsent(value: unknown): boolean {
  return typeof value !== 'string' || value === '' || isSendableToken(value);
}

/**
 * Set when the tokens go (a sign-out, a lost session), until a sign-in stores a token again: the page is signed
 * out, and calls the old view still makes (a warm-up's timer, a poll) must not leave without a token.
 */
let signedOut = false;

/** Stores each non-empty token (never removes one), then announces the change. */
export function storeAuthTokens(token?: unknown, csrfToken?: unknown): void {
  if (typeof token === 'string' && token !== '') {
    storageSet(authTokenKey, token);
    signedOut = false;
  }
  if (typeof csrfToken === 'string' && csrfToken !== '') storageSet(csrfTokenKey, csrfToken);
  announceAuthChanged();
}

/** Removes both tokens without announcing; the 401 rule decides when to announce. */
export function removeAuthTokens(): void {
  storageRemove(authTokenKey);
  storageRemove(csrfTokenKey);
  signedOut = true;
}

export function clearAuthTokens(): void {
  removeAuthTokens();
  announceAuthChanged();
}

// ---- Answers ----

async function readJson(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text === '' ? null : (JSON.parse(text) as unknown);
  } catch {
    return null;
  }
}

export function unwrapEnvelope(body: unknown): unknown {
  if (isObject(body) && 'success' in body) {
    if (body.success === false) throw new ApiRequestError(body, 'API_REQUEST_FAILED');
    return body.data;
  }
  return body;
}

function isOk(status: number): boolean {
  return status >= 200 && status <= 299;
}

// ---- Sign-in ----

function loginFailureMessage(body: unknown, status: number): string {
  if (isObject(body)) {
    if (typeof body.error === 'string') return body.error;
    if (isObject(body.error) && typeof body.error.message === 'string') return body.error.message;
  }
  return `LOGIN_FAILED_${status}`;
}

function loginDataOf(body: unknown): LoginData | null {
  if (isObject(body) && body.data !== undefined && body.data !== null) {
    return isObject(body.data) ? (body.data as LoginData) : null;
  }
  return isObject(body) ? (body as LoginData) : null;
}

export async function requestLogin(base: string, credentials: Record<string, unknown>): Promise<LoginData> {
  const url = normalizeBackendUrl(base);
  const response = await fetch(`${url}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(credentials),
    credentials: 'include',
  });
  const body = await readJson(response);
  const data = loginDataOf(body);
  if (!isOk(response.status) || !data || typeof data.token !== 'string' || data.token === '') {
    throw new Error(loginFailureMessage(body, response.status));
  }
  // Stored, such a token would fail every later call (the sign-in check first) and the page would sign in again.
  if (!isSendableToken(data.token) || !sendableOrAbsent(data.csrfToken)) throw new Error(unusableTokenCode);
  storeAuthTokens(data.token, data.csrfToken);
  return data;
}

/**
 * Calls that start together without a token (the whole workspace after a change of address) share one sign-in:
 * each starting its own would sign in once per call, and the last token would win.
 */
const autoLogins = new Map<string, Promise<void>>();

/** Runs `login` as the automatic sign-in of `base` that calls starting meanwhile join; its failure is its caller's. */
function shareAutoLogin<T>(base: string, login: () => Promise<T>): Promise<T> {
  // Gone from the map before its own caller resumes: a call after it signs in afresh when it left no token.
  const own = login().finally(() => {
    if (autoLogins.get(base) === shared) autoLogins.delete(base);
  });
  const shared: Promise<void> = own.then(
    () => undefined,
    () => undefined,
  );
  autoLogins.set(base, shared);
  return own;
}

/** Whether a call to `base` first waits for the automatic local sign-in: a local service and no stored token. */
function needsAutoLocalLogin(base: string): boolean {
  return isLocalHostUrl(base) && !hasAuthToken();
}

/** Signs in with the local QA pair against a local service without a stored token; never raises. */
export function autoLocalLogin(base: string): Promise<void> {
  if (!needsAutoLocalLogin(base)) return Promise.resolve();
  return autoLogins.get(base) ?? shareAutoLogin(base, () => signInWithQaPair(base));
}

/**
 * The sign-in gate's automatic sign-in (`login`, which raises what it met) as the one automatic sign-in of its
 * base: after a sign-out, a call the old view still made signs in by itself, and a second sign-in of the gate's
 * own beside it would replace that token at once. So one on its way is joined (no new sign-in when it left a
 * token), and calls that start during the gate's join it.
 */
export async function gateAutoLogin(base: string, login: () => Promise<unknown>): Promise<void> {
  const url = normalizeBackendUrl(base);
  // One that already ended (before the gate's turn came) left its token: that is the sign-in.
  if (hasAuthToken()) return;
  const running = autoLogins.get(url);
  if (running) {
    await running;
    if (hasAuthToken()) return;
  }
  await shareAutoLogin(url, login);
}

async function signInWithQaPair(base: string): Promise<void> {
  try {
    const response = await fetch(`${base}/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ phone: localQaPhone, code: localQaCode, acceptTerms: true }),
      credentials: 'omit',
    });
    if (!isOk(response.status)) return;
    const data = loginDataOf(await readJson(response));
    if (!sendableOrAbsent(data?.token) || !sendableOrAbsent(data?.csrfToken)) return;
    storeAuthTokens(data?.token, data?.csrfToken);
  } catch {
    // A failed automatic sign-in is silent; the call that needed it reports its own failure.
  }
}

// ---- 401 rule ----

/**
 * A local service that keeps refusing the tokens it just issued would otherwise drive an endless
 * loop of silent sign-in, remount and refetch: one silent re-sign-in per base in this window.
 * Calls refused at the same time share that sign-in instead of failing.
 */
export const silentReloginWindowMs = 10_000;

interface ReloginState {
  at: number;
  pending: Promise<void> | null;
}
const relogins = new Map<string, ReloginState>();

/**
 * Forgets the re-sign-in times: after the user signed out (whose clearing of the tokens marks the page signed out
 * again), and, with the mark, so a test starts as a fresh page.
 */
export function resetSilentReloginThrottle(): void {
  relogins.clear();
  signedOut = false;
}

/**
 * Holds the sign-in gate's automatic QA sign-in until the window since the last silent re-sign-in of
 * this base has passed. Without this, a sign-in page that signs in by itself and a service that
 * refuses every token would chase each other without pause; with it they meet at most once per
 * window. A sign-in the user asks for never waits here.
 */
export async function waitForSilentSigninSlot(base: string): Promise<void> {
  const pending = relogins.get(base)?.pending;
  if (pending) await pending;
  const last = relogins.get(base)?.at;
  if (last === undefined) return;
  const wait = last + silentReloginWindowMs - Date.now();
  if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
}

export type UnauthorizedOutcome = 'retry' | 'fail-unauthorized' | 'auth-required';

/**
 * Applies the 401 rule for a first attempt on a normalised base; `sentToken` is the bearer token
 * the refused call carried. 'retry': repeat the call once with the stored tokens (renewed by a
 * silent sign-in, or by one that ran meanwhile; a failed sign-in has been announced).
 * 'fail-unauthorized': the newest token was refused moments after a sign-in; keep the tokens and
 * fail with 401. 'auth-required': a remote service; tokens removed and the loss announced.
 */
export async function handleUnauthorized(base: string, sentToken: string | null): Promise<UnauthorizedOutcome> {
  if (!isLocalHostUrl(base)) {
    // Already signed out (a call of the old view answered late): nothing left to lose, nothing to announce.
    if (!hasAuthToken()) return 'auth-required';
    // A sign-in since the call left: its token has not been refused.
    if (getAuthToken() !== sentToken) return 'retry';
    removeAuthTokens();
    announceAuthChanged();
    return 'auth-required';
  }
  const state = relogins.get(base);
  if (state?.pending) {
    await state.pending;
    return 'retry';
  }
  if (getAuthToken() !== sentToken) return 'retry';
  const now = Date.now();
  if (state && now - state.at < silentReloginWindowMs) return 'fail-unauthorized';
  const next: ReloginState = { at: now, pending: null };
  relogins.set(base, next);
  removeAuthTokens();
  next.pending = autoLocalLogin(base).then(() => {
    // Without a token now the view must not stay signed in: announce once.
    if (!hasAuthToken()) announceAuthChanged();
  });
  try {
    await next.pending;
  } finally {
    next.pending = null;
  }
  return 'retry';
}

// ---- Requests ----

export interface ApiRequestOptions {
  method?: string;
  headers?: Record<string, string>;
  body?: BodyInit | null;
  /** The account the request belongs to; by default the one signed in when it is made. */
  scope?: AccountScope;
}

function hasHeader(headers: Record<string, string>, name: string): boolean {
  const lower = name.toLowerCase();
  return Object.keys(headers).some((key) => key.toLowerCase() === lower);
}

/** Adds the bearer and CSRF headers the caller did not set. */
export function authHeaders(method: string, given: Record<string, string> = {}): Record<string, string> {
  const headers = { ...given };
  const token = getAuthToken();
  const csrf = getCsrfToken();
  if (token && !hasHeader(headers, 'Authorization')) headers.Authorization = `Bearer ${token}`;
  const safe = method === 'GET' || method === 'HEAD' || method === 'OPTIONS';
  if (!safe && csrf && !hasHeader(headers, 'X-CSRF-Token')) headers['X-CSRF-Token'] = csrf;
  return headers;
}

/** An answer the caller judges itself: its status and its body read as JSON (null when empty or not JSON). */
export interface ApiAnswer {
  status: number;
  body: unknown;
}

/**
 * One request with the sign-in rules applied: the automatic local sign-in before a first attempt,
 * the bearer and CSRF headers, and the 401 rule with its one retry. Answers of any other status come
 * back as they are; a call whose sign-in is lost for good raises AuthRequiredError. A request of an account
 * that has signed out (its scope ended, before it left or while it was on its way) raises AccountEndedError:
 * it is not sent, and its answer is not read.
 */
export async function apiFetch(
  base: string,
  path: string,
  options: ApiRequestOptions = {},
  retry = true,
): Promise<ApiAnswer> {
  const scope = options.scope ?? accountScope();
  scope.check();
  const url = normalizeBackendUrl(base);
  // Awaited only when there is a sign-in to wait for: otherwise the request leaves in the caller's own task (a
  // write's before the render of its busy state, see useWrite).
  if (retry && !path.startsWith('/auth/') && needsAutoLocalLogin(url)) {
    await autoLocalLogin(url);
    scope.check();
  }
  // Signed out against a service that gives no automatic sign-in: the call could only be refused, and each
  // refusal would announce the loss again. Calls the old view still makes (a warm-up's timer) stay home.
  if (signedOut && !hasAuthToken() && !isLocalHostUrl(url)) throw new AuthRequiredError();
  const method = (options.method ?? 'GET').toUpperCase();
  const sentToken = getAuthToken();
  const headers = authHeaders(method, options.headers);
  const init: RequestInit = { method, headers, credentials: 'include', signal: scope.signal };
  if (options.body !== undefined && options.body !== null) init.body = options.body;
  const response = await scope.guard(fetch(url + path, init));
  const body = await readJson(response);
  scope.check();
  if (response.status === 401 && retry) {
    const outcome = await handleUnauthorized(url, sentToken);
    scope.check();
    if (outcome === 'retry') return apiFetch(url, path, { ...options, scope }, false);
    if (outcome === 'auth-required') throw new AuthRequiredError();
  }
  return { status: response.status, body };
}

/** A request whose answer must be a success: the envelope is unwrapped, any other status raises ApiRequestError. */
export async function apiRequest<T = unknown>(
  base: string,
  path: string,
  options: ApiRequestOptions = {},
  retry = true,
): Promise<T> {
  const { status, body } = await apiFetch(base, path, options, retry);
  if (!isOk(status)) {
    const method = (options.method ?? 'GET').toUpperCase();
    throw new ApiRequestError(body, `${method} ${path} failed (${status})`, status);
  }
  return unwrapEnvelope(body) as T;
}

/** A JSON request body with its content type. */
export function jsonBody(method: string, value: unknown): ApiRequestOptions {
  return { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(value) };
}
