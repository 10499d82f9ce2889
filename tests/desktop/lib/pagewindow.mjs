// The built page in the real window (automation build through WebKitWebDriver, under Xvfb with a private D-Bus
// session) against dev-service at the page's default address: the set-up the window tests share, reading the page's
// state and the service's request log, and sentinels that prove something did not come.
import { startDevService } from '../../../dev-service/src/server.mjs';
import { installRecorder } from './opener.mjs';
import { startBridgeWindow } from './page.mjs';
import { lastSeq, serviceLog } from './servicelog.mjs';
import { deadline, skipOrFail, sleep, waitFor } from './util.mjs';

export { handOverSentinel, recordedAddresses } from './opener.mjs';
export { lastSeq, serviceLog } from './servicelog.mjs';

export const DEFAULT_HOST = '127.0.0.1';
export const DEFAULT_PORT = 8080;
export const DEFAULT_URL = `http://${DEFAULT_HOST}:${DEFAULT_PORT}`;
export const ORIGIN = 'varnu://localhost';

export async function portAnswersDevService() {
  try {
    const health = await fetch(`${DEFAULT_URL}/health`, { signal: AbortSignal.timeout(2000) });
    const body = await health.json();
    if (health.status !== 200 || body?.success !== true || body?.data?.status !== 'ok') return false;
    const log = await fetch(`${DEFAULT_URL}/__dev/log`, { signal: AbortSignal.timeout(2000) });
    return log.ok && Array.isArray((await log.json())?.data?.entries);
  } catch {
    return false;
  }
}

// The service at the default address: ours in-process when the port is free, else one dev-service already there
// ({service: {close, shared}}). Anything else on the port: {skip: reason} (under CI=true it throws instead: nothing
// but the run's own tests may hold the port there).
export async function defaultService() {
  // Another program may hold the port for a moment (a test of its own ending): wait a little before giving up.
  const until = Date.now() + deadline(15000);
  for (;;) {
    try {
      const own = await startDevService({ host: DEFAULT_HOST, port: DEFAULT_PORT });
      return { service: { close: () => own.close(), shared: false } };
    } catch (err) {
      if (err?.code !== 'EADDRINUSE') throw err;
    }
    if (await portAnswersDevService()) return { service: { close: async () => undefined, shared: true } };
    if (Date.now() > until) return { skip: skipOrFail(`${DEFAULT_URL} is taken by something that is not dev-service`) };
    await sleep(500);
  }
}

// The service, a session whose desktop handler of web addresses is the recorder (writing to `openLog`), and the
// window: {service, session, wd, openLog, startSeq} (startSeq: the log's last seq before the window started), or
// {skip: reason}. `env` is added to the session's environment.
export async function startPageWindow({ env = {} } = {}) {
  const found = await defaultService();
  if (found.skip) return { skip: found.skip };
  const { service } = found;
  let window;
  try {
    const startSeq = await lastSeq(DEFAULT_URL);
    let openLog;
    window = await startBridgeWindow({
      async prepare(session) {
        openLog = await installRecorder(session);
        Object.assign(session.env, env);
      },
    });
    await settledRoute(window.wd);
    return { service, ...window, openLog, startSeq };
  } catch (err) {
    await stopPageWindow({ ...window, service });
    throw err;
  }
}

// Waits until the page has left the index address for a route of its own. The index's redirect to the chats page
// runs once the routed tree is built; an address set before it would be replaced by it on a slow machine.
export async function settledRoute(wd, timeoutMs = 30000) {
  let last;
  try {
    await waitFor(
      async () => {
        last = await wd.execute('return location.hash;');
        return /^#\/[^/?#]/.test(last);
      },
      { timeoutMs, intervalMs: 100, what: 'the page to settle on a route' },
    );
  } catch (err) {
    throw new Error(`${err.message}; the address: ${JSON.stringify(last)}`, { cause: err });
  }
}

export async function stopPageWindow({ wd, session, service } = {}) {
  await wd?.quit().catch(() => undefined);
  await session?.stop();
  await service?.close();
}

// What a window test reads of the page, by name: each is a script expression in the page.
const pageFields = {
  origin: 'location.origin',
  search: 'location.search',
  hash: 'location.hash',
  title: 'document.title',
  bridge: 'typeof window.__RT_INTERNALS__',
  shell: `!!document.querySelector('[data-testid="native-shell"]')`,
  gate: `!!document.querySelector('[data-testid="native-auth-gate"]')`,
  chat: `Array.from(document.querySelectorAll('[data-testid="native-chat-column"]')).some((el) => el.getClientRects().length > 0)`,
  dialogs: `Array.from(document.querySelectorAll('[role="dialog"]')).map((el) => el.getAttribute('data-testid'))`,
  toasts: `Array.from(document.querySelectorAll('[data-testid="native-toast"]')).map((el) => el.textContent)`,
  tray: `Array.from(document.querySelectorAll('[data-testid="native-drop-item"]'))
        .map((el) => ({ name: el.getAttribute('data-name'), status: el.getAttribute('data-status') }))`,
  pill: `document.querySelector('[data-testid="native-backend-status"]')?.getAttribute('aria-label') ?? ''`,
  backendUrl: `localStorage.getItem('varnu.backendUrl')`,
};

// `pageState()` reading the named fields (above) of the page `getDriver()` shows at call time, and `more` (name:
// expression) besides: an object of their values.
export function pageStateOf(getDriver, names, more = {}) {
  const fields = { ...Object.fromEntries(names.map((name) => [name, pageFields[name]])), ...more };
  const missing = Object.entries(fields).filter(([, expression]) => !expression);
  if (missing.length) throw new Error(`no page field ${missing.map(([name]) => name).join(', ')}`);
  const script = `return {\n${Object.entries(fields)
    .map(([name, expression]) => `  ${name}: ${expression},`)
    .join('\n')}\n};`;
  return () => getDriver().execute(script);
}

// The page's kept bearer, for matching log entries (other copies of the program share the default address).
export async function pageBearer(wd) {
  const token = await wd.execute('return localStorage.getItem("varnu_auth_token");');
  return token ? `Bearer ${token}` : null;
}

// `until(accept, what, timeoutMs)`: polls `pageState()` until `accept` takes it and resolves with that state; a
// time-out names the last state seen.
export function pageUntil(pageState) {
  return async function until(accept, what, timeoutMs = 30000) {
    let last;
    try {
      return await waitFor(
        async () => {
          last = await pageState();
          return accept(last) ? last : null;
        },
        { timeoutMs, intervalMs: 200, what },
      );
    } catch (err) {
      throw new Error(`${err.message}; last page state ${JSON.stringify(last)}`, { cause: err });
    }
  };
}

let sentinels = 0;

// Sends one request from the page to the service at `base` and waits until the service has answered it; a request
// the page started before has reached the service by then. Resolves with the sentinel's log entry.
export async function serviceSentinel(wd, base) {
  const id = `request-${process.pid}-${++sentinels}`;
  await wd.execute(
    `fetch(arguments[0] + '/sentinel?id=' + arguments[1], { mode: 'no-cors' }).catch(() => undefined); return null;`,
    [base, id],
  );
  return waitFor(
    async () =>
      (await serviceLog(base, { method: 'GET', path: '/sentinel' })).find(
        (e) => e.query === `id=${id}` && e.status !== null,
      ) ?? null,
    { timeoutMs: 10000, what: `the service to answer the sentinel request ${id}` },
  );
}

// WebDriver's key for an element reference in scripts' arguments and results.
export const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The first shown element `css` selects whose text contains `text` (when given; with `exact`, whose trimmed text is
// `text`), as a WebDriver reference id; waits for it.
export async function shownElement(wd, css, text, { exact = false, timeoutMs = 20000 } = {}) {
  let ref;
  try {
    ref = await waitFor(
      () =>
        wd.execute(
          `const [css, text, exact] = arguments;
        return Array.from(document.querySelectorAll(css)).find((el) => el.getClientRects().length > 0 &&
          (text === null || (exact ? el.textContent.trim() === text : el.textContent.includes(text)))) ?? null;`,
          [css, text ?? null, exact],
        ),
      { timeoutMs, what: `an element ${css}${text ? ` ${exact ? 'reading' : 'holding'} "${text}"` : ''}` },
    );
  } catch (err) {
    // Where the page was when it gave up: a wait that never ends is more often the wrong page than a slow one.
    const where = await wd
      .execute('return [location.hash, document.title, document.body.innerText.slice(0, 300)];')
      .catch(() => null);
    throw new Error(`${err.message}; the page: ${JSON.stringify(where)}`, { cause: err });
  }
  return ref[ELEMENT];
}

// Clicks that element through WebDriver (a real click at its centre); a refused click names what is there instead.
export async function clickShown(wd, css, text, options) {
  const id = await shownElement(wd, css, text, options);
  try {
    await wd.command('POST', `/element/${id}/click`, {});
  } catch (err) {
    const at = await wd.execute(
      `const r = arguments[0].getBoundingClientRect();
       const hit = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
       return [JSON.stringify(r), hit ? hit.outerHTML.slice(0, 200) : null, innerWidth, innerHeight];`,
      [{ [ELEMENT]: id }],
    );
    throw new Error(`${err.message}; ${JSON.stringify(at)}`, { cause: err });
  }
}

// Goes to the page at `hash` and waits until an element `ready` selects shows there.
export async function showPage(wd, hash, ready) {
  await wd.execute('location.hash = arguments[0]; return null;', [hash]);
  await shownElement(wd, ready);
}
