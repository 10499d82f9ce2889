// Bounded waits of the browser tests: poll a check until it yields a value, or fail naming what was awaited.
import { deadline } from './deadline.mjs';
import { serviceLog } from './harness.mjs';

/**
 * Calls `check` (sync or async) every `interval` ms until it returns something other than
 * undefined, null or false, and resolves with that; rejects after `timeout` ms (scaled, see
 * deadline.mjs) with "timed out waiting for <what>".
 */
export async function waitFor(check, { timeout = 10_000, interval = 100, what = 'a condition' } = {}) {
  const until = Date.now() + deadline(timeout);
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

/** Waits until the service log holds at least `count` requests matching `match`; resolves with all of them. */
export function waitForRequests(service, match, { count = 1, timeout = 8_000, what = 'the request' } = {}) {
  return waitFor(
    async () => {
      const found = (await serviceLog(service)).filter(match);
      return found.length >= count ? found : null;
    },
    { timeout, interval: 150, what: count === 1 ? what : `${count} × ${what}` },
  );
}

/**
 * The requests matching `match` that are not CORS preflights, once there are `count`: what a test of the page's own
 * calls waits for.
 */
export function requestsFor(service, match, what, count = 1, { timeout = 15_000 } = {}) {
  return waitForRequests(service, (e) => e.method !== 'OPTIONS' && match(e), { count, timeout, what });
}

/** The seeded group chat every fresh stack opens on. */
export const seededChat = { id: 'ses-group', title: 'Launch war room' };

/** Opens the page at `hash` and waits until the thread of the seeded group chat shows its title. */
export async function openSeededChat(stack, hash = '#/chats') {
  const page = await stack.open(hash);
  await page
    .locator('[data-testid="native-chat-title"]', { hasText: seededChat.title })
    .waitFor({ timeout: deadline(20_000) });
  return page;
}
