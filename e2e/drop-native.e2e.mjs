// Files dropped from the desktop: the page under a stand-in of the runtime's internals object, which
// records native calls and delivers drop events the way the runtime does. Each drop is uploaded
// once through upload_drop, whatever page is shown, and lands in the tray.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, openSeededChat, startStack } from './lib/index.mjs';

function installFakeRuntime() {
  const callbacks = new Map();
  const listeners = new Map();
  let nextCallback = 1;
  let nextEvent = 1;
  const record = { calls: [], uploads: [], refuse: new Set() };
  const baseName = (p) => p.slice(p.lastIndexOf('/') + 1);
  const answer = (cmd, args) => {
    record.calls.push(cmd);
    switch (cmd) {
      case 'plugin:event|listen': {
        const id = nextEvent++;
        listeners.set(id, { event: args.event, handler: args.handler });
        return id;
      }
      case 'plugin:event|unlisten':
        listeners.delete(args.eventId);
        return null;
      case 'plugin:window|set_title':
        return null;
      case 'ping_backend':
        return { ok: true, latency_ms: 3, status: 200 };
      case 'upload_drop': {
        const a = args.args;
        record.uploads.push({
          ...a,
          authToken: typeof a.authToken === 'string' && a.authToken !== '',
          csrfToken: undefined,
        });
        if (a.paths.some((p) => record.refuse.has(p))) throw 'read failed: permission denied';
        return a.paths.map((p) => ({
          kind: 'file',
          name: baseName(p),
          mime: p.endsWith('.png') ? 'image/png' : 'text/plain',
          size: 10,
          server_id: `srv-${baseName(p)}`,
          local_path: p,
        }));
      }
      default:
        throw `Command ${cmd} not found`;
    }
  };
  const internals = {
    invoke: (cmd, args = {}) =>
      new Promise((resolve, reject) => {
        try {
          resolve(answer(cmd, args));
        } catch (error) {
          reject(error);
        }
      }),
    transformCallback: (fn) => {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback: (id) => callbacks.delete(id),
    convertFileSrc: (path) => `asset://localhost/${encodeURIComponent(path)}`,
    metadata: { currentWindow: { label: 'main' }, currentWebview: { windowLabel: 'main', label: 'main' } },
  };
  Object.defineProperty(window, '__RT_INTERNALS__', { value: internals, writable: false, configurable: false });
  window.__fakeRuntime = {
    record,
    activeDropListeners: () => [...listeners.values()].filter((l) => l.event === 'rt://drag-drop').length,
    /** What the runtime does for a drag over the window followed by a drop. */
    drop(paths) {
      for (const [id, l] of listeners) {
        const payload =
          l.event === 'rt://drag-drop' || l.event === 'rt://drag-enter'
            ? { paths, position: { x: 10, y: 10 } }
            : l.event === 'rt://drag-over'
              ? { position: { x: 10, y: 10 } }
              : null;
        callbacks.get(l.handler)?.({ event: l.event, id, payload });
      }
    },
  };
}

const itemSelector = '[data-testid="native-drop-item"]';

test('a desktop drop on another page is uploaded once and listed in the tray', async () => {
  const stack = await startStack();
  try {
    await stack.context.addInitScript(installFakeRuntime);
    const page = await openSeededChat(stack);
    await page.waitForFunction(() => window.__fakeRuntime.activeDropListeners() === 1, null, {
      timeout: deadline(5_000),
    });

    // Leave the chats page; the subscription belongs to the root layout and stays.
    await page.evaluate(() => {
      window.location.hash = '#/team';
    });
    await page.waitForFunction(() => !document.querySelector('[data-testid="native-chat-list"]'), null, {
      timeout: deadline(5_000),
    });
    assert.equal(await page.evaluate(() => window.__fakeRuntime.activeDropListeners()), 1);

    await page.evaluate(() => window.__fakeRuntime.drop(['/home/qa/notes one.txt', '/home/qa/shelf.png']));
    await page.waitForFunction(() => window.__fakeRuntime.record.uploads.length === 1, null, {
      timeout: deadline(5_000),
    });
    const [upload] = await page.evaluate(() => window.__fakeRuntime.record.uploads);
    assert.deepEqual(upload.paths, ['/home/qa/notes one.txt', '/home/qa/shelf.png']);
    assert.equal(upload.sessionId, 'ses-group');
    assert.equal(upload.projectId, 'proj-ops');
    assert.equal(upload.backendUrl, stack.service.url);
    assert.equal(upload.authToken, true, 'the stored bearer token is handed to the native side');

    // A second drop is a second single upload; a refused one adds nothing.
    await page.evaluate(() => {
      window.__fakeRuntime.record.refuse.add('/root/secret.txt');
      window.__fakeRuntime.drop(['/root/secret.txt']);
    });
    await page.waitForFunction(() => window.__fakeRuntime.record.uploads.length === 2, null, {
      timeout: deadline(5_000),
    });

    await page.evaluate(() => {
      window.location.hash = '#/chats';
    });
    await page.waitForSelector(itemSelector, { timeout: deadline(10_000) });
    const items = await page.$$eval(itemSelector, (nodes) =>
      nodes.map((n) => [n.getAttribute('data-name'), n.getAttribute('data-status')]),
    );
    assert.deepEqual(items, [
      ['shelf.png', 'uploaded'],
      ['notes one.txt', 'uploaded'],
    ]);
    assert.equal(await page.evaluate(() => window.__fakeRuntime.record.uploads.length), 2);
  } finally {
    await stack.stop();
  }
});
