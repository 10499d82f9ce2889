// The harness itself: the page origin differs from the service origin, local storage is seeded
// before the page's scripts run, and host-name mapping reaches loopback only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { startSite } from './lib/site.mjs';

async function withFixturePage(fn) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'varnu-e2e-site-'));
  await writeFile(
    path.join(root, 'index.html'),
    '<!doctype html><title>t</title><script>window.__seenAtStart = localStorage.getItem("k");</script>',
  );
  try {
    await fn(root);
  } finally {
    await rm(root, { recursive: true, force: true });
  }
}

test('static server serves from a second loopback origin and refuses paths outside its root', async () => {
  await withFixturePage(async (root) => {
    const site = await startSite({ root });
    try {
      assert.match(site.url, /^http:\/\/127\.0\.0\.2:\d+$/);
      assert.equal((await fetch(`${site.url}/`)).status, 200);
      assert.equal((await fetch(`${site.url}/some/route`)).headers.get('content-type'), 'text/html; charset=utf-8');
      assert.equal((await fetch(`${site.url}/missing.js`)).status, 404);
      // A path that climbs out of the root never reaches the file: a missing asset, or the page for a route.
      assert.equal((await fetch(`${site.url}/..%2f..%2fetc%2fhostname.txt`)).status, 404);
      const climbed = await fetch(`${site.url}/..%2f..%2fetc%2fpasswd`);
      assert.ok(!(await climbed.text()).includes('root:'), 'no file outside the root is served');
    } finally {
      await site.close();
    }
  });
  await assert.rejects(startSite({ root: '/tmp', host: '0.0.0.0' }), /non-loopback/);
});

test('an init script sees seeded storage before page scripts; mapped host names reach loopback', async () => {
  await withFixturePage(async (root) => {
    const site = await startSite({ root });
    const api = createServer((req, res) => {
      res.writeHead(200, {
        'access-control-allow-origin': req.headers.origin ?? '*',
        'content-type': 'application/json',
      });
      res.end(JSON.stringify({ host: req.headers.host }));
    });
    await new Promise((resolve) => api.listen(0, '127.0.0.1', resolve));
    const apiPort = api.address().port;
    const browser = await launchBrowser({ hostMap: { 'api.varnu-qa.test': '127.0.0.1' } });
    try {
      await browser.context.addInitScript(() => localStorage.setItem('k', 'seeded'));
      const page = await browser.context.newPage();
      await page.goto(`${site.url}/`);
      assert.equal(await page.evaluate(() => window.__seenAtStart), 'seeded');
      const answer = await page.evaluate(
        async (url) => (await fetch(url)).json(),
        `http://api.varnu-qa.test:${apiPort}/x`,
      );
      assert.equal(answer.host, `api.varnu-qa.test:${apiPort}`);
      const unmapped = await page.evaluate(async (url) => {
        try {
          await fetch(url);
          return 'reached';
        } catch {
          return 'failed';
        }
      }, `http://unmapped.varnu-qa.test:${apiPort}/x`);
      assert.equal(unmapped, 'failed');
    } finally {
      await browser.close();
      await site.close();
      await new Promise((resolve) => api.close(resolve));
    }
  });
});

test('launchBrowser refuses to map a host name to a non-loopback address', async () => {
  await assert.rejects(launchBrowser({ hostMap: { 'x.test': '10.0.2.2' } }), /loopback/);
});
