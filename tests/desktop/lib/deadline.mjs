// Deadlines of the tests' and benchmarks' waits, scaled for the machine they run on.
//
// A wait ends as soon as its condition holds, so a generous deadline costs a passing run nothing: it only decides
// how long a failure takes to be reported. VARNU_DEADLINE_SCALE multiplies every deadline that goes through here
// (the desktop tests, the browser tests, the benchmarks; the web unit tests read the same variable in
// web/vite.config.ts). scripts/test-all sets it to 3, since `make test` may run on two cores beside other work.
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
