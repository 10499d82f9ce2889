// The drawers inside the real desktop window (automation build through WebKitWebDriver, under Xvfb with a
// private D-Bus session), against dev-service at the page's default address 127.0.0.1:8080: the outputs
// drawer's Download reaches the desktop's handler of web addresses with exactly the artifact's address, and
// the settings drawer moves the page to a second service on Enter, signing in there once.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { startDevService } from '../../dev-service/src/server.mjs';
import { waitFor, quietFor } from './lib/app.mjs';
import {
  clickShown,
  DEFAULT_URL,
  handOverSentinel,
  lastSeq,
  ORIGIN,
  pageBearer,
  pageStateOf,
  pageUntil,
  recordedAddresses,
  serviceLog as logOf,
  serviceSentinel,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { KEYS } from './lib/webdriver.mjs';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');

let skip = skipBuild;
let session;
let service;
let wd;
let openLog;

const pageState = pageStateOf(() => wd, ['hash', 'shell', 'dialogs', 'backendUrl']);

const until = pageUntil(pageState);

// The first shown element `css` selects whose text contains `text` (when given), and a click on it.
const element = (css, text) => shownElement(wd, css, text);
const click = (css, text) => clickShown(wd, css, text);

async function openDrawer(hash, rowText, key) {
  await until((s) => s.shell, 'the signed-in shell');
  await wd.execute('location.hash = arguments[0]; return null;', [hash]);
  await click('button', rowText);
  await until((s) => s.dialogs.includes(`native-${key}-drawer-shell`), `the ${key} drawer`);
}

const openedAddresses = () => recordedAddresses(openLog);

before(async () => {
  if (skip) return;
  const up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  ({ service, session, wd, openLog } = up);
});

after(() => stopPageWindow({ wd, session, service }));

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
    // A second hand-over the click made has been written down once the sentinel's has.
    assert.deepEqual(await handOverSentinel(wd, openLog), [`${DEFAULT_URL}/workspace/artifacts/art-pricing/download`]);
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
      const oldBearer = await pageBearer(wd);
      assert.ok(oldBearer, 'the page keeps a sign-in');
      const field = await element('[data-testid="native-settings-backend-url"]');
      await wd.command('POST', `/element/${field}/clear`, {});
      await wd.command('POST', `/element/${field}/value`, { text: second.url });
      await quietFor(300, 'a request while typing would come from a timer of the page, ordered after nothing we do');
      assert.deepEqual(await logOf(second.url), [], 'nothing reaches the new address while typing');
      const switchSeq = await lastSeq(DEFAULT_URL);
      await wd.command('POST', `/element/${field}/value`, { text: KEYS.ENTER });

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
      // Sentinel requests from the page: what it started before has reached each service once these have.
      await serviceSentinel(wd, second.url);
      await serviceSentinel(wd, DEFAULT_URL);
      assert.equal(logins.length, 1, 'one sign-in at the new address');
      const allLogins = (await logOf(second.url, { method: 'POST', path: '/auth/login' })).filter(
        (e) => e.headers.origin === ORIGIN && e.status === 200,
      );
      assert.equal(allLogins.length, 1, 'one sign-in at the new address, also later');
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
