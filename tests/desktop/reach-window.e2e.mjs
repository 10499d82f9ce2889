// Every control takes its click in the real window (automation build through WebKitWebDriver, under Xvfb with a
// private D-Bus session, against dev-service at the page's default address): on every page and in every drawer,
// at 1100x720 and 420x720, a click at the centre of each shown button, chip, link and field reaches it (nothing
// lies over it, not even WebKitGTK's overlay scroll bar of a strip that scrolls sideways); real pointer clicks
// (xdotool) at a task chip and a suggestion chip do what they say, and one at the Send button under a toast
// sends again.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT_URL,
  lastSeq,
  serviceLog,
  showPage,
  shownElement,
  startPageWindow,
  stopPageWindow,
} from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { waitFor } from './lib/util.mjs';
import { overlap, placeWindow, realClick, rectsOf, unreachableControls } from './lib/windowlayout.mjs';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');
const SIZES = [
  [1100, 720],
  [420, 720],
];

let skip = skipBuild;
let up;
let wd;

before(async () => {
  if (skip) return;
  up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  wd = up.wd;
  await waitFor(
    () => wd.execute('return !!document.querySelector(\'[data-testid="native-shell"]\');').then((ok) => ok || null),
    {
      timeoutMs: 30000,
      what: 'the signed-in shell',
    },
  );
});

after(() => stopPageWindow(up ?? {}));

// The page's own click on the first shown element `css` selects (a control's action, not what is tested here).
async function press(css) {
  await shownElement(wd, css);
  // Found and clicked in one script: data still arriving can redraw the control between a find and a click.
  await waitFor(
    () =>
      wd.execute(
        `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.getClientRects().length > 0);
        if (!el) return false;
        el.click();
        return true;`,
        [css],
      ),
    { what: `a shown ${css} to click` },
  );
}

const escape = () =>
  wd.execute('document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;');

// Each test starts with nothing open, whatever the one before left.
test.beforeEach(async () => {
  if (!skip) await escape();
});

// No unreachable control once the view has settled (data still arriving moves things; a fault that stays is one).
async function assertReachable(where) {
  let faults = [];
  try {
    await waitFor(
      async () => {
        faults = await unreachableControls(wd);
        return faults.length === 0 ? true : null;
      },
      { timeoutMs: 8000, intervalMs: 250, what: `every control of ${where} to take its click` },
    );
  } catch {
    assert.deepEqual(faults, [], `controls of ${where} that a click at their centre does not reach`);
  }
}

const popover = '[role="dialog"][aria-label="Task details"]';
const popoverShown = () => wd.execute('return !!document.querySelector(arguments[0]);', [popover]);

async function openTaskPopover() {
  if (!(await popoverShown())) await press('[data-testid="native-task-chip"]');
  await shownElement(wd, popover);
}

async function closeTaskPopover() {
  if (await popoverShown()) await press('[aria-label="Close task details"]');
  await waitFor(async () => !(await popoverShown()) || null, { timeoutMs: 5000, what: 'the task popover to close' });
}

async function memberPath() {
  // The chat list makes a chat current, whose project's team the group info shows.
  await showPage(wd, '#/chats', '[data-testid="native-chat-message"]');
  await showPage(wd, '#/sessions/ses-group/info', '[data-testid="group-info-member"]');
  return wd.execute(
    'return document.querySelector(\'[data-testid="group-info-member"]\').getAttribute("data-member-id");',
  );
}

test('on every page a click at the centre of each control reaches it', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  const member = await memberPath();
  const pages = [
    ['#/chats', '[data-testid="native-chat-message"]'],
    ['#/team', '[data-testid="native-team-tab-root"]'],
    [`#/team/${member}`, '[data-testid="member-profile-name"]'],
    ['#/discover', '[data-testid="native-discover-tab-root"]'],
    ['#/discover/boss-brief', '[data-testid="native-brief-section"]'],
    ['#/discover/team-growth', '[data-testid="native-growth-member"]'],
    ['#/me', '[data-testid="native-me-open-settings"]'],
    ['#/approvals', '[data-testid="native-approvals-page"]'],
    ['#/sessions/ses-group/info', '[data-testid="group-info-title"]'],
  ];
  for (const [width, height] of SIZES) {
    await placeWindow(up.session, wd, width, height);
    for (const [hash, ready] of pages) {
      await showPage(wd, hash, ready);
      await assertReachable(`${hash} at ${width}x${height}`);
    }
    // The task popover over the page, and the chat list of a narrow window.
    await showPage(wd, '#/chats', '[data-testid="native-task-chip"]');
    await openTaskPopover();
    await assertReachable(`the task popover at ${width}x${height}`);
    await closeTaskPopover();
    if (width < 768) {
      await press('[data-testid="native-chat-header"] button[aria-label]');
      await shownElement(wd, '[data-testid="native-chat-search"]');
      await assertReachable(`the chat list at ${width}x${height}`);
      await press('[data-testid="native-chat-row"]');
    }
  }
});

test('in every drawer a click at the centre of each control reaches it', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  const fromMe = ['company', 'members', 'connectors', 'schedules', 'templates', 'neural', 'notifications', 'settings'];
  const fromGroupInfo = [
    ['memory', 'group-info-memory'],
    ['artifacts', 'group-info-artifacts'],
    ['workflow', 'group-info-workflow'],
  ];
  for (const [width, height] of SIZES) {
    await placeWindow(up.session, wd, width, height);
    for (const key of fromMe) {
      await showPage(wd, '#/me', `[data-testid="native-me-open-${key}"]`);
      await press(`[data-testid="native-me-open-${key}"]`);
      await shownElement(wd, `[data-testid="native-${key}-drawer-shell"]`);
      await assertReachable(`the ${key} drawer at ${width}x${height}`);
      await escape();
    }
    for (const [key, row] of fromGroupInfo) {
      await showPage(wd, '#/sessions/ses-group/info', `[data-testid="${row}"]`);
      await press(`[data-testid="${row}"]`);
      await shownElement(wd, `[data-testid="native-${key}-drawer-shell"]`);
      await assertReachable(`the ${key} drawer at ${width}x${height}`);
      await escape();
    }
    await showPage(wd, '#/chats', '[data-testid="native-task-chip"]');
    await openTaskPopover();
    await press('[data-testid="native-task-audit-open"]');
    await shownElement(wd, '[data-testid="native-task-audit-drawer"]');
    await assertReachable(`the task audit at ${width}x${height}`);
    await escape();
  }
});

// The centre of the first shown element `css` selects, in page coordinates.
async function centreOf(css) {
  await shownElement(wd, css);
  return wd.execute(
    `const r = [...document.querySelectorAll(arguments[0])].find((el) => el.getClientRects().length > 0).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];`,
    [css],
  );
}

test(
  'real clicks at the centre of a task chip and of a suggestion chip do what they say',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    await placeWindow(up.session, wd, 1100, 720);
    await showPage(wd, '#/chats', '[data-testid="native-task-chip"]');
    await closeTaskPopover();
    // The second chip: the strip overflows, so its scroll bar's band lies over every chip.
    const chip = '[data-testid="native-task-chip"]:nth-of-type(2)';
    const [x, y] = await centreOf(chip);
    await realClick(up.session, x, y);
    await shownElement(wd, popover);
    assert.equal(
      await wd.execute('return document.querySelector(arguments[0]).getAttribute("aria-expanded");', [chip]),
      'true',
    );
    await realClick(up.session, x, y);

    await placeWindow(up.session, wd, 420, 720);
    await showPage(wd, '#/chats', '[data-testid="native-suggestion-bar"] button');
    const suggestion = '[data-testid="native-suggestion-bar"] button[aria-label="Use suggestion: Write PRD"]';
    const [sx, sy] = await centreOf(suggestion);
    await realClick(up.session, sx, sy);
    await waitFor(
      async () =>
        (await wd.execute('return document.querySelector(\'[data-testid="native-chat-input"]\').value;')) ===
          'Write a PRD draft for this.' || null,
      { timeoutMs: 10000, what: 'the suggestion in the composer after a real click' },
    );
  },
);

test('a real click at the Send button under a toast sends again', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  await placeWindow(up.session, wd, 1100, 720);
  await showPage(wd, '#/chats', '[data-testid="native-chat-input"]');
  const fault = {
    method: 'POST',
    path: '/workspace/tasks',
    status: 500,
    body: { success: false, error: 'BOOM', message: 'the service failed' },
    times: 1,
  };
  await fetch(`${DEFAULT_URL}/__dev/fault`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(fault),
  });
  const since = await lastSeq(DEFAULT_URL);
  await wd.execute(
    `const input = document.querySelector('[data-testid="native-chat-input"]');
    const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
    set.call(input, 'Send this twice if need be');
    input.dispatchEvent(new Event('input', { bubbles: true }));
    return null;`,
  );
  const send = '[data-testid="native-composer-send"]';
  await press(send);
  await shownElement(wd, '[data-testid="native-toast"][data-tone="error"]');
  const rects = await rectsOf(wd, { toast: '[data-testid="native-toast"][data-tone="error"]', send });
  assert.ok(
    overlap(rects.toast, rects.send),
    `the premise: the toast lies over the Send button (${JSON.stringify(rects)})`,
  );
  const [x, y] = await centreOf(send);
  await realClick(up.session, x, y);
  const posts = await waitFor(
    async () => {
      const entries = (await serviceLog(DEFAULT_URL, { since, method: 'POST', path: '/workspace/tasks' })).filter(
        (e) => e.status !== null,
      );
      return entries.length >= 2 ? entries : null;
    },
    { timeoutMs: 10000, what: 'the second send, from the click under the toast' },
  );
  assert.equal(posts[0].status, 500);
  assert.ok(posts[1].status >= 200 && posts[1].status < 300, `the second send answered ${posts[1].status}`);
});
