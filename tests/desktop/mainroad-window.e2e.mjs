// The built page's main road inside the real desktop window (automation build through WebKitWebDriver, under
// Xvfb with a private D-Bus session), against dev-service at the page's default address 127.0.0.1:8080:
// automatic sign-in, window titles read from the X window, the status pill filled by the native probe, a link
// handed to the desktop's handler, a real external file drop uploaded once, storage kept over a restart, and
// the shipped program (no automation) signing in and titling its window the same way.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { findWindow, waitFor } from './lib/app.mjs';
import { dropFiles } from './lib/drop.mjs';
import { eventSentinel } from './lib/page.mjs';
import {
  clickShown,
  DEFAULT_URL,
  handOverSentinel,
  lastSeq as lastSeqAt,
  ORIGIN,
  pageStateOf,
  pageUntil,
  recordedAddresses,
  serviceLog as serviceLogAt,
  serviceSentinel,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { startSession } from './lib/session.mjs';
import { skipUnlessBuilt, startShell } from './lib/shell.mjs';
import { skipOrFail, toolPath } from './lib/util.mjs';
import { WebDriverSession } from './lib/webdriver.mjs';

const QA_PHONE = '13800000000';

const skipBuild =
  skipUnlessBuilt('varnu-desktop-automation') ||
  skipOrFail(!fs.existsSync(toolPath('drag-source')) && 'drag-source not built');

const serviceLog = (filter) => serviceLogAt(DEFAULT_URL, filter);
const lastSeq = () => lastSeqAt(DEFAULT_URL);

// A loopback site that sets a cookie with an expiry on a credentialed cross-origin fetch and reports the
// cookies it is sent back.
function startCookieSite() {
  const seen = [];
  const server = http.createServer((req, res) => {
    const origin = req.headers.origin;
    const cors = origin
      ? { 'access-control-allow-origin': origin, 'access-control-allow-credentials': 'true', vary: 'Origin' }
      : {};
    seen.push({ url: req.url, cookie: req.headers.cookie ?? null });
    if (req.url.startsWith('/set?')) {
      const value = new URL(req.url, 'http://x').searchParams.get('v');
      res.writeHead(200, {
        ...cors,
        'content-type': 'application/json',
        'set-cookie': `mainroad_keep=${value}; Max-Age=86400; Path=/; SameSite=None`,
      });
      res.end('{"set":true}');
      return;
    }
    res.writeHead(200, { ...cors, 'content-type': 'application/json' });
    res.end(JSON.stringify({ cookie: req.headers.cookie ?? null }));
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, seen, url: `http://127.0.0.1:${server.address().port}` })),
  );
}

// A Cookie header as {name: value}; anything but a header (a failure text) fails the test.
function cookies(header) {
  assert.equal(typeof header, 'string', `a Cookie header, not ${JSON.stringify(header)}`);
  assert.ok(!header.startsWith('failed: '), header);
  return Object.fromEntries(header.split('; ').map((c) => [c.slice(0, c.indexOf('=')), c.slice(c.indexOf('=') + 1)]));
}

// The page's kept sign-in, for matching log entries; never printed.
async function pageAuth() {
  const [token, csrf] = await wd.execute(
    'return [localStorage.getItem("varnu_auth_token"), localStorage.getItem("varnu_csrf_token")];',
  );
  return { bearer: token ? `Bearer ${token}` : null, csrf };
}

const ours = (entries, auth) => entries.filter((e) => e.headers.authorization === auth.bearer);

let skip = skipBuild;
let session;
let service;
let wd;
let openLog;
let startSeq = 0;

const pageState = pageStateOf(() => wd, ['origin', 'hash', 'title', 'bridge', 'shell', 'pill', 'tray']);

const until = pageUntil(pageState);

const signedInOnChats = (s) => s.shell && s.title === 'Varnu · Chats' && s.pill.startsWith('Backend online');

// Each test starts on the Chats page, whatever the one before left shown.
async function onChats(extra = () => true, what = 'the chats page') {
  if (!(await pageState()).hash.startsWith('#/chats')) await wd.execute('location.hash = "#/chats"; return null;');
  return until((s) => signedInOnChats(s) && extra(s), what);
}

// The first shown element `css` selects whose text reads `text` (when given), and a click on it.
const element = (css, text) => shownElement(wd, css, text, { exact: true });
const click = (css, text) => clickShown(wd, css, text, { exact: true });

const openedAddresses = () => recordedAddresses(openLog);

// The desktop's default handler of web addresses is the recorder, for the program started here.
before(async () => {
  if (skip) return;
  const up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  ({ service, session, wd, openLog, startSeq } = up);
});

after(() => stopPageWindow({ wd, session, service }));

test(
  'signed in against the default address: "Varnu · Chats" on the X window, the pill filled by the native probe',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    const shown = await until(signedInOnChats, 'the signed-in chats page');
    assert.equal(shown.origin, ORIGIN);
    assert.equal(shown.bridge, 'object');
    assert.match(shown.pill, /^Backend online, \d+ milliseconds$/);
    assert.ok(await findWindow(session, 'Varnu · Chats', 10000), 'the X window carries the page title');

    // Nothing pointed the page at the service: it used its default address and signed itself in there.
    assert.equal(await wd.execute('return localStorage.getItem("varnu.backendUrl");'), null);
    // Other copies of the program on this machine (other test runs) use the same default address, so the
    // log is matched to this page through the bearer it keeps, never by counting everything.
    const logins = await serviceLog({ since: startSeq, method: 'POST', path: '/auth/login' });
    const local = logins.filter((e) => e.headers.origin === ORIGIN && e.body?.phone === QA_PHONE && e.status === 200);
    assert.ok(local.length >= 1, 'the page signed in with the local QA pair');
    const auth = await pageAuth();
    assert.ok(auth.bearer && auth.csrf, 'the page keeps its sign-in');
    // The service logs a request once answered; the page's first load may still be on its way.
    let allHome = [];
    const home = await waitFor(
      async () => {
        allHome = await serviceLog({ since: startSeq, method: 'GET', path: '/workspace/home' });
        const found = ours(allHome, auth);
        return found.length ? found : null;
      },
      { timeoutMs: 10000, what: 'the page to load its workspace with its sign-in' },
    ).catch((err) => {
      const bearers = new Set(allHome.map((e) => e.headers.authorization)).size;
      throw new Error(`${err.message} (${allHome.length} loads by ${bearers} distinct bearers seen)`, { cause: err });
    });
    assert.ok(home.every((e) => e.headers.origin === ORIGIN));
    assert.ok(local[0].seq < home[0].seq, 'the sign-in came first');

    // The page's own fetches carry its origin; the native probe carries no origin, bearer or cookie, so a
    // probe without them came through the native command.
    const probes = await serviceLog({ since: startSeq, method: 'GET', path: '/health' });
    assert.ok(probes.length >= 1, 'the status pill was probed');
    for (const probe of probes) {
      assert.equal(probe.headers.origin, undefined);
      assert.equal(probe.headers.authorization, undefined);
      assert.equal(probe.headers.cookie, undefined);
    }
  },
);

test(
  'the status pill follows the native probe: offline while the service fails it, online again after',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    // A fault on a shared service would fail someone else's probes too.
    if (service.shared) return t.skip(skipOrFail(`${DEFAULT_URL} is a dev-service this test did not start`));
    await onChats();
    const sinceSeq = await lastSeq();
    const fault = await fetch(`${DEFAULT_URL}/__dev/fault`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ method: 'GET', path: '/health', status: 503 }),
    });
    assert.ok(fault.ok, `the fault was refused: ${fault.status}`);
    try {
      // The next round of the probe (every 15 s) finds the failure.
      await until((s) => s.pill === 'Backend offline', 'the pill to read "Backend offline"', 25000);
    } finally {
      await fetch(`${DEFAULT_URL}/__dev/fault`, {
        method: 'DELETE',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ method: 'GET', path: '/health' }),
      });
    }
    const failed = await serviceLog({ since: sinceSeq, method: 'GET', path: '/health' });
    assert.ok(
      failed.length >= 1 && failed.every((e) => e.status === 503 && e.headers.origin === undefined),
      JSON.stringify(failed.map((e) => e.status)),
    );
    const back = await until(
      (s) => s.pill.startsWith('Backend online'),
      'the pill to read "Backend online" again',
      25000,
    );
    assert.match(back.pill, /^Backend online, \d+ milliseconds$/);
    assert.ok(await findWindow(session, 'Varnu · Chats', 5000), 'the window kept its title');
  },
);

test('a route change renames the X window', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await onChats();
  const routes = [
    ['[data-testid="native-nav-team"]', 'Varnu · Team', '#/team'],
    ['[data-testid="native-nav-me"]', 'Varnu · Me', '#/me'],
    ['[data-testid="native-nav-chats"]', 'Varnu · Chats', '#/chats'],
  ];
  for (const [nav, title, hash] of routes) {
    await click(nav);
    const s = await until((x) => x.title === title, `the page title ${title}`);
    assert.ok(s.hash.startsWith(hash), s.hash);
    assert.ok(await findWindow(session, title, 10000), `the X window is titled "${title}"`);
  }
  // Routes of their own patterns, reached by address (the chat's info counts as the Chats tab, so its
  // button does not lead back from there).
  for (const [hash, title] of [
    ['#/sessions/ses-group/info', 'Varnu · Chat Info'],
    ['#/approvals', 'Varnu · Approvals'],
    ['#/chats', 'Varnu · Chats'],
  ]) {
    await wd.execute('location.hash = arguments[0]; return null;', [hash]);
    assert.ok(await findWindow(session, title, 10000), `the X window is titled "${title}"`);
  }
});

test("an output's link opens through the desktop's handler, not in the window", { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await onChats();
  fs.rmSync(openLog, { force: true });
  const before = await wd.url();
  const sinceSeq = await lastSeq();
  // The group chat's seeded upload is shown as an output card with an "Open" action.
  await click('.native-inline-action', 'Open');
  const opened = await waitFor(
    () => {
      const list = openedAddresses();
      return list.length ? list : null;
    },
    { timeoutMs: 10000, what: 'the recorder to log the address' },
  );
  // A second hand-over the click made has been written down once the sentinel's has.
  assert.deepEqual(await handOverSentinel(wd, openLog), [`${DEFAULT_URL}/workspace/artifacts/art-pricing/download`]);
  assert.equal(opened.length, 1);
  assert.equal(await wd.url(), before, 'the web view stayed on its page');
  // The recorder only writes the address down: the window itself fetched nothing from it.
  assert.deepEqual(await serviceLog({ since: sinceSeq, path: '/workspace/artifacts/*/download' }), []);
});

test(
  'a file dropped from the desktop is uploaded once with the right parts and listed once in the tray',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await onChats((s) => s.tray.length === 0, 'the chats page with an empty tray');
    // The drop goes to the chat shown, which the chat list picked.
    await element('[data-testid="native-chat-column"]');
    const folder = path.join(session.dirs.home, 'Desktop files');
    fs.mkdirSync(folder, { recursive: true });
    // A name of this run's own: other copies of the program may upload to the same service meanwhile.
    const file = path.join(folder, `launch notes é ${process.pid}.txt`);
    const content = 'Launch checklist: banners, pricing, FAQ.\n';
    fs.writeFileSync(file, content);
    const sinceSeq = await lastSeq();
    const before = await wd.url();

    const wid = await findWindow(session, 'Varnu · Chats', 10000);
    // Listeners of the test's own tell a drag the runtime never saw, or a drop it never delivered, from a drop
    // the page did not act on.
    const listening = await wd.executeAsync(`const done = arguments[arguments.length - 1];
    const rt = window.__RT_INTERNALS__;
    window.__mainroadDrags = [];
    Promise.all(['rt://drag-enter', 'rt://drag-drop', 'rt://drag-leave'].map((event) => rt.invoke('plugin:event|listen', {
      event, target: { kind: 'Any' },
      handler: rt.transformCallback((m) => window.__mainroadDrags.push([m.event, m.payload && m.payload.paths])) })))
      .then(() => done(true), (e) => done(String(e)));`);
    assert.equal(listening, true);
    const dragged = await dropFiles(session, wid, [file]);
    let shown;
    try {
      shown = await until(
        (s) => s.tray.length > 0 && s.tray.every((i) => i.status !== 'uploading'),
        'the dropped file in the tray',
        20000,
      );
    } catch (err) {
      const delivered = await wd.execute('return window.__mainroadDrags;');
      const seen = (await serviceLog({ since: sinceSeq })).map((e) => `${e.method} ${e.path} ${e.status}`);
      throw new Error(
        `${err.message}\ndrag events delivered to the page: ${JSON.stringify(delivered)}\nservice saw: ${seen.join(', ')}\ndrag source: ${dragged.stdout}`,
        { cause: err },
      );
    }
    const drags = await wd.execute('return window.__mainroadDrags;');
    assert.deepEqual(
      drags.filter(([event]) => event === 'rt://drag-drop'),
      [['rt://drag-drop', [file]]],
      `the runtime delivered one drop: ${JSON.stringify(drags)}`,
    );
    // Sentinels: a second drop the runtime delivered has reached the page once the page hears its own event, and an
    // upload the page started before its sentinel request has reached the service (and been answered, so that its
    // parts are read) once that request has.
    await eventSentinel(wd);
    await serviceSentinel(wd, DEFAULT_URL);
    await waitFor(
      async () =>
        (await serviceLog({ since: sinceSeq, path: '/workspace/artifacts/upload' })).every((u) => u.status !== null),
      { what: 'every upload since the drop to be answered' },
    );
    const final = await pageState();
    assert.deepEqual(final.tray, [{ name: path.basename(file), status: 'uploaded' }], JSON.stringify(shown.tray));

    const uploads = (await serviceLog({ since: sinceSeq, path: '/workspace/artifacts/upload' })).filter((u) =>
      (u.parts ?? []).some((p) => p.name === 'file' && p.filename === path.basename(file)),
    );
    assert.equal(uploads.length, 1, JSON.stringify(uploads.map((u) => [u.method, u.status])));
    const [upload] = uploads;
    assert.equal(upload.method, 'POST');
    assert.equal(upload.status, 201);
    assert.match(upload.headers['content-type'], /^multipart\/form-data; boundary=/);
    const parts = Object.fromEntries(upload.parts.map((p) => [p.name, p]));
    assert.deepEqual(
      upload.parts.map((p) => p.name),
      ['file', 'projectId', 'role', 'sessionId'],
    );
    assert.equal(parts.file.filename, path.basename(file));
    assert.equal(parts.file.contentType, 'text/plain');
    assert.equal(parts.file.size, Buffer.byteLength(content));
    assert.equal(parts.file.text, content);
    assert.equal(parts.projectId.text, 'proj-ops');
    assert.equal(parts.role.text, 'INPUT');
    assert.equal(parts.sessionId.text, 'ses-group');
    // Sent with the page's own sign-in and CSRF token (compared, not printed).
    const auth = await pageAuth();
    assert.ok(
      auth.bearer !== null && upload.headers.authorization === auth.bearer,
      "the upload carries the page's bearer",
    );
    assert.ok(
      auth.csrf !== null && upload.headers['x-csrf-token'] === auth.csrf,
      "the upload carries the page's CSRF token",
    );
    assert.equal(await wd.url(), before, 'the window did not navigate to the dropped file');
    assert.equal(final.bridge, 'object');
  },
);

test('local storage and cookies survive a restart of the program', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  const site = await startCookieSite();
  try {
    await onChats();
    const marker = `kept-${process.pid}-${Date.now()}`;
    const stored = await wd.executeAsync(
      `const done = arguments[arguments.length - 1];
      localStorage.setItem('mainroad.marker', arguments[1]);
      fetch(arguments[0] + '/set?v=' + encodeURIComponent(arguments[1]), { credentials: 'include' })
        .then(() => fetch(arguments[0] + '/echo', { credentials: 'include' }))
        .then((r) => r.json())
        .then((body) => done(body.cookie), (e) => done('failed: ' + e));`,
      [site.url, marker],
    );
    // Cookies go by host, not port: the service's sign-in cookie (no expiry) rides along on this run.
    assert.equal(cookies(stored).mainroad_keep, marker, 'the cookie was kept in this run');
    const signIn = await wd.execute('return Object.keys(localStorage).filter((k) => k.startsWith("varnu.")).sort();');
    const authBefore = await pageAuth();
    assert.ok(authBefore.bearer, 'signed in before the restart');

    const restartSeq = await lastSeq();
    await wd.quit();
    wd = null;
    site.seen.length = 0;
    wd = await WebDriverSession.start(session);
    await until(signedInOnChats, 'the chats page after the restart');
    assert.equal(await wd.execute('return localStorage.getItem("mainroad.marker");'), marker);
    assert.deepEqual(
      await wd.execute('return Object.keys(localStorage).filter((k) => k.startsWith("varnu.")).sort();'),
      signIn,
      "the page's own keys are the same after the restart",
    );
    const echoed = await wd.executeAsync(
      `const done = arguments[arguments.length - 1];
      fetch(arguments[0] + '/echo', { credentials: 'include' }).then((r) => r.json()).then((b) => done(b.cookie), (e) => done('failed: ' + e));`,
      [site.url],
    );
    // The cookie with an expiry came back; the service's cookie without one ended with the program, as it should.
    assert.deepEqual(cookies(echoed), { mainroad_keep: marker }, 'the cookies sent after the restart');
    assert.equal(site.seen.length, 1);
    // The kept sign-in is used as it is: no second sign-in after the restart, and the page's requests carry it.
    const authAfter = await pageAuth();
    assert.ok(
      authAfter.bearer === authBefore.bearer && authAfter.csrf === authBefore.csrf,
      'the same sign-in after the restart',
    );
    // Logged once answered: the first load after the restart may still be on its way.
    await waitFor(
      async () =>
        ours(await serviceLog({ since: restartSeq, method: 'GET', path: '/workspace/home' }), authAfter).length,
      { timeoutMs: 20000, what: 'the workspace loaded with the kept sign-in after the restart' },
    );
  } finally {
    site.server.close();
  }
});

test(
  'the shipped program, with no automation, signs in at the default address and titles its X window',
  { skip: skipBuild || skipUnlessBuilt('varnu-desktop') },
  async (t) => {
    if (skip) return t.skip(skip);
    // A session of its own: fresh storage, so the page has to sign in again.
    const own = await startSession();
    const sinceSeq = await lastSeq();
    let shell;
    try {
      shell = await startShell(own, { binary: 'varnu-desktop' });
      assert.ok(
        await findWindow(own, 'Varnu · Chats', 30000, { pid: shell.app.pid }),
        'its window is titled "Varnu · Chats"',
      );
      const logins = await waitFor(
        async () => {
          const found = (await serviceLog({ since: sinceSeq, method: 'POST', path: '/auth/login' })).filter(
            (e) => e.headers.origin === ORIGIN && e.body?.phone === QA_PHONE && e.status === 200,
          );
          return found.length ? found : null;
        },
        { timeoutMs: 10000, what: 'a sign-in from the shipped program' },
      );
      assert.ok(
        logins.every((e) => e.headers.authorization === undefined),
        'a sign-in carries no bearer',
      );
      assert.equal(shell.app.proc.exitCode, null, 'still running');
    } finally {
      await shell?.app.kill();
      await own.stop();
    }
  },
);
