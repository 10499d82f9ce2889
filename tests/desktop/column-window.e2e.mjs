// Nothing leaves its column in the real window (automation build through WebKitWebDriver, under Xvfb, against
// dev-service at the page's default address), at the window's minimum 320x560, at 420x720 and at 1100x720: no
// part of a message (a 400-letter word, a long address, a user's message with its task card) lies outside the
// thread; the message menu opened near each corner of the window lies inside it and scrolls when it is taller;
// with the browser-QA panel open the chat header, the thread, the panel, the attach bar and the input row are
// all drawn and do not overlap, and each control of the panel can be reached.
import test, { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { DEFAULT_URL, startPageWindow, stopPageWindow } from './lib/pagewindow.mjs';
import { skipUnlessBuilt } from './lib/shell.mjs';
import { waitFor } from './lib/util.mjs';
import { messagesOutsideThread, overlap, placeWindow, rectsOf } from './lib/windowlayout.mjs';

const skipBuild = skipUnlessBuilt('varnu-desktop-automation');
const SIZES = [
  [320, 560],
  [420, 720],
  [1100, 720],
];
const LONG_WORD = 'x'.repeat(400);
const LONG_URL = `https://example.com/${'path-segment/'.repeat(40)}end`;

let skip = skipBuild;
let up;
let wd;

const escape = () =>
  wd.execute('document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;');

before(async () => {
  if (skip) return;
  up = await startPageWindow();
  if (up.skip) {
    skip = up.skip;
    return;
  }
  wd = up.wd;
  const res = await fetch(`${DEFAULT_URL}/__dev/events`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      sessionId: 'ses-group',
      events: [
        { eventType: 'USER_MESSAGE', actorKind: 'HUMAN', actorLabel: 'QA Operator', body: LONG_WORD },
        { eventType: 'AI_MESSAGE', actorKind: 'AI_AGENT', actorLabel: 'Mira', body: `The sheet is at ${LONG_URL}` },
      ],
    }),
  });
  assert.equal(res.status, 200);
  await wd.execute('location.hash = "#/chats"; return null;');
  await waitFor(
    () =>
      wd
        .execute(
          'return [...document.querySelectorAll(\'[data-testid="native-chat-message"]\')].some((m) => m.textContent.includes(arguments[0]));',
          [LONG_URL],
        )
        .then((ok) => ok || null),
    { timeoutMs: 30000, what: 'the long messages in the thread' },
  );
});

after(() => stopPageWindow(up ?? {}));

test.beforeEach(async () => {
  if (!skip) await escape();
});

test('no part of a message lies outside the thread', { skip: skipBuild }, async (t) => {
  if (skip) return t.skip(skip);
  for (const [width, height] of SIZES) {
    await placeWindow(up.session, wd, width, height);
    let outside = [];
    await waitFor(
      async () => {
        outside = await messagesOutsideThread(wd);
        return outside.length === 0 || null;
      },
      { timeoutMs: 8000, intervalMs: 250, what: 'the messages to settle' },
    ).catch(() => undefined);
    assert.deepEqual(outside, [], `parts of messages outside the thread at ${width}x${height}`);
    // The premise: the user's long word and the task card are there and drawn.
    const drawn = await wd.execute(
      `const msgs = [...document.querySelectorAll('[data-testid="native-chat-message"][data-message-role="user"]')];
      return [msgs.some((m) => m.textContent.includes(arguments[0])), msgs.some((m) => m.querySelector('[data-testid="native-inline-card"]'))];`,
      [LONG_WORD],
    );
    assert.deepEqual(drawn, [true, true]);
  }
});

test(
  'the message menu opened near each corner lies inside the window and scrolls when taller',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    for (const [width, height] of SIZES) {
      await placeWindow(up.session, wd, width, height);
      for (const [cx, cy] of [
        [5, 5],
        [width - 5, 5],
        [5, height - 5],
        [width - 5, height - 5],
      ]) {
        // The source card's menu is the tallest the page has.
        const box = await wd
          .execute(
            `const msg = [...document.querySelectorAll('[data-testid="native-chat-message"]')].find((m) => m.textContent.includes('Three competitors list the bundle'));
        msg.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: arguments[0], clientY: arguments[1] }));
        return null;`,
            [cx, cy],
          )
          .then(() =>
            waitFor(
              () =>
                wd.execute(
                  `const menu = document.querySelector('[data-testid="message-context-menu"]');
              if (!menu || getComputedStyle(menu).visibility === 'hidden') return null;
              const r = menu.getBoundingClientRect();
              const rows = menu.querySelectorAll('[role="menuitem"]');
              const last = rows[rows.length - 1];
              last.scrollIntoView({ block: 'nearest' });
              const lr = last.getBoundingClientRect();
              const hit = document.elementFromPoint(lr.left + lr.width / 2, lr.top + lr.height / 2);
              return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, scrolls: menu.scrollHeight > menu.clientHeight,
                overflowY: getComputedStyle(menu).overflowY, lastReached: !!hit && last.contains(hit) };`,
                ),
              { timeoutMs: 5000, what: 'the placed menu' },
            ),
          );
        const where = `the menu opened at ${cx},${cy} of ${width}x${height}: ${JSON.stringify(box)}`;
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, where);
        if (box.scrolls) assert.equal(box.overflowY, 'auto', where);
        assert.ok(box.lastReached, `its last row can be scrolled to and clicked: ${where}`);
        await escape();
      }
    }
  },
);

test(
  'with the browser-QA panel open nothing overlaps and each of its controls can be reached',
  { skip: skipBuild },
  async (t) => {
    if (skip) return t.skip(skip);
    for (const [width, height] of SIZES) {
      await placeWindow(up.session, wd, width, height);
      await wd.execute(
        `const panel = document.querySelector('[data-testid="composer-browser-panel"]');
      if (!panel) document.querySelector('[data-testid="native-browser-button"]').click();
      return null;`,
      );
      await waitFor(
        () =>
          wd
            .execute('return !!document.querySelector(\'[data-testid="composer-browser-panel"]\');')
            .then((ok) => ok || null),
        {
          what: 'the browser-QA panel',
        },
      );
      const rects = await rectsOf(wd, {
        header: '[data-testid="native-chat-header"]',
        thread: '[data-testid="native-chat-body"]',
        attach: '[data-testid="native-drop-zone"]',
        panel: '[data-testid="composer-browser-panel"]',
        input: '[data-testid="native-composer"]',
      });
      for (const [name, rect] of Object.entries(rects)) {
        assert.ok(
          rect && rect.bottom - rect.top > 0,
          `${name} is drawn at ${width}x${height}: ${JSON.stringify(rect)}`,
        );
      }
      // The input row lies within the column's shown box: where the column has to scroll, opening the panel
      // scrolled it into view (at 320x560 it was cut off under the column's lower edge).
      const column = await wd.execute(
        `const r = document.querySelector('[data-testid="native-chat-column"]').getBoundingClientRect();
        return { top: r.top, bottom: r.bottom };`,
      );
      assert.ok(
        rects.input.top >= column.top && rects.input.bottom <= column.bottom,
        `the input row is shown whole at ${width}x${height}: ${JSON.stringify({ input: rects.input, column })}`,
      );
      const names = Object.keys(rects);
      for (let i = 0; i < names.length; i++) {
        for (let j = i + 1; j < names.length; j++) {
          assert.ok(
            !overlap(rects[names[i]], rects[names[j]]),
            `${names[i]} and ${names[j]} overlap at ${width}x${height}: ${JSON.stringify(rects)}`,
          );
        }
      }
      const unreached = await wd.execute(
        `const out = [];
      for (const el of document.querySelectorAll('[data-testid="composer-browser-panel"] :is(button, input, textarea)')) {
        el.scrollIntoView({ block: 'nearest' });
        const r = el.getBoundingClientRect();
        const x = r.left + r.width / 2;
        const y = r.top + r.height / 2;
        const hit = document.elementFromPoint(x, y);
        if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight || !hit || !el.contains(hit)) {
          out.push(el.getAttribute('data-testid') + ' at ' + Math.round(x) + ',' + Math.round(y) + ' reaches ' +
            (hit ? hit.getAttribute('data-testid') || hit.tagName.toLowerCase() + '.' + hit.className : 'nothing'));
        }
      }
      return out;`,
      );
      assert.deepEqual(unreached, [], `controls of the panel out of reach at ${width}x${height}`);
    }
  },
);
