// A real external drop (XDND from the drag-source tool) onto the window reaches the page as one "rt://drag-drop"
// event with the files' absolute paths in order; the web view does not navigate to a dropped file.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { findWindow, launchApp, windowGeometry, waitFor } from './lib/app.mjs';
import { dragAlong, dropFiles, DRAG_SOURCE_TITLE } from './lib/drop.mjs';
import { skipOrFail, toolPath } from './lib/util.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { eventSentinel, startBridgeWindow, stopBridgeWindow } from './lib/page.mjs';

const skip =
  skipUnlessBuilt('varnu-desktop-automation') ||
  skipOrFail(!fs.existsSync(toolPath('drag-source')) && 'drag-source not built');
let session;
let wd;

before(async () => {
  if (skip) return;
  ({ session, wd } = await startBridgeWindow());
});
after(() => stopBridgeWindow({ wd, session }));

async function titleWindow(title) {
  await wd.executeAsync(
    `const done = arguments[arguments.length - 1];
    window.__RT_INTERNALS__.invoke('plugin:window|set_title', { label: 'main', value: arguments[0] }).then(done, done);`,
    [title],
  );
  return findWindow(session, title, 5000);
}

const dropLog = () => wd.execute('return window.__dropLog;');

// Listens to the drag events in the page, logging them in window.__dropLog.
async function listenToDrags() {
  const result = await wd.executeAsync(`
    const done = arguments[arguments.length - 1];
    const rt = window.__RT_INTERNALS__;
    window.__dropLog = [];
    // Listeners of an earlier test go first, so every event is logged once.
    Promise.all((window.__dropListeners || []).map(([event, eventId]) => rt.invoke('plugin:event|unlisten', { event, eventId })))
      .then(() => Promise.all(['rt://drag-enter', 'rt://drag-over', 'rt://drag-drop', 'rt://drag-leave'].map((event) => {
        const handler = rt.transformCallback((message) => window.__dropLog.push(message));
        return rt.invoke('plugin:event|listen', { event, target: { kind: 'WebviewWindow', label: 'main' }, handler })
          .then((id) => [event, id]);
      })))
      .then((ids) => { window.__dropListeners = ids; done(true); }, (e) => done(String(e)));`);
  assert.equal(result, true);
}

test(
  'dropping three files delivers one drop event with their paths in order, without navigating',
  { skip },
  async () => {
    const folder = path.join(session.dirs.home, 'to drop');
    fs.mkdirSync(folder);
    const files = ['first file.txt', 'b%2F.bin', 'été.png'].map((name) => path.join(folder, name));
    for (const file of files) fs.writeFileSync(file, `contents of ${path.basename(file)}`);

    const wid = await titleWindow('Bridge drop target');
    await listenToDrags();
    const before = await wd.url();

    await dropFiles(session, wid, files);
    const log = await waitFor(
      async () => {
        const entries = await wd.execute('return window.__dropLog;');
        return entries.some((e) => e.event === 'rt://drag-drop') ? entries : null;
      },
      { timeoutMs: 10000, what: 'the drop event' },
    );
    // Anything late (a second drop, a leave) has reached the page once an event the page sends itself has.
    await eventSentinel(wd);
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
  },
);

test(
  'a drag that crosses the window and goes back sends enter, over and one leave, but no drop',
  { skip },
  async () => {
    const file = path.join(session.dirs.home, 'passing.txt');
    fs.writeFileSync(file, 'x');
    const wid = await titleWindow('Bridge pass-over target');
    await listenToDrags();
    const source = launchApp(session, toolPath('drag-source'), { args: [file] });
    try {
      const sourceWid = await findWindow(session, DRAG_SOURCE_TITLE, 10000, { pid: source.pid });
      await source.waitForOutput(/^ready$/m);
      const from = await windowGeometry(session, sourceWid);
      const to = await windowGeometry(session, wid);
      const start = { x: from.x + Math.floor(from.width / 2), y: from.y + Math.floor(from.height / 2) };
      await dragAlong(session, start, [
        { x: to.x + Math.floor(to.width / 2), y: to.y + Math.floor(to.height / 2) },
        start,
      ]);
      await source.waitForOutput(/^drag-end/m, { timeoutMs: 10000 });
    } finally {
      await source.kill();
    }
    const log = await waitFor(
      async () => {
        const entries = await dropLog();
        return entries.some((e) => e.event === 'rt://drag-leave') ? entries : null;
      },
      { timeoutMs: 10000, what: 'the leave event' },
    );
    // A second leave or a drop has reached the page once an event the page sends itself has.
    await eventSentinel(wd);
    const final = await dropLog();
    const kinds = final.map((e) => e.event);
    assert.deepEqual(
      final.filter((e) => e.event === 'rt://drag-enter').map((e) => e.payload.paths),
      [[file]],
    );
    assert.ok(kinds.includes('rt://drag-over'), kinds.join());
    assert.equal(kinds.filter((k) => k === 'rt://drag-leave').length, 1, kinds.join());
    assert.equal(final.find((e) => e.event === 'rt://drag-leave').payload, null);
    assert.equal(kinds.includes('rt://drag-drop'), false, kinds.join());
    assert.ok(kinds.indexOf('rt://drag-enter') < kinds.indexOf('rt://drag-leave'));
    assert.ok(log.length >= 3);
  },
);

test(
  "a drag inside the page stays the page's own: its drop handler runs, no runtime drop event",
  { skip },
  async () => {
    const wid = await titleWindow('Bridge in-page drag');
    await listenToDrags();
    await wd.execute(`
    const box = (id, left, top, extra) => {
      const el = document.createElement('div');
      el.id = id;
      el.style.cssText = 'position:fixed;z-index:2147483647;width:120px;height:120px;background:#c33;left:' + left + 'px;top:' + top + 'px';
      Object.assign(el, extra);
      document.body.appendChild(el);
      return el;
    };
    window.__pageDrops = [];
    const from = box('drag-from', 40, 40, { draggable: true });
    from.addEventListener('dragstart', (e) => e.dataTransfer.setData('text/plain', 'in-page payload'));
    const to = box('drag-to', 400, 300, {});
    to.addEventListener('dragover', (e) => e.preventDefault());
    to.addEventListener('drop', (e) => { e.preventDefault(); window.__pageDrops.push(e.dataTransfer.getData('text/plain')); });`);
    const geo = await windowGeometry(session, wid);
    const before = await wd.url();
    await dragAlong(session, { x: geo.x + 100, y: geo.y + 100 }, [{ x: geo.x + 460, y: geo.y + 360 }]);
    const drops = await waitFor(
      async () => {
        const list = await wd.execute('return window.__pageDrops;');
        return list.length ? list : null;
      },
      { timeoutMs: 10000, what: "the page's own drop" },
    );
    // A runtime drag event has reached the page once an event the page sends itself has.
    await eventSentinel(wd);
    assert.deepEqual(drops, ['in-page payload']);
    assert.deepEqual(
      (await dropLog()).map((e) => e.event),
      [],
    );
    assert.equal(await wd.url(), before);
  },
);
