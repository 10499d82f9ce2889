// The built page inside the real desktop window (automation build through WebKitWebDriver): it signs
// in against a local service, titles the native window after the route and probes the service
// through the native command. Skipped when the automation build is missing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startDevService } from '../dev-service/src/server.mjs';
import { findWindow } from '../tests/desktop/lib/app.mjs';
import { startSession } from '../tests/desktop/lib/session.mjs';
import { skipUnlessBuilt, productBinary } from '../tests/desktop/lib/shell.mjs';
import { WebDriverSession } from '../tests/desktop/lib/webdriver.mjs';

const binary = 'varnu-desktop-automation';

async function pageState(wd) {
  return wd.execute(
    `return {
      title: document.title,
      shell: !!document.querySelector('[data-testid="native-shell"]'),
      pill: document.querySelector('[data-testid="native-backend-status"]')?.getAttribute('aria-label') ?? '',
    }`,
  );
}

async function until(wd, accept, what, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await pageState(wd).catch((error) => ({ error: String(error) }));
    if (accept(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

test(
  'inside the desktop window: automatic sign-in, native window titles, native status probe',
  { skip: skipUnlessBuilt(binary) },
  async () => {
    const session = await startSession();
    const service = await startDevService({ host: '127.0.0.1', port: 0 });
    let wd;
    try {
      wd = await WebDriverSession.start(session, { binary: productBinary(binary) });
      const start = await wd.execute('return [location.origin, typeof window.__RT_INTERNALS__]');
      assert.deepEqual(start, ['varnu://localhost', 'object']);
      await wd.execute('localStorage.setItem("varnu.backendUrl", arguments[0]); location.reload(); return null', [
        service.url,
      ]);

      const shown = await until(
        wd,
        (s) => s.shell && s.title === 'Varnu · Chats' && s.pill.startsWith('Backend online'),
        'the chats page',
      );
      assert.match(shown.pill, /^Backend online, \d+ milliseconds$/);
      assert.ok(await findWindow(session, 'Varnu · Chats', 10000));

      await wd.execute('location.hash = "#/sessions/ses-group/info"; return null');
      assert.ok(await findWindow(session, 'Varnu · Chat Info', 10000));
      await wd.execute('location.hash = "#/team"; return null');
      assert.ok(await findWindow(session, 'Varnu · Team', 10000));

      const logins = service.log.filter((e) => e.method === 'POST' && e.path === '/auth/login');
      assert.equal(logins[0]?.headers.origin, 'varnu://localhost');
      // The page's own fetches carry its origin; the native probe does not, so this one came through ping_backend.
      const probes = service.log.filter((e) => e.method === 'GET' && e.path === '/health');
      assert.ok(probes.length >= 1);
      assert.ok(probes.every((e) => e.headers.origin === undefined));
    } finally {
      await wd?.quit().catch(() => undefined);
      await service.close();
      await session.stop();
    }
  },
);
