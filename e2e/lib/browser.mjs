// Debian's chromium through playwright-core: headless, closed-network flags, a fresh browser context per stack.
import { chromium } from 'playwright-core';
import { deadline } from './deadline.mjs';

export const chromiumPath = process.env.VARNU_CHROMIUM ?? '/usr/bin/chromium';

export const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// One chromium per test file and set of flags, started when first needed: starting chromium costs seconds of CPU,
// a context a fraction of that, and a context is as fresh as a new profile (its own cookies, storage and cache).
// The browsers end with the file's tests (a root `after` hook under node's test runner); outside the runner (the
// benchmarks) a browser ends with its last context, or it would keep the process alive.
const browsers = new Map();
const underTestRunner = Boolean(process.env.NODE_TEST_CONTEXT);
if (underTestRunner) {
  const { after } = await import('node:test');
  after(() => closeBrowsers());
}

export async function closeBrowsers() {
  const all = [...browsers.values()];
  browsers.clear();
  await Promise.all(all.map(async (launched) => (await launched.catch(() => null))?.close().catch(() => undefined)));
}

async function browserWith(args) {
  const key = args.join('\n');
  const known = browsers.get(key);
  if (known) {
    const browser = await known.catch(() => null);
    if (browser?.isConnected()) return browser;
    browsers.delete(key); // it crashed or failed to start: a new one
  }
  const launched = chromium.launch({ executablePath: chromiumPath, headless: true, args });
  browsers.set(key, launched);
  return launched;
}

/**
 * Opens a fresh browser context. `hostMap` maps host names to loopback addresses through
 * --host-resolver-rules; every other name except localhost fails to resolve without a DNS query,
 * so no test traffic leaves loopback. Every wait of the context without a time-out of its own gets
 * a scaled one (see deadline.mjs). `close()` ends the context.
 */
export async function launchBrowser({ hostMap = {}, viewport = { width: 1100, height: 720 }, locale = 'en-US' } = {}) {
  for (const [name, address] of Object.entries(hostMap)) {
    if (!/^127\.\d+\.\d+\.\d+$/.test(address)) throw new Error(`host ${name} must map to loopback, not ${address}`);
  }
  const rules = Object.entries(hostMap).map(([name, address]) => `MAP ${name} ${address}`);
  rules.push('MAP * ~NOTFOUND', 'EXCLUDE localhost', 'EXCLUDE 127.*');
  const browser = await browserWith([...chromiumFlags, `--host-resolver-rules=${rules.join(', ')}`]);
  const context = await browser.newContext({ viewport, locale });
  context.setDefaultTimeout(deadline(30_000));
  context.setDefaultNavigationTimeout(deadline(30_000));
  return {
    context,
    async close() {
      await context.close().catch(() => undefined);
      if (!underTestRunner && browser.contexts().length === 0) {
        for (const [key, launched] of browsers)
          if ((await launched.catch(() => null)) === browser) browsers.delete(key);
        await browser.close().catch(() => undefined);
      }
    },
  };
}
