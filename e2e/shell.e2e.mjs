// The signed-in shell in the built page: window titles by route, the backend status pill,
// page-wide keys, the dark first frame and the web-mode redirect.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { quietFor, serviceFault, serviceLog, startSite, startStack } from './lib/index.mjs';

async function signedIn(stack, hash = '') {
  const page = await stack.open(hash);
  await page.getByTestId('native-shell').waitFor();
  return page;
}

const titleIs = (page, title) => page.waitForFunction((t) => document.title === t, title);

test('window titles follow the route, the unknown route shows the not-found view', async () => {
  const stack = await startStack();
  try {
    const page = await signedIn(stack);
    await titleIs(page, 'Varnu · Chats');
    for (const [hash, title] of [
      ['#/team', 'Varnu · Team'],
      ['#/team/m-1', 'Varnu · Member'],
      ['#/discover', 'Varnu · Discover'],
      ['#/discover/boss-brief', 'Varnu · Boss Brief'],
      ['#/discover/team-growth', 'Varnu · Team Growth'],
      ['#/me', 'Varnu · Me'],
      ['#/approvals', 'Varnu · Approvals'],
      ['#/sessions/ses-group/info', 'Varnu · Chat Info'],
    ]) {
      await page.evaluate((h) => (window.location.hash = h), hash);
      await titleIs(page, title);
    }
    await page.evaluate(() => (window.location.hash = '#/help'));
    await page.waitForFunction(() => !document.querySelector('[data-testid="native-shell"]'));
    assert.match(await page.locator('body').innerText(), /404/);
  } finally {
    await stack.stop();
  }
});

test('the status pill shows the probe of the stored service: online, and offline on 503', async () => {
  const stack = await startStack();
  try {
    const page = await signedIn(stack);
    const pill = page.getByTestId('native-backend-status');
    await page.waitForFunction(() =>
      /^Backend online, \d+ milliseconds$/.test(
        document.querySelector('[data-testid="native-backend-status"]')?.getAttribute('aria-label') ?? '',
      ),
    );
    assert.match(await pill.innerText(), /^Online · \d+ms$/);
    const health = (await serviceLog(stack.service)).filter((e) => e.method === 'GET' && e.path === '/health');
    assert.ok(health.length >= 1);
    // The probe sends no headers of the page's own: no bearer token.
    assert.equal(health[0].headers.authorization, undefined);

    await serviceFault(stack.service, { method: 'GET', path: '/health', status: 503 });
    await page.reload();
    await page.getByTestId('native-shell').waitFor();
    await page.waitForFunction(
      () =>
        document.querySelector('[data-testid="native-backend-status"]')?.getAttribute('aria-label') ===
        'Backend offline',
    );
    assert.equal(await page.getByTestId('native-backend-status').innerText(), 'Offline');
  } finally {
    await stack.stop();
  }
});

test('page-wide keys navigate, Escape closes the activity panel', async () => {
  const stack = await startStack();
  try {
    const page = await signedIn(stack, '#/chats');
    await titleIs(page, 'Varnu · Chats');
    await page.keyboard.press('Control+2');
    await titleIs(page, 'Varnu · Team');
    await page.keyboard.press('Meta+3');
    await titleIs(page, 'Varnu · Discover');
    await page.keyboard.press('Control+Alt+4');
    await quietFor(200, "a shortcut that is not the page's changes nothing that could be waited for");
    assert.equal(await page.title(), 'Varnu · Discover');
    await page.keyboard.press('Control+4');
    await titleIs(page, 'Varnu · Me');
    const searchRaised = page.evaluate(
      () =>
        new Promise((resolve) =>
          window.addEventListener('varnu:native-focus-chat-search', () => resolve(true), { once: true }),
        ),
    );
    await page.keyboard.press('Control+Shift+K');
    await titleIs(page, 'Varnu · Chats');
    assert.equal(await searchRaised, true);

    await page.getByRole('button', { name: 'Recent activity' }).click();
    await page.getByRole('region', { name: 'Recent activity' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('region', { name: 'Recent activity' }).waitFor({ state: 'detached' });
  } finally {
    await stack.stop();
  }
});

test('navigation rail switches pages; the theme toggle persists across a reload', async () => {
  const stack = await startStack();
  try {
    const page = await signedIn(stack);
    const rail = page.getByRole('complementary', { name: 'Primary workspace navigation' });
    await rail.getByTestId('native-nav-team').click();
    await titleIs(page, 'Varnu · Team');
    assert.equal(await rail.getByTestId('native-nav-team').getAttribute('aria-current'), 'page');
    assert.equal(await page.getByRole('navigation', { name: 'Primary workspace navigation' }).isVisible(), false);
    const wasDark = await page.evaluate(() => document.documentElement.classList.contains('dark'));
    await page.getByTestId('native-titlebar-theme').click();
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), !wasDark);
    await page.reload();
    await page.getByTestId('native-shell').waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), !wasDark);
  } finally {
    await stack.stop();
  }
});

test('a stored dark theme is on the root element at the first animation frame', async () => {
  const stack = await startStack({ storage: { 'varnu.theme': 'dark' } });
  try {
    await stack.context.addInitScript(() => {
      requestAnimationFrame(() => {
        window.__darkAtFirstFrame = document.documentElement.classList.contains('dark');
      });
    });
    const page = await signedIn(stack);
    await page.waitForFunction(() => window.__darkAtFirstFrame !== undefined);
    assert.equal(await page.evaluate(() => window.__darkAtFirstFrame), true);
  } finally {
    await stack.stop();
  }
});

test('web mode sends the page to the web workspace address after about 120 ms', async () => {
  const root = await mkdtemp(path.join(os.tmpdir(), 'varnu-e2e-webim-'));
  await writeFile(path.join(root, 'index.html'), '<!doctype html><title>web im</title><p>web im</p>');
  const webIm = await startSite({ root, host: '127.0.0.3' });
  const stack = await startStack();
  try {
    const page = await stack.context.newPage();
    // The redirect page lives ~120 ms; report its link to the test as soon as it renders.
    const links = [];
    await page.exposeFunction('reportOpenNow', (href) => links.push(href));
    await page.addInitScript(() => {
      let reported = false;
      new MutationObserver(() => {
        const link = [...document.querySelectorAll('a')].find((a) => a.textContent === 'Open now');
        if (link && !reported) {
          reported = true;
          window.reportOpenNow(link.getAttribute('href'));
        }
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(`${stack.site.url}/?mode=web&webUrl=${encodeURIComponent(`${webIm.url}/`)}`, {
      waitUntil: 'commit',
    });
    await page.waitForURL(`${webIm.url}/workspace`);
    assert.equal(await page.title(), 'web im');
    await page.goBack();
    // The redirect replaced the page's history entry: back leads before it, not to it.
    assert.notEqual(new URL(page.url()).origin, stack.site.url);
    assert.deepEqual(links, [`${webIm.url}/workspace`]);
    // Nothing was asked of the service in web mode.
    const asked = (await serviceLog(stack.service)).filter((e) => !e.path.startsWith('/__dev'));
    assert.deepEqual(asked, []);
  } finally {
    await stack.stop();
    await webIm.close();
    await rm(root, { recursive: true, force: true });
  }
});
