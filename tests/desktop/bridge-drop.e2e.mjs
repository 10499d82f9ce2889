// A real external drop (XDND from the drag-source tool) onto the window reaches the page as one "rt://drag-drop"
// event with the files' absolute paths in order; the web view does not navigate to a dropped file.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startSession } from './lib/session.mjs';
import { WebDriverSession } from './lib/webdriver.mjs';
import { findWindow, waitFor, sleep } from './lib/app.mjs';
import { dropFiles } from './lib/drop.mjs';
import { toolPath } from './lib/util.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';

const skip = skipUnlessBuilt('varnu-desktop-automation') || (fs.existsSync(toolPath('drag-source')) ? false : 'drag-source not built');
let session;
let wd;

before(async () => {
  if (skip) return;
  session = await startSession();
  wd = await WebDriverSession.start(session);
  await waitFor(async () => (await wd.execute('return typeof window.__RT_INTERNALS__;')) === 'object', {
    timeoutMs: 20000, what: 'the bridge object in the page',
  });
});
after(async () => {
  await wd?.quit();
  await session?.stop();
});

// Listens to the four drag events in the page, logging them in window.__dropLog.
async function listenToDrags() {
  const result = await wd.executeAsync(`
    const done = arguments[arguments.length - 1];
    const rt = window.__RT_INTERNALS__;
    window.__dropLog = [];
    Promise.all(['rt://drag-enter', 'rt://drag-over', 'rt://drag-drop', 'rt://drag-leave'].map((event) => {
      const handler = rt.transformCallback((message) => window.__dropLog.push(message));
      return rt.invoke('plugin:event|listen', { event, target: { kind: 'WebviewWindow', label: 'main' }, handler });
    })).then(() => done(true), (e) => done(String(e)));`);
  assert.equal(result, true);
}

test('dropping three files delivers one drop event with their paths in order, without navigating', { skip }, async () => {
  const folder = path.join(session.dirs.home, 'to drop');
  fs.mkdirSync(folder);
  const files = ['first file.txt', 'b%2F.bin', 'été.png'].map((name) => path.join(folder, name));
  for (const file of files) fs.writeFileSync(file, `contents of ${path.basename(file)}`);

  const title = 'Bridge drop target';
  await wd.executeAsync(`const done = arguments[arguments.length - 1];
    window.__RT_INTERNALS__.invoke('plugin:window|set_title', { label: 'main', value: arguments[0] }).then(done, done);`, [title]);
  const wid = await findWindow(session, title, 5000);
  await listenToDrags();
  const before = await wd.url();

  await dropFiles(session, wid, files);
  const log = await waitFor(async () => {
    const entries = await wd.execute('return window.__dropLog;');
    return entries.some((e) => e.event === 'rt://drag-drop') ? entries : null;
  }, { timeoutMs: 10000, what: 'the drop event' });
  await sleep(500);  // anything late (a second drop, a leave) would show up now
  const final = await wd.execute('return window.__dropLog;');

  const drops = final.filter((e) => e.event === 'rt://drag-drop');
  assert.equal(drops.length, 1, JSON.stringify(final));
  assert.deepEqual(drops[0].payload.paths, files);
  assert.equal(typeof drops[0].payload.position.x, 'number');
  assert.equal(typeof drops[0].payload.position.y, 'number');

  const enters = final.filter((e) => e.event === 'rt://drag-enter');
  assert.equal(enters.length, 1, JSON.stringify(final));
  assert.deepEqual(enters[0].payload.paths, files);
  assert.ok(final.indexOf(enters[0]) < final.indexOf(drops[0]), 'enter comes before drop');
  // A drop ends the drag without a leave.
  assert.equal(final.filter((e) => e.event === 'rt://drag-leave').length, 0, JSON.stringify(final));
  assert.ok(log.length >= 2);

  assert.equal(await wd.url(), before, 'the web view did not navigate');
  assert.equal(await wd.execute('return typeof window.__RT_INTERNALS__;'), 'object');
});
