// Files dropped from the desktop onto the real window and uploaded by the page against dev-service at its default
// address: a file whose name is no UTF-8 is the file uploaded, not a file beside it whose name holds the replacement
// character; a UTF-8 name is uploaded as before; and a page shown again by going back is a new page, whose drops are
// uploaded.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { findWindow, waitFor } from './lib/app.mjs';
import { dropFiles } from './lib/drop.mjs';
import {
  DEFAULT_URL,
  lastSeq,
  pageStateOf,
  pageUntil,
  serviceLog,
  serviceSentinel,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { toolPath } from './lib/util.mjs';

const skipBuild =
  skipUnlessBuilt('varnu-desktop-automation') ||
  (fs.existsSync(toolPath('drag-source')) ? false : 'drag-source not built');
let skip = skipBuild;
let session;
let service;
let wd;
let folder;

const pageState = pageStateOf(() => wd, ['search', 'hash', 'title', 'bridge', 'chat', 'tray']);

const until = pageUntil(pageState);

// The chats page with a chat shown (the drop goes to its project).
async function onChats() {
  if (!(await pageState()).hash.startsWith('#/chats')) await wd.execute('location.hash = "#/chats"; return null;');
  return until((s) => s.title === 'Varnu · Chats' && s.chat, 'the chats page with a chat shown');
}

// Drops `files` (paths, or file URIs as they stand) on the window and waits until the tray holds `count` uploaded
// items named `name`; resolves with the uploads the service received meanwhile, each as {filename, text}.
async function dropAndUpload(files, name, count) {
  const sinceSeq = await lastSeq(DEFAULT_URL);
  const wid = await findWindow(session, 'Varnu · Chats', 10000);
  await dropFiles(session, wid, files);
  await until(
    (s) => s.tray.filter((i) => i.name === name && i.status === 'uploaded').length === count,
    `${count} uploaded item(s) named ${name} in the tray`,
  );
  // An upload the page started before its sentinel request has reached the service by then.
  await serviceSentinel(wd, DEFAULT_URL);
  await waitFor(
    async () =>
      (await serviceLog(DEFAULT_URL, { since: sinceSeq, path: '/workspace/artifacts/upload' })).every(
        (u) => u.status !== null,
      ),
    { what: 'every upload since the drop to be answered' },
  );
  const uploads = await serviceLog(DEFAULT_URL, { since: sinceSeq, path: '/workspace/artifacts/upload' });
  return uploads.map((u) => {
    const file = (u.parts ?? []).find((p) => p.name === 'file');
    return { status: u.status, filename: file?.filename ?? null, text: file?.text ?? null };
  });
}

before(async () => {
  if (skip) return;
  const up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  ({ service, session, wd } = up);
  folder = path.join(session.dirs.home, 'Downloads');
  fs.mkdirSync(folder, { recursive: true });
});

after(() => stopPageWindow({ wd, session, service }));

test(
  'a dropped file whose name is no UTF-8 is uploaded itself, not the file named with U+FFFD beside it',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await onChats();
    // Names of this run's own: other copies of the program may upload to the same service meanwhile.
    const tail = `-${process.pid}.txt`;
    const latin1 = Buffer.concat([Buffer.from(`${folder}/`), Buffer.from([0xe9]), Buffer.from(tail)]);
    const twin = path.join(folder, `\uFFFD${tail}`);
    fs.writeFileSync(latin1, 'the dropped Latin-1 named file\n');
    fs.writeFileSync(twin, 'its twin, named with the replacement character\n');
    const shown = `\uFFFD${tail}`;

    // The drag source offers the file's own URI: its name's byte 0xE9 stays a byte.
    const uri = `file://${encodeURI(folder)}/%E9${encodeURI(tail)}`;
    const first = await dropAndUpload([uri], shown, 1);
    assert.deepEqual(first, [{ status: 201, filename: shown, text: 'the dropped Latin-1 named file\n' }]);

    // The twin's name is UTF-8: dropped by its path, it is uploaded as before.
    const second = await dropAndUpload([twin], shown, 2);
    assert.deepEqual(second, [
      { status: 201, filename: shown, text: 'its twin, named with the replacement character\n' },
    ]);
  },
);

test('a page shown again by going back is a new page, and a drop on it is uploaded', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await onChats();
  // Away to another page of the app's own, by a real navigation, and back.
  await wd.execute('window.__beforeAway = true; location.href = location.origin + "/index.html?away"; return null;');
  await until((s) => s.search === '?away' && s.bridge === 'object', 'the second page');
  await wd.execute('history.back(); return null;');
  await until((s) => s.search === '' && s.bridge === 'object', 'the first page again');
  // Kept in the page cache, the page would come back with its old script state (and with callbacks the runtime has
  // released): it is loaded anew.
  const shownAgain = await wd.execute(
    'return { marker: window.__beforeAway ?? null, navigation: performance.getEntriesByType("navigation")[0]?.type ?? null };',
  );
  assert.deepEqual(shownAgain, { marker: null, navigation: 'back_forward' });
  await onChats();
  const file = path.join(folder, `after going back ${process.pid}.txt`);
  fs.writeFileSync(file, 'dropped on the page shown again\n');
  const uploads = await dropAndUpload([file], path.basename(file), 1);
  assert.deepEqual(uploads, [
    { status: 201, filename: path.basename(file), text: 'dropped on the page shown again\n' },
  ]);
});
