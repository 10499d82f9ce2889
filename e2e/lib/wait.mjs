// The browser tests' waits on the service's request log and on the seeded chat, through the one bounded wait of the
// test layers (deadline.mjs).
import { deadline, waitFor } from './deadline.mjs';
import { serviceLog } from './harness.mjs';
import { recordToasts as recordToastsInPage } from '../../tests/desktop/lib/toasts.mjs';

/**
 * Waits until the service log holds at least `count` requests matching `match`; resolves with all of them. Other
 * options go to waitFor, which refuses the ones it does not know.
 */
export function waitForRequests(service, match, { count = 1, timeoutMs = 8_000, what = 'the request', ...rest } = {}) {
  return waitFor(
    async () => {
      const found = (await serviceLog(service)).filter(match);
      return found.length >= count ? found : null;
    },
    { intervalMs: 150, ...rest, timeoutMs, what: count === 1 ? what : `${count} × ${what}` },
  );
}

/**
 * The requests matching `match` that are not CORS preflights, once there are `count`: what a test of the page's own
 * calls waits for. Other options go to waitFor as for waitForRequests; `what` and `count` are given in their places.
 */
export async function requestsFor(service, match, what, count = 1, { timeoutMs = 15_000, ...rest } = {}) {
  const twice = ['count', 'what'].filter((key) => key in rest);
  if (twice.length) throw new Error(`requestsFor: ${twice.join(', ')} is an argument of its own, not an option`);
  return waitForRequests(service, (e) => e.method !== 'OPTIONS' && match(e), { ...rest, count, timeoutMs, what });
}

/**
 * Waits until a toast holding `text` (a text or a pattern) shows; `timeoutMs` (scaled) where given, else the
 * context's own deadline.
 */
export async function toastShown(page, text, timeoutMs) {
  await page
    .getByTestId('native-toast')
    .filter({ hasText: text })
    .first()
    .waitFor(timeoutMs === undefined ? {} : { timeout: deadline(timeoutMs) });
}

/**
 * Records every toast text the page shows from now on (in `window.__toasts`), across the remounts a sign-out
 * brings: a toast gone by the time a test looks is still counted. The desktop tests run the same recorder.
 */
export function recordToasts(page) {
  return page.evaluate(recordToastsInPage);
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
