// A file dropped from the desktop onto the real window while its account signs out (automation build through
// WebKitWebDriver, under Xvfb with a private D-Bus session, against dev-service at the page's default address): the
// native upload, held at the service, belongs to the account that left. When its answer comes the automatic local
// sign-in has brought the next session, whose tray stays empty, which shows no toast of it, whose Ctrl+Enter sends
// nothing, and which receives no request of the old flow; a drop of its own lands in its tray alone.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { findWindow, quietFor, waitFor } from './lib/app.mjs';
import { dropFiles } from './lib/drop.mjs';
import {
  clickShown,
  DEFAULT_URL,
  lastSeq as lastSeqAt,
  ORIGIN,
  pageStateOf,
  pageUntil,
  serviceLog as serviceLogAt,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { deadline, skipOrFail, toolPath } from './lib/util.mjs';
import { KEYS } from './lib/webdriver.mjs';
import { recordToasts as recordToastsInPage } from './lib/toasts.mjs';

const UPLOAD = '/workspace/artifacts/upload';
// The upload is held until the next session has signed in (the test checks that it was): scaled as the deadlines
// are, since the sign-out and the sign-in after it take longer on a slow machine.
const heldMs = deadline(2500);

const skipBuild =
  skipUnlessBuilt('varnu-desktop-automation') ||
  skipOrFail(!fs.existsSync(toolPath('drag-source')) && 'drag-source not built');

const serviceLog = (filter) => serviceLogAt(DEFAULT_URL, filter);
const lastSeq = () => lastSeqAt(DEFAULT_URL);

let skip = skipBuild;
let session;
let service;
let wd;

const pageState = pageStateOf(() => wd, ['hash', 'title', 'shell', 'gate', 'chat', 'dialogs', 'tray'], {
  token: `localStorage.getItem('varnu_auth_token')`,
});

const until = pageUntil(pageState);

const click = (css) => clickShown(wd, css);

async function setFault(fault) {
  const res = await fetch(`${DEFAULT_URL}/__dev/fault`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(fault),
  });
  assert.ok(res.ok, `the fault was refused: ${res.status}`);
}

async function faults() {
  const res = await fetch(`${DEFAULT_URL}/__dev/fault`);
  return (await res.json()).data.faults;
}

// Records every toast text the page shows from now on, across the remounts the sign-out brings (the body stays).
function recordToasts() {
  return wd.execute(`(${recordToastsInPage})(); return null;`);
}

// The logged upload of the file named `name` since `since`, once its parts are read (the fault holds it after that).
async function uploadOf(name, since) {
  return (await serviceLog({ since, method: 'POST', path: UPLOAD })).find((e) =>
    (e.parts ?? []).some((p) => p.name === 'file' && p.filename === name),
  );
}

// Ctrl+Enter in the composer of the chat shown, as the user presses it.
async function pressCtrlEnter() {
  const input = await shownElement(wd, '[data-testid="native-chat-input"]');
  await wd.command('POST', `/element/${input}/click`, {});
  await wd.command('POST', `/element/${input}/value`, { text: `${KEYS.CONTROL}${KEYS.ENTER}${KEYS.CONTROL}` });
}

const taskPosts = async (since) => serviceLog({ since, method: 'POST', path: '/workspace/tasks' });

before(async () => {
  if (skip) return;
  const up = await startPageWindow({ env: { LANG: 'en_US.UTF-8' } });
  if (up.skip) {
    skip = up.skip;
    return;
  }
  ({ service, session, wd } = up);
});

after(() => stopPageWindow({ wd, session, service }));

test(
  "a drop's upload held across a sign-out adds nothing to the next session, which still takes its own drops",
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    // A fault on a shared service would hold someone else's upload.
    if (service.shared) return t.skip(skipOrFail(`${DEFAULT_URL} is a dev-service this test did not start`));
    const folder = path.join(session.dirs.home, 'Desktop files');
    fs.mkdirSync(folder, { recursive: true });
    const leaving = path.join(folder, 'for the account that leaves.txt');
    fs.writeFileSync(leaving, 'dropped just before the sign-out\n');
    const staying = path.join(folder, 'for the next session.txt');
    fs.writeFileSync(staying, 'dropped after the next sign-in\n');

    // The seeded chat shown, the drop's target: the chat list picks it.
    if (!(await pageState()).hash.startsWith('#/chats')) await wd.execute('location.hash = "#/chats"; return null;');
    await until(
      (s) => s.shell && s.title === 'Varnu · Chats' && s.chat && s.tray.length === 0,
      'the chats page with a chat shown and an empty tray',
    );
    await recordToasts();
    await setFault({ method: 'POST', path: UPLOAD, delayMs: heldMs, times: 1 });
    const dropSeq = await lastSeq();
    const wid = await findWindow(session, 'Varnu · Chats', 10000);
    await dropFiles(session, wid, [leaving]);
    const heldUpload = await waitFor(() => uploadOf(path.basename(leaving), dropSeq), {
      timeoutMs: 20000,
      what: 'the upload of the dropped file at the service',
    });
    assert.equal(heldUpload.status, null, 'the upload is held');

    // Signed out from the Me page while the upload is held.
    const old = await pageState();
    assert.ok(old.token, 'the page keeps a sign-in');
    const oldBearer = `Bearer ${old.token}`;
    assert.equal(heldUpload.headers.authorization, oldBearer, "the upload carries the leaving account's bearer");
    await wd.execute('location.hash = "#/me"; return null;');
    await click('[data-testid="native-me-sign-out"]');
    await until((s) => s.dialogs.includes('native-me-sign-out-dialog'), 'the sign-out dialog');
    const signOutSeq = await lastSeq();
    await click('[data-testid="native-me-sign-out-confirm"]');
    const next = await until(
      (s) => s.token && s.token !== old.token && s.shell && !s.gate,
      'the next session, signed in by the automatic local sign-in',
    );
    const stillHeld = await uploadOf(path.basename(leaving), dropSeq);
    assert.ok(
      stillHeld.status === null && !stillHeld.closed,
      `the upload was still held when the next session signed in (${heldMs} ms held): ${JSON.stringify(stillHeld.status)}`,
    );
    const [login] = (await serviceLog({ since: signOutSeq, method: 'POST', path: '/auth/login' })).filter(
      (e) => e.headers.origin === ORIGIN && e.status === 200,
    );
    assert.ok(login, 'the next session signed in at the service');

    // The held upload over: answered (the native command's request is not the page's, so the sign-out cannot
    // abort it), or given up.
    const over = await waitFor(
      async () => {
        const entry = await uploadOf(path.basename(leaving), dropSeq);
        return entry.status !== null || entry.closed ? entry : null;
      },
      { timeoutMs: 2500 + 10000, what: 'the end of the held upload' },
    );
    await quietFor(
      1500,
      "the upload's answer on its way from the native command to the page: nothing the page does shows it has it",
    );
    await until((s) => s.shell && s.chat, 'the chats page of the next session with a chat shown');
    const after = await pageState();
    assert.equal(after.token, next.token, 'the same next session');
    assert.deepEqual(after.tray, [], `the next session's tray (the upload ended with ${over.status})`);
    const toasts = await wd.execute('return window.__toasts;');
    assert.deepEqual(
      toasts.filter((text) => text !== 'Signed out'),
      [],
      'no toast but the sign-out',
    );

    // Ctrl+Enter in the next session's composer sends nothing: the tray it would send is empty.
    await pressCtrlEnter();
    await quietFor(1500, 'a send the empty composer must not make: there is no request to wait for');
    const since = await serviceLog({ since: signOutSeq });
    // No request of the old flow after the sign-out: the next session only signs in and reads.
    assert.deepEqual(
      since
        .filter((e) => !['GET', 'HEAD', 'OPTIONS'].includes(e.method) && e.path !== '/auth/login')
        .map((e) => `${e.method} ${e.path}`),
      [],
    );
    assert.deepEqual(
      since
        .filter((e) => e.seq > login.seq && e.headers.authorization === oldBearer)
        .map((e) => `${e.method} ${e.path}`),
      [],
      "no request with the leaving account's bearer after the next sign-in",
    );
    assert.deepEqual(await taskPosts(dropSeq), [], 'no send since the drop, none carrying its artifact');

    // The next session takes drops of its own: one lands in its tray alone, and Ctrl+Enter sends it.
    assert.deepEqual(await faults(), [], 'the held upload took the only fault');
    const ownSeq = await lastSeq();
    await dropFiles(session, await findWindow(session, 'Varnu · Chats', 10000), [staying]);
    const own = await until(
      (s) => s.tray.length > 0 && s.tray.every((i) => i.status !== 'uploading'),
      "the next session's drop in its tray",
    );
    assert.deepEqual(own.tray, [{ name: path.basename(staying), status: 'uploaded' }]);
    const ownUpload = await uploadOf(path.basename(staying), ownSeq);
    assert.equal(ownUpload.headers.authorization, `Bearer ${next.token}`);
    await pressCtrlEnter();
    const [sent] = await waitFor(
      async () => {
        const posts = (await taskPosts(ownSeq)).filter((e) => e.status !== null);
        return posts.length ? posts : null;
      },
      { timeoutMs: 10000, what: "the send of the next session's drop" },
    );
    assert.equal(sent.status, 201);
    assert.equal(sent.headers.authorization, `Bearer ${next.token}`);
    assert.equal(sent.body.artifactIds.length, 1, JSON.stringify(sent.body));
    await until((s) => s.tray.length === 0, 'the tray emptied by the send');
  },
);
