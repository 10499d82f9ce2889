// Keys and presses the page must take once or not at all: every Enter it acts on, pressed as the Enter that ends an
// input-method composition (nothing happens) and as a plain one (it acts); a composition's Ctrl+Enter while a press
// on Send waits for its keys; a double press of the sign-in buttons and of the settings drawer's sign-out; and the
// composer's height after a paste over the lines typed into it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  backendUrlKey,
  deadline,
  lastSeq,
  openSeededChat,
  quietFor,
  recordToasts,
  serviceFault,
  serviceLog,
  startStack,
  waitFor,
} from './lib/index.mjs';

const qaHost = 'api.varnu-qa.test';
const tokenKey = 'varnu_auth_token';
const enter = { key: 'Enter', code: 'Enter' };
/** The Ctrl and Shift bits of a CDP key event's modifiers. */
const ctrlBit = 2;
const shiftBit = 8;
/** How long a key that must not act is given to act anyway. */
const actSpellMs = 700;

const isLogin = (e) => e.method === 'POST' && e.path === '/auth/login';

/** The requests since `since` that are neither reads nor preflights: what acting on a key would send. */
async function writesSince(service, since) {
  return (await serviceLog(service, { since }))
    .filter((e) => !['GET', 'OPTIONS', 'HEAD'].includes(e.method))
    .map((e) => `${e.method} ${e.path}`);
}

const cdpSessions = new WeakMap();
/** The page's own DevTools session, for keys the browser delivers as trusted input. */
async function cdpOf(page) {
  if (!cdpSessions.has(page)) cdpSessions.set(page, await page.context().newCDPSession(page));
  return cdpSessions.get(page);
}

/** A key down and up dispatched by page script at `field`: untrusted, as a page or an extension makes it. */
function scriptKey(field, init) {
  return field.evaluate((el, keyInit) => {
    for (const type of ['keydown', 'keyup'])
      el.dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, composed: true, ...keyInit }));
  }, init);
}

/**
 * A trusted key down and up at the focused element. A raw key down has no character event after it, as with a key
 * an input method takes: no keypress, so the browser itself neither types nor submits on it.
 */
async function trustedKey(page, { keyCode, ctrl = false, key = 'Enter', code = 'Enter' }) {
  const cdp = await cdpOf(page);
  const event = { key, code, windowsVirtualKeyCode: keyCode, modifiers: ctrl ? ctrlBit : 0 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
}

/**
 * A composition in `field` ended by Enter, as an input method makes it: "ni" composed, the Enter (with `keyCode`)
 * pressed while it is open, so chromium marks it `isComposing`, then "你" committed in its place. What the field's
 * composition committed is kept in `window.__committed`.
 */
async function composeAndEnter(page, field, { keyCode, ctrl = false }) {
  await field.focus();
  await field.evaluate((el) => {
    window.__committed = '';
    el.addEventListener('compositionend', (e) => (window.__committed = e.data), { once: true });
  });
  const cdp = await cdpOf(page);
  const event = { ...enter, windowsVirtualKeyCode: keyCode, modifiers: ctrl ? ctrlBit : 0 };
  await cdp.send('Input.imeSetComposition', { text: 'ni', selectionStart: 2, selectionEnd: 2 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
  await cdp.send('Input.insertText', { text: '你' });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
}

// The Enter that ends a composition, each way it reaches a handler. Chromium marks a key pressed during a
// composition `isComposing` and gives an input method's key the key code 229 (both checked below); some engines
// deliver that Enter with the key code alone, some input methods with the mark alone.
const compositionEnters = [
  {
    name: "a page script's keydown marked isComposing",
    press: (page, field, ctrl) => scriptKey(field, { ...enter, isComposing: true, ctrlKey: ctrl }),
  },
  {
    name: "a page script's keydown with key code 229",
    press: (page, field, ctrl) => scriptKey(field, { ...enter, keyCode: 229, ctrlKey: ctrl }),
  },
  {
    name: 'a trusted Enter with key code 229 and no composition open',
    press: async (page, field, ctrl) => {
      await field.focus();
      await trustedKey(page, { keyCode: 229, ctrl });
    },
  },
  {
    name: 'a trusted Enter that ends a composition (key code 229, isComposing)',
    composes: true,
    press: (page, field, ctrl) => composeAndEnter(page, field, { keyCode: 229, ctrl }),
  },
  {
    name: 'a trusted Enter that ends a composition with key code 13 (isComposing alone)',
    composes: true,
    press: (page, field, ctrl) => composeAndEnter(page, field, { keyCode: 13, ctrl }),
  },
];

test('the key events the composition cases send arrive as they claim', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const field = page.getByTestId('native-chat-input');
    await field.evaluate((el) => {
      window.__keys = [];
      el.addEventListener('keydown', (e) => window.__keys.push([e.isTrusted, e.keyCode, e.isComposing, e.ctrlKey]));
    });
    for (const variant of compositionEnters) await variant.press(page, field, true);
    assert.deepEqual(await page.evaluate(() => window.__keys), [
      [false, 0, true, true],
      [false, 229, false, true],
      [true, 229, false, true],
      [true, 229, true, true],
      [true, 13, true, true],
    ]);
    // Each composition committed its text into the field.
    assert.equal(await field.inputValue(), '你你');
  } finally {
    await stack.stop();
  }
});

/**
 * The sign-in form against a service under a non-local name, filled in; `testId` names the field pressed in. The
 * form's submit events are counted as well as the sign-ins: a composition in the address field would send a
 * submitted sign-in nowhere.
 */
function signInField(testId, label) {
  return {
    name: `the sign-in form's ${label} field`,
    stack: () =>
      startStack({ backendUrl: (service) => `http://${qaHost}:${service.port}`, hostMap: { [qaHost]: '127.0.0.1' } }),
    async open(stack) {
      const page = await stack.open();
      await page.getByTestId('native-auth-gate').waitFor({ timeout: deadline(20_000) });
      await page.evaluate(() => document.addEventListener('submit', () => (window.__submits += 1), true));
      return { page, api: await page.getByTestId('native-login-api').inputValue() };
    },
    async arm(page, { api }) {
      await page.evaluate(() => (window.__submits = 0));
      await page.getByTestId('native-login-email').fill('qa@varnu.test');
      await page.getByTestId('native-login-password').fill('varnu-qa-pass');
      await page.getByTestId('native-login-api').fill(api);
      return page.getByTestId(testId);
    },
    async acted(stack, page, since) {
      const submits = await page.evaluate(() => window.__submits);
      const logins = (await serviceLog(stack.service, { since })).filter(isLogin);
      return [...(submits > 0 ? [`${submits} submit(s)`] : []), ...logins.map((e) => `${e.method} ${e.path}`)];
    },
  };
}

// Every handler that acts on Enter (or Ctrl+Enter): how to reach it, how to make it ready to act (`arm`, again
// before each press, since a case that wrongly acted closes its row or dialog), the field pressed in, and what its
// acting shows (`acted`: empty while nothing happened).
const enterHandlers = [
  {
    name: "the composer's Ctrl+Enter",
    ctrl: true,
    stack: () => startStack(),
    open: async (stack) => ({ page: await openSeededChat(stack) }),
    async arm(page) {
      const field = page.getByTestId('native-chat-input');
      await field.fill('Plan the launch');
      return field;
    },
    acted: (stack, page, since) => writesSince(stack.service, since),
  },
  {
    name: "the settings drawer's service address",
    stack: () => startStack(),
    async open(stack) {
      const { startDevService } = await import('../dev-service/src/server.mjs');
      const second = await startDevService({ host: '127.0.0.1', port: 0 });
      const page = await stack.open('#/me');
      await page.getByTestId('native-me-open-settings').click();
      await page.getByTestId('native-settings-backend-url').waitFor({ timeout: deadline(10_000) });
      return { page, second, close: () => second.close() };
    },
    async arm(page, { second }) {
      const field = page.getByTestId('native-settings-backend-url');
      await field.fill(second.url);
      return field;
    },
    // A commit of a composed address (the composition's text in it) is refused as invalid: that counts too.
    async acted(stack, page, since, { second }) {
      const stored = await page.evaluate((key) => localStorage.getItem(key), backendUrlKey);
      const calls = (await serviceLog(second)).filter((e) => e.method !== 'OPTIONS');
      const invalid = await page.getByTestId('native-settings-backend-url').getAttribute('aria-invalid');
      return [
        ...(stored === stack.service.url ? [] : [`stored ${stored}`]),
        ...(invalid === 'true' ? ['the address refused as invalid'] : []),
        ...calls.map((e) => `${e.method} ${e.path} at the new address`),
      ];
    },
  },
  {
    name: "the group info page's rename dialog",
    stack: () => startStack(),
    async open(stack) {
      const page = await openSeededChat(stack);
      await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
      await page
        .getByTestId('group-info-title')
        .filter({ hasText: 'Launch war room' })
        .waitFor({ timeout: deadline(10_000) });
      return { page };
    },
    async arm(page) {
      const field = page.getByTestId('group-info-rename-input');
      if ((await field.count()) === 0) await page.getByTestId('group-info-rename').click();
      await field.fill('Go-live room');
      return field;
    },
    async acted(stack, page, since) {
      const closed = (await page.getByTestId('group-info-rename-input').count()) === 0;
      return [...(await writesSince(stack.service, since)), ...(closed ? ['the dialog closed'] : [])];
    },
  },
  {
    name: "the drop zone's link row",
    stack: () => startStack(),
    open: async (stack) => ({ page: await openSeededChat(stack) }),
    async arm(page) {
      const field = page.getByRole('textbox', { name: 'URL to add' });
      if ((await field.count()) === 0) await page.getByRole('button', { name: 'Add URL', expanded: false }).click();
      await field.fill('https://docs.example.org/launch/plan');
      return field;
    },
    async acted(stack, page, since) {
      const items = await page.getByTestId('native-drop-item').count();
      const closed = (await page.getByRole('textbox', { name: 'URL to add' }).count()) === 0;
      return [
        ...(await writesSince(stack.service, since)),
        ...(items > 0 ? [`${items} item(s) in the tray`] : []),
        ...(closed ? ['the row closed'] : []),
      ];
    },
  },
  signInField('native-login-email', 'e-mail'),
  signInField('native-login-password', 'password'),
  signInField('native-login-api', 'API address'),
];

for (const handler of enterHandlers) {
  test(`${handler.name}: a composition's Enter does nothing, a plain one acts`, async (t) => {
    const stack = await handler.stack();
    let opened;
    try {
      opened = await handler.open(stack);
      const { page } = opened;
      for (const variant of compositionEnters) {
        await t.test(variant.name, async () => {
          const field = await handler.arm(page, opened);
          const since = await lastSeq(stack.service);
          await variant.press(page, field, Boolean(handler.ctrl));
          await quietFor(actSpellMs, 'what acting on the Enter would do, at once or after a request');
          assert.deepEqual(await handler.acted(stack, page, since, opened), []);
          // The composition reached the field and committed there: the case is the one it names.
          if (variant.composes) assert.equal(await page.evaluate(() => window.__committed), '你');
        });
      }
      await t.test('a plain Enter', async () => {
        const field = await handler.arm(page, opened);
        const since = await lastSeq(stack.service);
        await field.press(handler.ctrl ? 'Control+Enter' : 'Enter');
        await waitFor(async () => (await handler.acted(stack, page, since, opened)).length > 0, {
          what: `${handler.name} acting on Enter`,
        });
      });
    } finally {
      await opened?.close?.();
      await stack.stop();
    }
  });
}

test('keys typed at the check view before the composer mounts: a composition keeps none, plain keys are kept', async () => {
  const stack = await startStack();
  try {
    // The first sign-in's check is held: the check view shows, with nothing focused, the composer not mounted.
    await serviceFault(stack.service, { method: 'GET', path: '/auth/me', delayMs: 4_000, times: 1 });
    const page = await stack.open('#/chats');
    const checking = page.getByTestId('native-auth-checking');
    await checking.waitFor({ timeout: deadline(20_000) });
    const body = page.locator('body');
    // Each way a composition's key comes, with a letter of its own: the composer must get none of them.
    await scriptKey(body, { key: 'v', code: 'KeyV', isComposing: true });
    await scriptKey(body, { key: 'w', code: 'KeyW', keyCode: 229 });
    await trustedKey(page, { key: 'x', code: 'KeyX', keyCode: 229 });
    await page.keyboard.type('kept');
    assert.ok(await checking.isVisible(), 'the check view lasted while the keys were typed (else raise the hold)');
    const input = page.getByTestId('native-chat-input');
    await input.waitFor({ timeout: deadline(20_000) });
    await waitFor(async () => (await input.inputValue()) !== '', { what: 'the kept keys in the composer' }).catch(
      () => undefined,
    );
    assert.equal(await input.inputValue(), 'kept');
  } finally {
    await stack.stop();
  }
});

// A press on Send right after a key waits until the keys before it are in (composer/settleInput.ts); a sending key
// stamped after the press ends the wait. Ctrl+Enter sends itself, so the press is dropped; the Enter that ends a
// composition sends nothing, so the waiting press must still send. Either way: one send, of the whole line.
const settleCases = [
  {
    name: "a page script's composition Ctrl+Enter (isComposing)",
    ...scriptSequence({ ...enter, ctrlKey: true, isComposing: true }),
  },
  {
    name: "a page script's composition Ctrl+Enter (key code 229)",
    ...scriptSequence({ ...enter, ctrlKey: true, keyCode: 229 }),
  },
  {
    name: 'a trusted composition Ctrl+Enter (key code 229)',
    ...trustedSequence({ keyCode: 229 }),
  },
  {
    name: 'a plain trusted Ctrl+Enter',
    ...trustedSequence({ keyCode: 13 }),
  },
];

/** A key, a press on Send and the Enter `init` in one page task: the press is certain to wait for its keys. */
function scriptSequence(init) {
  return {
    paced: () => true,
    press: (page) =>
      page.evaluate((keyInit) => {
        const input = document.querySelector('[data-testid="native-chat-input"]');
        const send = document.querySelector('[data-testid="native-composer-send"]');
        const key = (type, extra) =>
          input.dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, ...extra }));
        key('keydown', { key: '!', code: 'Digit1', shiftKey: true });
        document.execCommand('insertText', false, '!');
        send.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 }));
        key('keydown', keyInit);
        key('keyup', keyInit);
      }, init),
  };
}

/**
 * A trusted key, press on Send and Ctrl+Enter (with `keyCode`), sent one after another without waiting for the page
 * in between. The case holds only when the page saw the press and the Enter within the quiet spell after the key
 * (150 ms, settleQuietMs): `paced` says whether it did.
 */
function trustedSequence({ keyCode }) {
  return {
    paced: (seen) => seen.length === 3 && seen[1] - seen[0] < 150 && seen[2] - seen[0] < 150,
    async press(page) {
      const cdp = await cdpOf(page);
      const box = await page.getByTestId('native-composer-send').boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      const mouse = { x, y, button: 'left', clickCount: 1 };
      const sendKey = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: keyCode, modifiers: ctrlBit };
      const typed = { key: '!', code: 'Digit1', windowsVirtualKeyCode: 49, modifiers: shiftBit };
      await Promise.all([
        cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: '!', ...typed }),
        cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...typed }),
        cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...mouse }),
        cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...mouse }),
        cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...sendKey }),
        cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...sendKey }),
      ]);
    },
  };
}

/**
 * Runs `attempt` (on a fresh stack) until the page saw its events paced as the scenario asks, at most 3 times:
 * `attempt` resolves with nothing once the case has run, or with what the page saw instead. A machine busy enough
 * to deliver the events further apart runs the case again rather than passing a case that did not happen.
 */
async function pacedRun(t, attempt) {
  for (let run = 1; ; run += 1) {
    const stack = await startStack();
    try {
      const unpaced = await attempt(stack);
      if (unpaced === undefined) return;
      if (run === 3) assert.fail(`the page never saw the events paced as the case asks: ${unpaced}`);
      t.diagnostic(`run ${run}: the page saw ${unpaced}; running the case again`);
    } finally {
      await stack.stop();
    }
  }
}

for (const sequence of settleCases) {
  test(`a press on Send waiting for its keys, then ${sequence.name}: one send of the whole line`, async (t) => {
    await pacedRun(t, async (stack) => {
      const page = await openSeededChat(stack);
      const input = page.getByTestId('native-chat-input');
      await input.fill('Plan the launch');
      await input.focus();
      await page.evaluate(() => {
        window.__seen = [];
        const note = () => window.__seen.push(performance.now());
        window.addEventListener('keydown', (e) => e.key === '!' && note(), true);
        window.addEventListener('mousedown', note, true);
        window.addEventListener('keydown', (e) => e.key === 'Enter' && note(), true);
      });
      const since = await lastSeq(stack.service);
      await sequence.press(page);
      const seen = await page.evaluate(() => window.__seen.map((at) => Math.round(at)));
      if (!sequence.paced(seen)) return `the key, the press and the Enter at ${seen.join(', ')} ms`;
      const sends = async () =>
        (await serviceLog(stack.service, { since })).filter(
          (e) => e.method === 'POST' && e.path === '/workspace/tasks',
        );
      await waitFor(async () => (await sends()).length > 0, { what: 'the send' }).catch(() => undefined);
      await quietFor(actSpellMs, 'a second send would follow the first');
      const posts = await sends();
      assert.deepEqual(
        posts.map((e) => e.body.inputText),
        ['Plan the launch!'],
      );
      return undefined;
    });
  });
}

// A second press of a sign-in in the same gesture, while the first one's request is held at the service.
const signInButtons = [
  {
    name: "the sign-in form's submit button",
    testId: 'native-login-submit',
    async ready(stack) {
      const page = await stack.open();
      await page.getByTestId('native-auth-gate').waitFor({ timeout: deadline(20_000) });
      await page.getByTestId('native-login-email').fill('qa@varnu.test');
      await page.getByTestId('native-login-password').fill('varnu-qa-pass');
      return page;
    },
    stackOptions: { backendUrl: (service) => `http://${qaHost}:${service.port}`, hostMap: { [qaHost]: '127.0.0.1' } },
  },
  {
    name: 'the local QA button',
    testId: 'native-login-local-qa',
    // Against the local service the page signs in by itself: that attempt fails, and the sign-in page stays.
    async ready(stack) {
      await serviceFault(stack.service, { method: 'POST', path: '/auth/login', status: 500, times: 1 });
      const page = await stack.open();
      await page.getByRole('alert').waitFor({ timeout: deadline(20_000) });
      await page.getByTestId('native-login-local-qa').and(page.locator(':enabled')).waitFor();
      return page;
    },
    stackOptions: {},
  },
];

const doublePresses = [
  {
    name: 'pressed twice in one task',
    press: (button) =>
      button.evaluate((el) => {
        el.click();
        el.click();
      }),
  },
  { name: 'double-clicked', press: (button) => button.dblclick() },
];

for (const button of signInButtons) {
  for (const double of doublePresses) {
    test(`${button.name} ${double.name} while the sign-in is held: one POST /auth/login`, async () => {
      const stack = await startStack(button.stackOptions);
      try {
        const page = await button.ready(stack);
        const since = await lastSeq(stack.service);
        await serviceFault(stack.service, { method: 'POST', path: '/auth/login', delayMs: 1_500, times: 1 });
        await double.press(page.getByTestId(button.testId));
        await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
        await quietFor(actSpellMs, 'a second sign-in would follow the first');
        const logins = (await serviceLog(stack.service, { since })).filter(isLogin);
        assert.equal(logins.length, 1);
      } finally {
        await stack.stop();
      }
    });
  }
}

/** A press on the sign-out this soon after the last one is the same gesture (signOutRepeatMs in shared/signOut.ts). */
const signOutRepeatMs = 500;

// The settings drawer stays open across the sign-out, and against the local service the next session is signed in
// within moments: a second press then finds the drawer's button again. The gaps between the clicks are the
// scenario's pacing (a double click, a press repeated in haste), not a time the page must keep.
const signOutPresses = [
  { name: 'a double click', dblclick: true },
  ...[120, 250, 400].map((gapMs) => ({ name: `two clicks ${gapMs} ms apart`, gapMs })),
];

for (const presses of signOutPresses) {
  test(`the settings drawer's Sign out, ${presses.name}: one sign-out, and the next session stays`, async (t) => {
    await pacedRun(t, async (stack) => {
      const page = await stack.open('#/me');
      await page.getByTestId('native-me-open-settings').click();
      const button = page.getByTestId('native-settings-sign-out');
      await button.waitFor({ timeout: deadline(10_000) });
      const old = await page.evaluate((key) => localStorage.getItem(key), tokenKey);
      assert.ok(old, 'signed in before the sign-out');
      await recordToasts(page);
      // When the page took each click, and whether it was a sign-out button's.
      await page.evaluate(() => {
        window.__clicks = [];
        window.addEventListener(
          'click',
          (e) => window.__clicks.push([performance.now(), e.target.closest?.('[data-testid]')?.dataset.testid ?? '']),
          true,
        );
      });
      const since = await lastSeq(stack.service);
      const box = await button.boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      if (presses.dblclick) {
        await page.mouse.dblclick(x, y);
      } else {
        // Paced from the first press, however long the page took over it.
        const first = Date.now();
        await page.mouse.click(x, y);
        await new Promise((resolve) => setTimeout(resolve, presses.gapMs - (Date.now() - first)));
        await page.mouse.click(x, y);
      }
      // The case is the one it names only when both clicks met a sign-out button (after the gaps, the next
      // session's) within the time a repeat counts as the same gesture.
      const clicks = await page.evaluate(() => window.__clicks);
      const paced =
        clicks.length === 2 &&
        clicks.every(([, testId]) => testId === 'native-settings-sign-out') &&
        clicks[1][0] - clicks[0][0] < signOutRepeatMs;
      if (!paced) {
        const seen = clicks.map(([at, testId]) => `${Math.round(at)} ms on ${testId || 'no test id'}`);
        return `the clicks at ${seen.join(', ')}`;
      }

      const token = await waitFor(
        async () => {
          const now = await page.evaluate((key) => localStorage.getItem(key), tokenKey);
          return now && now !== old ? now : null;
        },
        { timeoutMs: 20_000, what: 'the next session' },
      );
      await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
      await quietFor(1_500, 'a second sign-out would end the next session and bring another sign-in');
      // The sign-out itself sends nothing (it forgets the tokens in the page: api/resources/account.ts), so each
      // sign-out shows as the automatic sign-in that follows it.
      const log = await serviceLog(stack.service, { since });
      assert.deepEqual(
        log.filter((e) => isLogin(e) || /logout/u.test(e.path)).map((e) => `${e.method} ${e.path}`),
        ['POST /auth/login'],
      );
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), tokenKey), token);
      const toasts = await page.evaluate(() => window.__toasts);
      assert.deepEqual(
        toasts.filter((text) => text === 'Signed out'),
        ['Signed out'],
      );
      return undefined;
    });
  });
}

test("the composer's input: lines typed, all selected and pasted over with one short line, is one row high", async () => {
  const stack = await startStack();
  try {
    await stack.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: stack.site.url });
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    const height = () => input.evaluate((el) => el.offsetHeight);
    const oneRow = await height();
    await input.click();
    // Lines of one character: the pasted line is as long as the text it replaces, so a height measured again only
    // when the text got shorter stays that of the lines; it must be measured after any change but an insertion.
    for (const [index, line] of ['1', '2', '3', '4'].entries()) {
      if (index > 0) await page.keyboard.press('Shift+Enter');
      await page.keyboard.type(line);
    }
    assert.equal(await input.inputValue(), '1\n2\n3\n4');
    assert.ok((await height()) > oneRow, 'the lines made the input grow');
    // A real paste through the clipboard (a paste event, then an input of type insertFromPaste), as a user makes
    // it. keyboard.insertText would reach the same change handler, but as typed text, with no paste at all.
    await page.evaluate(() => navigator.clipboard.writeText('abcdefg'));
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Control+V');
    await waitFor(async () => (await input.inputValue()) === 'abcdefg', { what: 'the pasted line' });
    await waitFor(async () => (await height()) === oneRow, { what: 'the input back to one row' }).catch(
      () => undefined,
    );
    assert.equal(await height(), oneRow);
  } finally {
    await stack.stop();
  }
});
