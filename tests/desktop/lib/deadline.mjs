// Deadlines of the tests' and benchmarks' waits, scaled for the machine they run on, and the one bounded wait both
// test layers use (the browser tests import this module through e2e/lib/deadline.mjs).
//
// A wait ends as soon as its condition holds, so a generous deadline costs a passing run nothing: it only decides
// how long a failure takes to be reported. VARNU_DEADLINE_SCALE multiplies every deadline that goes through here
// (the desktop tests, the browser tests, the benchmarks; the web unit tests read the same variable in
// web/vite.config.ts). scripts/test-all sets it to 3, since `make test` may run on 2 cores beside other work.
// A time that a test asserts (where the behaviour itself states one) is not a deadline and is never scaled.
const raw = Number(process.env.VARNU_DEADLINE_SCALE);
export const deadlineScale = Number.isFinite(raw) && raw >= 1 ? raw : 1;

/** `ms`, scaled: the longest a wait may take on this machine. */
export const deadline = (ms) => Math.round(ms * deadlineScale);

/**
 * Waits `ms` where nothing can be waited on instead: a test that shows something does not happen has no event to
 * wait for, so it gives the thing a fair while to happen. `why` says what the quiet spell is for (it is the reason
 * there is no sentinel). Not scaled: on a slow machine a spell only shows less, it never fails a test that should
 * pass, and every spell would lengthen every run.
 */
export function quietFor(ms, why) {
  if (!why) throw new Error('quietFor needs the reason there is nothing to wait on');
  return new Promise((resolve) => setTimeout(resolve, ms));
}

const waitOptions = new Set(['timeoutMs', 'intervalMs', 'what']);

/**
 * Calls `probe` (sync or async) every `intervalMs` until it returns a truthy value, and resolves with that value.
 * A falsy value (false, null, undefined, 0, '') is "not yet": a probe whose answer may be 0 or '' wraps it. A probe
 * that throws is "not yet" too (a page between documents, a service still starting): the wait goes on, and when
 * the deadline passes it rejects with the last error's message. Rejects after `timeoutMs` (scaled) with "timed out
 * after <ms> ms waiting for <what>".
 */
export async function waitFor(probe, options = {}) {
  const unknown = Object.keys(options).filter((key) => !waitOptions.has(key));
  if (unknown.length) throw new Error(`waitFor: unknown option ${unknown.join(', ')} (${[...waitOptions].join(', ')})`);
  const { timeoutMs = 10000, intervalMs = 100, what = 'a condition' } = options;
  const limit = deadline(timeoutMs);
  const until = Date.now() + limit;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (err) {
      last = err;
    }
    if (Date.now() > until) {
      const detail = last instanceof Error ? `: ${last.message}` : '';
      throw new Error(`timed out after ${limit} ms waiting for ${what}${detail}`, {
        cause: last instanceof Error ? last : undefined,
      });
    }
    await new Promise((resolve) => setTimeout(resolve, intervalMs));
  }
}
