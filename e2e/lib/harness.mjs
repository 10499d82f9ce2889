// One test's world: dev-service in-process with the built page on a second loopback origin, chromium.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser } from './browser.mjs';
import { distDir } from './paths.mjs';
import { assertLoopback } from './site.mjs';
import { serviceLog } from '../../tests/desktop/lib/servicelog.mjs';

// The request log, read the same way by both test layers: serviceLog(service, {since, method, path}), lastSeq(service).
export { lastSeq, serviceLog } from '../../tests/desktop/lib/servicelog.mjs';

export const backendUrlKey = 'varnu.backendUrl';

async function loadDevService() {
  const mod = await import('../../dev-service/src/server.mjs');
  return mod.startDevService;
}

/**
 * Starts the stack. Options:
 * - `storage`: local-storage entries written before the page's scripts run on every load of the
 *   page origin; by default "varnu.backendUrl" points at the dev-service. Pass `backendUrl: null`
 *   to leave it unset, a text to store that instead, or a function of the started service
 *   (`(service) => url`) for an address that needs its port.
 * - `hostMap`: host names mapped to loopback in chromium (for a "non-local" service name).
 * - `seed`: handed to dev-service.
 * - `viewport`.
 * - `pageHost`: the loopback address the page is served from (its origin differs from the service's).
 */
export async function startStack({
  storage = {},
  backendUrl,
  hostMap = {},
  seed,
  viewport,
  pageHost = '127.0.0.2',
} = {}) {
  const dist = distDir();
  if (!existsSync(path.join(dist, 'index.html'))) {
    throw new Error(
      `no built page at ${dist}: build it first (VARNU_DIST_DIR=... npm run build -w web -- --mode development)`,
    );
  }
  assertLoopback(pageHost);
  const cleanups = [];
  const stop = async () => {
    for (const cleanup of cleanups.splice(0).reverse()) await cleanup().catch(() => undefined);
  };
  try {
    const startDevService = await loadDevService();
    const service = await startDevService({ host: '127.0.0.1', port: 0, seed, staticDir: dist, staticHost: pageHost });
    cleanups.push(() => service.close());
    const site = { url: service.staticUrl };
    const browser = await launchBrowser({ hostMap, viewport });
    cleanups.push(() => browser.close());

    const seeded = { ...storage };
    const base = typeof backendUrl === 'function' ? backendUrl(service) : backendUrl;
    if (base === undefined) seeded[backendUrlKey] = service.url;
    else if (base !== null) seeded[backendUrlKey] = base;
    // Seeds once per browser profile, so a reload keeps what the page itself stored.
    await browser.context.addInitScript(
      ({ origin, entries }) => {
        if (window.location.origin !== origin) return;
        const marker = '__varnu_e2e_seeded';
        if (window.sessionStorage.getItem(marker)) return;
        window.sessionStorage.setItem(marker, '1');
        for (const [key, value] of Object.entries(entries)) window.localStorage.setItem(key, value);
      },
      { origin: site.url, entries: seeded },
    );

    return {
      service,
      site,
      browser,
      context: browser.context,
      /** Opens a new tab on the page at `hash` (e.g. "#/team"), with an optional query string. */
      async open(hash = '', { query = '' } = {}) {
        const page = await browser.context.newPage();
        await page.goto(`${site.url}/${query}${hash}`);
        return page;
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** A logged request's body: parsed JSON where the text is JSON, else as logged. */
export function bodyOf(entry) {
  if (typeof entry.body !== 'string') return entry.body;
  try {
    return JSON.parse(entry.body);
  } catch {
    return entry.body;
  }
}

/** The bodies of the logged requests to `path` with `method` made after the log's `since` (a seq). */
export async function requestBodies(service, method, path, since = 0) {
  return (await serviceLog(service))
    .filter((e) => e.method === method && e.path === path && e.seq > since)
    .map((e) => e.body);
}

/** What dev-service holds (its records, as /__dev/state shows them). */
export async function devState(service) {
  const body = await (await fetch(`${service.url}/__dev/state`)).json();
  return body.data ?? body;
}

/** Posts to one of dev-service's test controls (`/__dev/events`, …); resolves with the answer's data. */
export async function devPost(service, path, body) {
  const res = await fetch(`${service.url}${path}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status}`);
  return (await res.json()).data;
}

export async function serviceFault(service, fault) {
  const res = await fetch(`${service.url}/__dev/fault`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(fault),
  });
  if (!res.ok) throw new Error(`fault not set: ${res.status}`);
}

export async function clearServiceFaults(service) {
  await fetch(`${service.url}/__dev/fault`, { method: 'DELETE' });
}
