// The drawers are modal for the keyboard, against dev-service: opening one moves the focus into its panel, Tab
// and Shift+Tab stay inside it, Escape closes it, and the focus goes back to the control that opened it. The
// registry's drawers and the task audit (opened from the message menu) alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, openSeededChat, startStack } from './lib/index.mjs';

const tabs = 25;

/** Where the focus is: inside the overlay, or a short description of the element outside it. */
function focusIn(selector) {
  const overlay = document.querySelector(selector);
  const active = document.activeElement;
  if (overlay && active && overlay.contains(active)) return 'inside';
  if (!active || active === document.body) return 'body';
  return `${active.tagName.toLowerCase()} ${active.getAttribute('data-testid') ?? ''} "${(active.textContent ?? '').trim().slice(0, 40)}"`;
}

const overlays = [
  {
    overlay: 'the settings drawer',
    selector: '[data-testid="native-settings-drawer-shell"]',
    async open(stack) {
      const page = await stack.open('#/me');
      const opener = page.getByTestId('native-me-open-settings');
      await opener.waitFor({ timeout: deadline(20_000) });
      await opener.focus();
      await page.keyboard.press('Enter');
      return { page, opener };
    },
  },
  {
    overlay: 'the task audit drawer',
    selector: '[data-testid="native-task-audit-drawer"]',
    async open(stack) {
      const page = await openSeededChat(stack);
      // The menu's opener: a control inside the message, focused, that asks for the menu from the keyboard.
      const message = page.getByTestId('native-chat-message').filter({ hasText: 'Our bundle is 8% below' }).first();
      const opener = message.getByRole('button').first();
      await opener.focus();
      await opener.evaluate((element) => {
        const box = element.getBoundingClientRect();
        element.dispatchEvent(
          new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left, clientY: box.top }),
        );
      });
      await page.getByTestId('message-context-replay').click();
      return { page, opener };
    },
  },
];

for (const { overlay, selector, open } of overlays) {
  test(`${overlay}: the focus moves in, ${tabs} Tabs stay inside, Escape closes it and the focus goes back`, async () => {
    const stack = await startStack({ viewport: { width: 1280, height: 800 } });
    try {
      const { page, opener } = await open(stack);
      await page.locator(selector).waitFor({ timeout: deadline(10_000) });
      await page.waitForFunction((s) => document.querySelector(s)?.contains(document.activeElement), selector, {
        timeout: deadline(5_000),
      });

      const outside = [];
      for (const key of ['Tab', 'Shift+Tab']) {
        for (let i = 1; i <= tabs; i++) {
          await page.keyboard.press(key);
          const where = await page.evaluate(focusIn, selector);
          if (where !== 'inside') outside.push(`${key} ${i}: ${where}`);
        }
      }
      assert.deepEqual(outside, []);

      await page.keyboard.press('Escape');
      await page.locator(selector).waitFor({ state: 'detached', timeout: deadline(5_000) });
      assert.equal(
        await opener.evaluate((element) => document.activeElement === element),
        true,
        `the focus is back on the opener, not on ${await page.evaluate(focusIn, selector)}`,
      );
    } finally {
      await stack.stop();
    }
  });
}
