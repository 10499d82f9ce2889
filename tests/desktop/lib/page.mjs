// The automation build's window driven through WebDriver, and calls into its page's bridge to the runtime, for the
// tests that drive the bridge from inside the window.
import assert from 'node:assert/strict';
import { startSession } from './session.mjs';
import { deadline, waitFor } from './util.mjs';
import { WebDriverSession } from './webdriver.mjs';

// The script run in the page: `body` is an async function's source receiving `rt` (the internals object) and the
// arguments as `a`; it settles with {ok, value} or {ok: false, error, type}, so a refusal can be checked like a value.
function pageScript(body) {
  return `
    const done = arguments[arguments.length - 1];
    const rt = window.__RT_INTERNALS__;
    (async (...a) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(
      (value) => done({ ok: true, value: value === undefined ? null : value }),
      (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error), type: typeof error }));`;
}

// `inPage(body, args)` and `invoke(cmd, args)` bound to the session `getDriver()` returns at call time (the tests
// start it in `before`).
export function pageBridge(getDriver, { timeoutMs = 15000 } = {}) {
  const inPage = (body, args = []) => getDriver().executeAsync(pageScript(body), args, timeoutMs);
  const invoke = (cmd, args) => inPage('return rt.invoke(a[0], a[1]);', [cmd, args]);
  return { inPage, invoke };
}

// Waits until the page shown through `wd` has the bridge object the runtime puts in every document of the window.
export function waitForBridge(wd, { timeoutMs = 20000 } = {}) {
  return waitFor(async () => (await wd.execute('return typeof window.__RT_INTERNALS__;')) === 'object', {
    timeoutMs,
    what: 'the bridge object in the page',
  });
}

// A private session (`session`: startSession's options) with the automation build's window in it, driven through
// WebDriver, once its page has the bridge object: {session, wd}. `prepare(session)` runs before the window starts,
// for what the program reads as it starts (files, the desktop's handlers, the environment). A failure ends what
// was started; stopBridgeWindow ends it after the tests.
export async function startBridgeWindow({ session: sessionOptions, prepare } = {}) {
  const session = await startSession(sessionOptions);
  let wd;
  try {
    await prepare?.(session);
    wd = await WebDriverSession.start(session);
    await waitForBridge(wd);
    return { session, wd };
  } catch (err) {
    await wd?.quit();
    await session.stop();
    throw err;
  }
}

export async function stopBridgeWindow({ wd, session } = {}) {
  await wd?.quit();
  await session?.stop();
}

// Runs `script` (which reloads the page) and waits for the new document's bridge: a mark left on the old document
// tells it from the new one.
export async function reloadPage(wd, script = 'location.reload();', args = [], { timeoutMs = 20000 } = {}) {
  await wd.execute(`window.__beforeReload = true; ${script} return null;`, args);
  // A script sent between the old document and the new one fails: the wait goes on.
  await waitFor(() => wd.execute('return !window.__beforeReload && typeof window.__RT_INTERNALS__ === "object";'), {
    timeoutMs,
    what: 'the bridge object in the reloaded page',
  });
}

let sentinels = 0;

// Emits an event from the page and waits until the page hears it: whatever the runtime delivered to the page before
// has been delivered by then.
export async function eventSentinel(wd) {
  const r = await wd.executeAsync(
    `const done = arguments[arguments.length - 1];
    const rt = window.__RT_INTERNALS__;
    const event = arguments[0];
    let eventId = null;
    const timer = setTimeout(() => done('the sentinel event was not heard in time'), ${deadline(10000)});
    const handler = rt.transformCallback(() => {
      clearTimeout(timer);
      rt.invoke('plugin:event|unlisten', { event, eventId }).then(() => done(true), (e) => done(String(e)));
    });
    rt.invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler })
      .then((id) => { eventId = id; return rt.invoke('plugin:event|emit', { event, payload: null }); })
      .catch((e) => { clearTimeout(timer); done(String(e)); });`,
    [`sentinel-${process.pid}-${++sentinels}`],
  );
  assert.equal(r, true);
}
