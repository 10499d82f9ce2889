// Nothing typed or asked for is lost, and the keyboard stays where it belongs, in the real window (automation
// build through WebKitWebDriver, under Xvfb, keys pressed with xdotool, against dev-service at the page's default
// address): a first start without a stored sign-in keeps a stored prefill and what is typed at once; Ctrl+K, L, N
// and 1 from the Team, Discover and Me pages focus their target every time; Tab stays inside an open drawer; the
// sign-out dialog and group info's confirmation take the focus, Escape cancels them and the focus goes back; a
// focused control of the workflow drawer is never left beneath its sticky footer.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { xdotool } from './lib/app.mjs';
import { reloadPage } from './lib/page.mjs';
import {
  DEFAULT_URL,
  lastSeq,
  serviceLog,
  serviceSentinel,
  showPage,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { waitFor } from './lib/util.mjs';
import { pageWindow, placeWindow } from './lib/windowlayout.mjs';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');
const TRIES = 10;

let skip = skipBuild;
let up;
let wd;

// Real key presses to the window, which has the focus, at a quick typist's pace (40 ms a key).
const keys = async (...names) => {
  await xdotool(up.session, 'windowactivate', '--sync', await pageWindow(up.session));
  await xdotool(up.session, 'key', '--delay', '40', ...names);
};

const focused = () =>
  wd.execute(
    `const el = document.activeElement;
    return el ? el.getAttribute('data-testid') || el.getAttribute('aria-label') || el.tagName.toLowerCase() : null;`,
  );

before(async () => {
  if (skip) return;
  up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  wd = up.wd;
  await shownElement(wd, '[data-testid="native-shell"]');
  await placeWindow(up.session, wd, 1100, 720);
});

after(() => stopPageWindow(up ?? {}));

test.beforeEach(async () => {
  if (!skip) await keys('Escape');
});

test(
  'a first start without a stored sign-in keeps a stored prefill and what is typed at once',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    const since = await lastSeq(DEFAULT_URL);
    // A fresh profile (no sign-in, no settings) with a prefill another view stored, then the page starts.
    await reloadPage(
      wd,
      `localStorage.clear(); localStorage.setItem('varnu.compose.prefill', 'Stored before the start'); location.hash = '#/chats'; location.reload();`,
    );
    const input = '[data-testid="native-chat-input"]';
    await waitFor(
      () => wd.execute('return !!document.querySelector(arguments[0]);', [input]).then((ok) => ok || null),
      {
        timeoutMs: 30000,
        intervalMs: 20,
        what: 'the composer of the first routed tree',
      },
    );
    // Typed the moment the composer is there; the shell is marked, so a second tree would show.
    await wd.execute(
      `document.querySelector('[data-testid="native-shell"]').__firstTree = true;
    const el = document.querySelector(arguments[0]);
    const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
    set.call(el, el.value + ' and typed at once');
    el.dispatchEvent(new Event('input', { bubbles: true }));
    return null;`,
      [input],
    );
    // The sign-in has settled once the sign-in and its check have been answered (and a sentinel after them).
    await waitFor(
      async () => {
        const log = await serviceLog(DEFAULT_URL, { since });
        const answered = (method, path) => log.some((e) => e.method === method && e.path === path && e.status !== null);
        return answered('POST', '/auth/login') && answered('GET', '/auth/me') ? true : null;
      },
      { timeoutMs: 20000, what: 'the automatic sign-in and its check' },
    );
    await serviceSentinel(wd, DEFAULT_URL);
    const state = await wd.execute(
      `return [document.querySelector('[data-testid="native-shell"]').__firstTree === true,
      document.querySelector(arguments[0]).value, localStorage.getItem('varnu.compose.prefill')];`,
      [input],
    );
    // A miss names the page's requests since the start: a second sign-in or tree shows there.
    const requests = (await serviceLog(DEFAULT_URL, { since })).map((e) => `${e.method} ${e.path} ${e.status}`);
    assert.deepEqual(state, [true, 'Stored before the start and typed at once', null], requests.join('\n'));
  },
);

test('Ctrl+K, L, N and 1 from Team, Discover and Me focus their target every time', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  const from = [
    ['#/team', '[data-testid="native-team-tab-root"]'],
    ['#/discover', '[data-testid="native-discover-tab-root"]'],
    ['#/me', '[data-testid="native-me-tab-root"]'],
  ];
  const targets = [
    ['ctrl+k', 'native-chat-search'],
    ['ctrl+l', 'native-chat-input'],
    ['ctrl+n', 'native-chat-input'],
    ['ctrl+1', 'native-chat-input'],
  ];
  const misses = [];
  for (const [hash, ready] of from) {
    for (const [key, target] of targets) {
      let hits = 0;
      for (let i = 0; i < TRIES; i++) {
        await showPage(wd, hash, ready);
        await wd.execute('document.activeElement?.blur(); return null;');
        await keys(key);
        const got = await waitFor(async () => ((await focused()) === target ? true : null), {
          timeoutMs: 10000,
          intervalMs: 50,
          what: `${key} from ${hash} to focus ${target}`,
        }).catch(() => false);
        if (got) hits++;
      }
      if (hits < TRIES) misses.push(`${key} from ${hash}: ${hits} of ${TRIES}`);
    }
  }
  assert.deepEqual(misses, []);
});

test('Tab stays inside an open drawer', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await showPage(wd, '#/me', '[data-testid="native-me-open-settings"]');
  await wd.execute('document.querySelector(\'[data-testid="native-me-open-settings"]\').click(); return null;');
  await shownElement(wd, '[data-testid="native-settings-drawer-shell"]');
  const controls = await wd.execute(
    'return document.querySelector(\'[data-testid="native-settings-drawer-shell"]\').querySelectorAll("button, select, input").length;',
  );
  const outside = [];
  for (const shift of [false, true]) {
    for (let i = 0; i < controls + 3; i++) {
      await keys(shift ? 'shift+Tab' : 'Tab');
      const inside = await wd.execute(
        'return document.querySelector(\'[data-testid="native-settings-drawer-shell"]\').contains(document.activeElement);',
      );
      if (!inside) outside.push(`${shift ? 'Shift+Tab' : 'Tab'} ${i + 1}: ${await focused()}`);
    }
  }
  assert.deepEqual(outside, []);
});

// Opens a dialog with Enter on the opener (focused first), checks it took the focus, cancels it with Escape and
// checks the focus came back.
async function dialogRound(opener, dialog, what) {
  await wd.execute('document.querySelector(arguments[0]).focus(); return null;', [opener]);
  await keys('Return');
  await shownElement(wd, dialog);
  await waitFor(
    () =>
      wd
        .execute('return document.querySelector(arguments[0]).contains(document.activeElement);', [dialog])
        .then((ok) => ok || null),
    { timeoutMs: 5000, what: `${what} to take the focus` },
  );
  await keys('Escape');
  await waitFor(() => wd.execute('return !document.querySelector(arguments[0]);', [dialog]).then((ok) => ok || null), {
    timeoutMs: 5000,
    what: `${what} to close on Escape`,
  });
  assert.equal(
    await wd.execute('return document.activeElement === document.querySelector(arguments[0]);', [opener]),
    true,
  );
}

test(
  'the sign-out dialog and the archive and leave confirmations take the focus and give it back',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await showPage(wd, '#/me', '[data-testid="native-me-sign-out"]');
    const since = await lastSeq(DEFAULT_URL);
    await dialogRound(
      '[data-testid="native-me-sign-out"]',
      '[data-testid="native-me-sign-out-dialog"]',
      'the sign-out dialog',
    );
    await showPage(wd, '#/chats', '[data-testid="native-chat-message"]');
    await showPage(wd, '#/sessions/ses-group/info', '[data-testid="group-info-archive"]');
    for (const row of ['group-info-archive', 'group-info-leave']) {
      await dialogRound(
        `[data-testid="${row}"]`,
        '[role="dialog"]:has([data-testid="group-info-action-confirm"])',
        `the ${row} confirmation`,
      );
    }
    // Cancelled: nothing was sent.
    await serviceSentinel(wd, DEFAULT_URL);
    const changes = (await serviceLog(DEFAULT_URL, { since })).filter(
      (e) => !['GET', 'OPTIONS'].includes(e.method) && e.path !== '/sentinel',
    );
    assert.deepEqual(
      changes.map((e) => `${e.method} ${e.path}`),
      [],
    );
    assert.ok(await wd.execute('return !!localStorage.getItem("varnu_auth_token");'), 'still signed in');
  },
);

test(
  'a control focused in the workflow drawer is never left beneath its sticky footer',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await showPage(wd, '#/chats', '[data-testid="native-chat-message"]');
    await showPage(wd, '#/sessions/ses-group/info', '[data-testid="group-info-workflow"]');
    await wd.execute('document.querySelector(\'[data-testid="group-info-workflow"]\').click(); return null;');
    await shownElement(wd, '[data-testid="native-workflow-node"]');
    const shell = '[data-testid="native-workflow-drawer-shell"]';
    const count = await wd.execute(
      'return document.querySelector(arguments[0]).querySelectorAll("button:not([disabled]), select, input, textarea").length;',
      [shell],
    );
    const hidden = [];
    for (let i = 0; i < count; i++) {
      await keys('Tab');
      // The drawer follows the focus in the next frame; its answer is where a click at the centre lands.
      const seen = await waitFor(
        () =>
          wd.execute(
            `const el = document.activeElement;
          if (!document.querySelector(arguments[0]).contains(el)) return 'outside';
          const r = el.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return hit && (hit === el || el.contains(hit)) ? 'shown' : null;`,
            [shell],
          ),
        { timeoutMs: 3000, intervalMs: 50, what: 'the focused control to show' },
      ).catch(() => null);
      if (seen !== 'shown') hidden.push(`Tab ${i + 1}: ${await focused()} ${seen ?? 'beneath something'}`);
    }
    assert.deepEqual(hidden, []);
  },
);
