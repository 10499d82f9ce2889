// The Me page inside the real desktop window (automation build through WebKitWebDriver, under Xvfb with a
// private D-Bus session), against dev-service at the page's default address 127.0.0.1:8080: the connectors
// drawer's Connect hands the authorization address to the desktop's handler of web addresses, and sign-out
// from the Me page signs in again against the local service.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { waitFor } from './lib/app.mjs';
import {
  clickShown,
  DEFAULT_URL,
  handOverSentinel,
  lastSeq as lastSeqAt,
  ORIGIN,
  pageBearer,
  pageStateOf,
  pageUntil,
  recordedAddresses,
  serviceLog,
  serviceSentinel,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';

const QA_PHONE = '13800000000';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');

const logOf = (filter) => serviceLog(DEFAULT_URL, filter);
const lastSeq = () => lastSeqAt(DEFAULT_URL);

let skip = skipBuild;
let session;
let service;
let wd;
let openLog;

const pageState = pageStateOf(() => wd, ['hash', 'shell', 'gate', 'dialogs', 'toasts'], {
  thisMonth: `document.querySelectorAll('[data-testid="native-me-headline-stat"]')[2]?.textContent ?? null`,
});

const until = pageUntil(pageState);

// The first shown element `css` selects whose text contains `text` (when given), and a click on it.
const element = (css, text) => shownElement(wd, css, text);
const click = (css, text) => clickShown(wd, css, text);

async function openMe() {
  await until((s) => s.shell, 'the signed-in shell');
  await wd.execute('location.hash = "#/me"; return null;');
  await element('[data-testid="native-me-tab-root"]');
}

const openedAddresses = () => recordedAddresses(openLog);

// The page formats its counts with the environment's digit grouping.
before(async () => {
  if (skip) return;
  const up = await startPageWindow({ env: { LANG: 'en_US.UTF-8', TZ: 'UTC' } });
  if (up.skip) {
    skip = up.skip;
    return;
  }
  ({ service, session, wd, openLog } = up);
});

after(() => stopPageWindow({ wd, session, service }));

test(
  'Connect in the connectors drawer hands the authorization address to the desktop',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await openMe();
    await click('[data-testid="native-me-open-connectors"]');
    await until((s) => s.dialogs.includes('native-connectors-drawer-shell'), 'the connectors drawer');
    const connect = '[data-testid="native-connector-github-connect"]';
    await element(connect);
    fs.rmSync(openLog, { force: true });
    const before = await wd.url();
    const sinceSeq = await lastSeq();
    const bearer = await pageBearer(wd);
    await click(connect);
    await waitFor(() => (openedAddresses().length ? true : null), {
      timeoutMs: 10000,
      what: 'the recorder to log the address',
    });
    await until((s) => s.toasts.includes('Authorization opened'), 'the toast of the opened authorization');
    // Sentinels: a second start request or hand-over the click made has arrived once these have.
    await serviceSentinel(wd, DEFAULT_URL);
    const opened = await handOverSentinel(wd, openLog);
    const starts = (await logOf({ since: sinceSeq, method: 'POST', path: '/connectors/oauth/start' })).filter(
      (e) => e.headers.authorization === bearer,
    );
    assert.equal(starts.length, 1);
    assert.equal(starts[0].headers.origin, ORIGIN);
    assert.equal(starts[0].body.provider, 'github');
    assert.equal(starts[0].body.returnUrl, before, "the page's own address comes back after the consent");
    assert.equal(opened.length, 1);
    assert.match(opened[0], new RegExp(`^${DEFAULT_URL}/connectors/oauth/authorize\\?provider=github&state=oauth-`));
    assert.equal(await wd.url(), before, 'the web view stayed on its page');
    // The recorder only writes the address down: nothing opened the consent page.
    assert.deepEqual(await logOf({ since: sinceSeq, path: '/connectors/oauth/authorize' }), []);
    await wd.execute(
      'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;',
    );
    await until((s) => s.dialogs.length === 0, 'the drawer to close on Escape');
  },
);

test("the Me page's sign-out signs in again against the local service", { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await openMe();
  const month = await until((s) => s.thisMonth && s.thisMonth !== 'This month—', 'the month figure');
  assert.match(month.thisMonth, /^This month\d[\d,]*$/);
  const oldBearer = await pageBearer(wd);
  assert.ok(oldBearer, 'the page keeps a sign-in');
  const sinceSeq = await lastSeq();
  await click('[data-testid="native-me-sign-out"]');
  await until((s) => s.dialogs.includes('native-me-sign-out-dialog'), 'the sign-out dialog');
  await click('[data-testid="native-me-sign-out-confirm"]');
  await until((s) => s.hash === '#/chats' && !s.dialogs.includes('native-me-sign-out-dialog'), 'the chats address');
  const logins = await waitFor(
    async () => {
      const found = (await logOf({ since: sinceSeq, method: 'POST', path: '/auth/login' })).filter(
        (e) => e.headers.origin === ORIGIN && e.status === 200 && e.body?.phone === QA_PHONE,
      );
      return found.length ? found : null;
    },
    { timeoutMs: 20000, what: 'the sign-in after sign-out' },
  );
  await until((s) => s.shell && !s.gate, 'the signed-in shell again');
  const newBearer = await pageBearer(wd);
  assert.ok(newBearer && newBearer !== oldBearer, 'a new sign-in is kept');
  // A sentinel request from the page: a second sign-in it started has reached the service once this has.
  await serviceSentinel(wd, DEFAULT_URL);
  const after = (await logOf({ since: sinceSeq, method: 'POST', path: '/auth/login' })).filter(
    (e) => e.headers.origin === ORIGIN,
  );
  assert.equal(after.length, logins.length, 'one sign-in');
  assert.equal(logins.length, 1);
});
