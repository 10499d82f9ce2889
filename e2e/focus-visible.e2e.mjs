// The focused control is always in sight: in a narrow window the bottom tab bar is fixed over the page, and a
// control that Tab reaches beneath it must be scrolled clear of it. After each Tab, a click at the focused
// control's centre lands on that control.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, openSeededChat, startStack, waitFor } from './lib/index.mjs';

const TABS = 45;

const pages = [
  ['#/team', '[data-testid="native-team-summary"]'],
  ['#/me', '[data-testid="native-me-profile-summary"]'],
  ['#/discover', '[data-testid="discover-open-memory"]'],
  ['#/sessions/ses-group/info', '[data-testid="group-info-archive"]'],
];

// What the focused control is, and whether the point at its centre is it: 'shown', 'none' (nothing focused, or
// the focus left the page), or what covers it. A control the engine and the shell are still scrolling to gets a
// few frames.
function focusSeen() {
  const el = document.activeElement;
  if (!el || el === document.body || el === document.documentElement) return { state: 'none' };
  const r = el.getBoundingClientRect();
  const name =
    el.getAttribute('data-testid') ||
    el.getAttribute('aria-label') ||
    el.textContent?.trim().slice(0, 30) ||
    el.tagName;
  if (r.width === 0 && r.height === 0) return { state: 'zero-size', name };
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  if (hit && (hit === el || el.contains(hit))) return { state: 'shown', name };
  const cover = hit
    ? hit.closest('nav,header,aside,footer,[role]')?.getAttribute('aria-label') || hit.tagName
    : 'outside';
  return { state: 'hidden', name, cover };
}

for (const viewport of [
  { width: 420, height: 720 },
  { width: 320, height: 560 },
]) {
  test(`at ${viewport.width}x${viewport.height} every control Tab reaches on Team, Me, Discover and group info is in sight`, async () => {
    const stack = await startStack({ viewport });
    try {
      await stack.context.addInitScript(`window.__focusSeen = ${focusSeen.toString()};`);
      const page = await openSeededChat(stack);
      const misses = [];
      let checked = 0;
      for (const [hash, ready] of pages) {
        await page.evaluate((h) => {
          window.location.hash = h;
        }, hash);
        await page
          .locator(ready)
          .first()
          .waitFor({ timeout: deadline(20_000) });
        // From the top of the page, with nothing focused.
        await page.evaluate(() => {
          document.activeElement?.blur?.();
          document.getElementById('native-main')?.scrollTo({ top: 0 });
        });
        for (let i = 1; i <= TABS; i++) {
          await page.keyboard.press('Tab');
          await page
            .waitForFunction(
              () => {
                const seen = window.__focusSeen();
                return seen.state === 'shown' || seen.state === 'none';
              },
              null,
              { timeout: deadline(1_500), polling: 'raf' },
            )
            .catch(() => undefined);
          // Shown, or not by the deadline: the state it is left in.
          const result = await page.evaluate(() => window.__focusSeen());
          if (result.state === 'none') continue;
          checked++;
          if (result.state !== 'shown')
            misses.push(`${hash} Tab ${i}: "${result.name}" ${result.state} ${result.cover ?? ''}`);
        }
      }
      assert.ok(checked > pages.length * 20, `Tab reached ${checked} controls`);
      assert.deepEqual(misses, []);
    } finally {
      await stack.stop();
    }
  });
}

// The group chat with as many tasks as the strip draws chips for (the seed's and more in flight), so the
// chips overflow the strip at every size below and it scrolls.
const busyChat = (fixtures) => {
  const template = fixtures.tasks.find((task) => task.id === 'task-checklist');
  const more = ['Write the launch-week press release', 'Brief the support desk on launch', 'Tag the launch SKUs'];
  return {
    ...fixtures,
    tasks: [
      ...fixtures.tasks,
      ...more.map((title, i) => ({ ...template, id: `task-more-${i}`, title, inputText: title })),
    ],
  };
};

// Whether a click at the centre of the first element `css` selects lands on it.
const takesClickAtCentre = (page, css) =>
  page.evaluate((selector) => {
    const el = document.querySelector(selector);
    if (!el) return `no ${selector}`;
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit !== null && (hit === el || el.contains(hit));
  }, css);

for (const viewport of [
  { width: 1100, height: 720 },
  { width: 420, height: 720 },
  { width: 320, height: 560 },
]) {
  const size = `${viewport.width}x${viewport.height}`;
  test(`at ${size} the in-flight label stays put while the chips scroll, and the browser-QA panel opens with its launch in sight`, async () => {
    const stack = await startStack({ viewport, seed: busyChat });
    try {
      const page = await openSeededChat(stack);
      const label = page.getByRole('region', { name: 'In-flight tasks' }).getByText('In flight', { exact: true });
      await label.waitFor();
      await waitFor(async () => (await page.getByTestId('native-task-chip').count()) === 8, {
        what: 'a chip for each of the eight tasks',
      });
      const before = await label.boundingBox();
      // The chips scrolled as far as they go (they did scroll): the label has not moved and is drawn whole.
      const scrolledTo = await page.evaluate(() => {
        const strip = document.querySelector('[data-testid="native-task-chip"]').closest('[data-scroll-strip]');
        strip.scrollLeft = strip.scrollWidth;
        return strip.scrollLeft;
      });
      assert.ok(scrolledTo > 0, `the chips scrolled (scrollLeft ${scrolledTo})`);
      assert.deepEqual(await label.boundingBox(), before);
      const labelShown = await label.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return hit === el || el.contains(hit);
      });
      assert.equal(labelShown, true, 'the label is drawn whole, not under the rail or a chip');
      // Back at the start, the last chip focused from the keyboard is brought in whole.
      await page.evaluate(() => {
        document.querySelector('[data-testid="native-task-chip"]').closest('[data-scroll-strip]').scrollLeft = 0;
      });
      await page.getByTestId('native-task-chip').last().focus();
      const lastChip = '[data-testid="native-task-chip"]:last-of-type';
      await waitFor(async () => (await takesClickAtCentre(page, lastChip)) === true || null, {
        timeoutMs: 3_000,
        what: 'the focused last chip to take a click at its centre',
      });

      await page.getByTestId('native-browser-button').click();
      await page.getByTestId('composer-browser-panel').waitFor();
      for (const control of ['browser-launch-open-and-assign', 'browser-launch-ai-collect', 'native-chat-input']) {
        assert.equal(await takesClickAtCentre(page, `[data-testid="${control}"]`), true, `${control} in sight`);
      }
    } finally {
      await stack.stop();
    }
  });
}
