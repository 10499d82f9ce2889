// The drawers inside the real desktop window (automation build through WebKitWebDriver, under Xvfb with a
// private D-Bus session), against dev-service at the page's default address 127.0.0.1:8080: the outputs
// drawer's Download reaches the desktop's handler of web addresses with exactly the artifact's address, and
// the settings drawer moves the page to a second service on Enter, signing in there once.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { startDevService } from '../../dev-service/src/server.mjs';
import { sleep, waitFor } from './lib/app.mjs';
import { startSession } from './lib/session.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { repoRoot } from './lib/util.mjs';
import { WebDriverSession } from './lib/webdriver.mjs';

const DEFAULT_HOST = '127.0.0.1';
const DEFAULT_PORT = 8080;
const DEFAULT_URL = `http://${DEFAULT_HOST}:${DEFAULT_PORT}`;
const ORIGIN = 'varnu://localhost';
const ENTER = '\uE007';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');

async function portAnswersDevService() {
  try {
    const log = await fetch(`${DEFAULT_URL}/__dev/log`, { signal: AbortSignal.timeout(2000) });
    return log.ok && Array.isArray((await log.json())?.data?.entries);
  } catch {
    return false;
  }
}

// Ours in-process when the port is free, else a dev-service already there; anything else skips the file.
async function defaultService() {
  const deadline = Date.now() + 15000;
  for (;;) {
    try {
      const own = await startDevService({ host: DEFAULT_HOST, port: DEFAULT_PORT });
      return { service: { close: () => own.close() } };
    } catch (err) {
      if (err?.code !== 'EADDRINUSE') throw err;
    }
    if (await portAnswersDevService()) return { service: { close: async () => undefined } };
    if (Date.now() > deadline) return { skip: `${DEFAULT_URL} is taken by something that is not dev-service` };
    await sleep(500);
  }
}

async function logOf(base, { since = 0, method, path: p } = {}) {
  const q = new URLSearchParams({ since: String(since) });
  if (method) q.set('method', method);
  if (p) q.set('path', p);
  const res = await fetch(`${base}/__dev/log?${q}`);
  assert.equal(res.status, 200);
  return (await res.json()).data.entries;
}

async function lastSeq(base) {
  const entries = await logOf(base);
  return entries.length ? entries[entries.length - 1].seq : 0;
}

// The page's kept bearer, for matching log entries (other copies of the program share the default address).
async function pageBearer() {
  const token = await wd.execute('return localStorage.getItem("varnu_auth_token");');
  return token ? `Bearer ${token}` : null;
}

let skip = skipBuild;
let session;
let service;
let wd;
let openLog;

async function pageState() {
  return wd.execute(`return {
      hash: location.hash,
      shell: !!document.querySelector('[data-testid="native-shell"]'),
      dialogs: Array.from(document.querySelectorAll('[role="dialog"]')).map((el) => el.getAttribute('data-testid')),
      backendUrl: localStorage.getItem('varnu.backendUrl'),
    }`);
}

async function until(accept, what, timeoutMs = 30000) {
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
}

// The first shown element `css` selects whose text contains `text` (when given), as a WebDriver reference.
async function element(css, text) {
  const ref = await waitFor(
    () =>
      wd.execute(
        `return Array.from(document.querySelectorAll(arguments[0]))
        .find((el) => el.getClientRects().length > 0 && (arguments[1] === null || el.textContent.includes(arguments[1]))) ?? null;`,
        [css, text ?? null],
      ),
    { timeoutMs: 20000, what: `an element ${css}${text ? ` holding "${text}"` : ''}` },
  );
  return Object.values(ref)[0];
}

async function click(css, text) {
  const id = await element(css, text);
  await wd.command('POST', `/element/${id}/click`, {});
}

async function openDrawer(hash, rowText, key) {
  await until((s) => s.shell, 'the signed-in shell');
  await wd.execute('location.hash = arguments[0]; return null;', [hash]);
  await click('button', rowText);
  await until((s) => s.dialogs.includes(`native-${key}-drawer-shell`), `the ${key} drawer`);
}

const openedAddresses = () =>
  fs.existsSync(openLog) ? fs.readFileSync(openLog, 'utf8').split('\n').filter(Boolean) : [];

before(async () => {
  if (skip) return;
  const found = await defaultService();
  if (found.skip) {
    skip = found.skip;
    return;
  }
  service = found.service;
  session = await startSession();
  execFileSync(path.join(repoRoot, 'tests/desktop/tools/open-recorder/install'), [
    session.env.XDG_DATA_HOME,
    session.env.XDG_CONFIG_HOME,
  ]);
  openLog = path.join(session.root, 'opened.log');
  session.env.VARNU_OPEN_LOG = openLog;
  wd = await WebDriverSession.start(session);
});

after(async () => {
  await wd?.quit().catch(() => undefined);
  await session?.stop();
  await service?.close();
});

test(
  "the outputs drawer's Download hands exactly the artifact's address to the desktop",
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await openDrawer('#/sessions/ses-group/info', 'Files & outputs', 'artifacts');
    fs.rmSync(openLog, { force: true });
    const before = await wd.url();
    const sinceSeq = await lastSeq(DEFAULT_URL);
    const row = '[data-testid="native-artifact-item"]';
    await element(row, 'pricing-comparison.xlsx');
    await click('[data-testid="native-artifact-download"]');
    await waitFor(() => (openedAddresses().length ? true : null), {
      timeoutMs: 10000,
      what: 'the recorder to log the address',
    });
    await sleep(500); // a second hand-over would show up now
    assert.deepEqual(openedAddresses(), [`${DEFAULT_URL}/workspace/artifacts/art-pricing/download`]);
    assert.equal(await wd.url(), before, 'the web view stayed on its page');
    const state = await pageState();
    assert.deepEqual(state.dialogs, ['native-artifacts-drawer-shell'], 'the drawer stays open');
    // The recorder only writes the address down: the window fetched nothing from it.
    assert.deepEqual(await logOf(DEFAULT_URL, { since: sinceSeq, path: '/workspace/artifacts/*/download' }), []);
    await wd.execute(
      'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;',
    );
    await until((s) => s.dialogs.length === 0, 'the drawer to close on Escape');
  },
);

test(
  'the settings drawer switches the service address on Enter and signs in there once',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    const second = await startDevService({ host: '127.0.0.1', port: 0 });
    try {
      await openDrawer('#/me', 'Settings & language', 'settings');
      const oldBearer = await pageBearer();
      assert.ok(oldBearer, 'the page keeps a sign-in');
      const field = await element('[data-testid="native-settings-backend-url"]');
      await wd.command('POST', `/element/${field}/clear`, {});
      await wd.command('POST', `/element/${field}/value`, { text: second.url });
      await sleep(300);
      assert.deepEqual(await logOf(second.url), [], 'nothing reaches the new address while typing');
      const switchSeq = await lastSeq(DEFAULT_URL);
      await wd.command('POST', `/element/${field}/value`, { text: ENTER });

      const logins = await waitFor(
        async () => {
          const found = (await logOf(second.url, { method: 'POST', path: '/auth/login' })).filter(
            (e) => e.headers.origin === ORIGIN && e.status === 200,
          );
          return found.length ? found : null;
        },
        { timeoutMs: 20000, what: 'the sign-in at the second service' },
      );
      const shown = await until((s) => s.shell && s.backendUrl === second.url, 'the shell on the second service');
      assert.equal(shown.backendUrl, second.url);
      await waitFor(
        async () => ((await logOf(second.url, { method: 'GET', path: '/workspace/projects' })).length ? true : null),
        { timeoutMs: 10000, what: 'the workspace loaded from the second service' },
      );
      await sleep(1000);
      assert.equal(logins.length, 1, 'one sign-in at the new address');
      const stale = (await logOf(DEFAULT_URL, { since: switchSeq })).filter(
        (e) => e.headers.authorization === oldBearer,
      );
      assert.deepEqual(
        stale.map((e) => `${e.method} ${e.path}`),
        [],
        'nothing more to the first service with the old sign-in',
      );
    } finally {
      // Back to the default address for whatever runs next in this window.
      await wd
        ?.execute('localStorage.removeItem("varnu.backendUrl"); location.reload(); return null;')
        .catch(() => undefined);
      await second.close();
    }
  },
);
