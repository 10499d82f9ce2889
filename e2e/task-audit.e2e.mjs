// The task audit drawer against dev-service: the seeded audit, its 5 s polling and Escape, retry
// (onto the same and onto another task), a failed load, the browser receipt and the web address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addFailedTask,
  devPost,
  failedTask,
  openTaskAudit,
  clearServiceFaults,
  deadline,
  openSeededChat,
  quietFor,
  serviceFault,
  serviceLog,
  startStack,
  waitForRequests,
} from './lib/index.mjs';
import { testEachLook } from './lib/shots.mjs';

async function auditReads(stack, taskId) {
  return (await serviceLog(stack.service)).filter((e) => e.method === 'GET' && e.path === `/workspace/tasks/${taskId}`)
    .length;
}

test('the seeded audit shows summary, trace and handoffs; it polls every 5 s until Escape', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const drawer = await openTaskAudit(page, 'Compare competitor pricing');
    await page
      .locator('#native-task-audit-title', { hasText: 'Compare competitor pricing' })
      .waitFor({ timeout: deadline(10_000) });
    assert.equal(await drawer.getAttribute('aria-busy'), 'false');
    assert.match(await page.getByTestId('task-replay-sync-summary').innerText(), /Synced/);
    assert.match(
      await page.getByTestId('task-replay-output-summary').innerText(),
      /Output:\s*Our bundle is 8% below the median competitor price\./,
    );
    assert.equal(await page.getByTestId('native-task-trace').count(), 4);
    const first = await page.getByTestId('native-task-trace').first().innerText();
    assert.match(first, /^1\b/);
    assert.match(
      await page.getByTestId('native-task-handoff').innerText(),
      /Pricing to checklist[\s\S]*Use the pricing gap/,
    );
    assert.equal(await page.getByTestId('task-replay-browser-detail').count(), 0);
    assert.equal(await drawer.locator('a').count(), 0);

    const before = await auditReads(stack, 'task-pricing');
    const reads = (e) => e.method === 'GET' && e.path === '/workspace/tasks/task-pricing';
    const during = (
      await waitForRequests(stack.service, reads, { count: before + 1, timeoutMs: 5_600, what: 'the next poll' })
    ).length;
    assert.ok(during > before, `polled (${before} -> ${during})`);
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });
    const closed = await auditReads(stack, 'task-pricing');
    await quietFor(5_600, "a poll after Escape would come from the drawer's 5 s timer, ordered after nothing we see");
    assert.equal(await auditReads(stack, 'task-pricing'), closed);
  } finally {
    await stack.stop();
  }
});

test('retry queues the task again, follows an answer naming another task, and reports a refusal', async () => {
  const stack = await startStack();
  try {
    await addFailedTask(stack.service);
    const page = await openSeededChat(stack);
    await openTaskAudit(page, failedTask.title);
    await page.getByTestId('task-replay-retry').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Task queued again' }).waitFor();
    const retries = (await serviceLog(stack.service)).filter(
      (e) => e.method === 'POST' && e.path === '/workspace/tasks/task-import/retry',
    );
    assert.equal(retries.length, 1);
    assert.deepEqual(retries[0].body, {});
    await page
      .locator('[data-testid="native-task-audit-drawer"] >> text=QUEUED')
      .first()
      .waitFor({ timeout: deadline(10_000) });

    // A second retry is refused by the service (a queued task cannot be retried): the drawer stays.
    await page.getByTestId('task-replay-retry').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Could not retry this task' }).waitFor();
    await page.locator('#native-task-audit-title', { hasText: 'Import last quarter sales' }).waitFor();

    // An answer naming another task moves the drawer to it.
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/tasks/task-import/retry',
      status: 200,
      body: { success: true, data: { id: 'task-pricing', title: 'Compare competitor pricing', status: 'QUEUED' } },
      times: 1,
    });
    await page.getByTestId('task-replay-retry').click();
    await page
      .locator('#native-task-audit-title', { hasText: 'Compare competitor pricing' })
      .waitFor({ timeout: deadline(10_000) });
    assert.equal(await page.getByTestId('native-task-trace').count(), 4);
  } finally {
    await stack.stop();
  }
});

test('a failed load shows the notice and its retry; the browser receipt and the web audit address', async () => {
  const stack = await startStack({ storage: { 'varnu.webUrl': 'https://web.example.test/' } });
  try {
    await stack.context.addInitScript(() => {
      window.__opened = [];
      window.open = (url) => {
        window.__opened.push(String(url));
        return null;
      };
    });
    await devPost(stack.service, '/__dev/tasks/task-checklist/traces', {
      traces: [
        {
          traceType: 'TOOL_RESULT',
          status: 'FAILED',
          title: 'Browser QA failure receipt',
          toolName: 'varnu-browser-service',
          outputSummary: 'Coupon field missing',
          metadata: {
            browserService: true,
            targetUrl: 'https://shop.example.test/checkout',
            failureReason: 'Coupon field missing',
            sources: ['https://shop.example.test/a'],
            sourceUrls: ['https://shop.example.test/a', 'https://shop.example.test/b'],
            screenshotUrls: ['https://shop.example.test/s.png'],
          },
        },
      ],
    });
    await serviceFault(stack.service, {
      method: 'GET',
      path: '/workspace/tasks/task-checklist',
      status: 500,
      body: { error: 'DOWN' },
    });
    const page = await openSeededChat(stack);
    const drawer = await openTaskAudit(page, 'Draft the launch checklist', { loaded: false });
    await page.getByText('Audit request failed.').waitFor({ timeout: deadline(10_000) });
    await clearServiceFaults(stack.service);
    await drawer.getByRole('button', { name: 'Retry', exact: true }).click();
    await page
      .locator('#native-task-audit-title', { hasText: 'Draft the launch checklist' })
      .waitFor({ timeout: deadline(10_000) });
    assert.equal(await page.getByText('Audit request failed.').count(), 0);

    const browser = page.getByTestId('task-replay-browser-detail');
    assert.match(await browser.innerText(), /https:\/\/shop\.example\.test\/checkout/);
    assert.equal(await page.getByTestId('task-replay-browser-readiness').innerText(), 'Coupon field missing');
    assert.equal(
      await page.getByTestId('task-replay-browser-receipt').innerText(),
      'Sources\nhttps://shop.example.test/a\nhttps://shop.example.test/b\nScreenshots\nhttps://shop.example.test/s.png',
    );
    assert.match(await page.getByTestId('task-replay-sync-summary').innerText(), /3\s*Sources/);

    const address = 'https://web.example.test/workspace?audit=task-checklist';
    await page.getByText(address).waitFor();
    await page.getByTestId('task-replay-browser-open').click();
    await page.getByTestId('native-task-audit-open-web').click();
    assert.deepEqual(await page.evaluate(() => window.__opened), ['https://shop.example.test/checkout', address]);

    // Continue QA hands its text to the composer and closes the drawer.
    await page.getByTestId('task-replay-browser-continue').click();
    await drawer.waitFor({ state: 'detached' });
    assert.equal(
      await page.getByTestId('native-chat-input').inputValue(),
      '/browser_qa Continue the browser QA task. Verify access, key actions, screenshots, sources, and result.\nPage: https://shop.example.test/checkout\nPrevious failure: Coupon field missing',
    );
  } finally {
    await stack.stop();
  }
});

testEachLook(async (stack, shot) => {
  const page = await openSeededChat(stack);
  await page
    .locator('[data-testid="native-inline-card"]', { hasText: 'Compare competitor pricing' })
    .first()
    .getByRole('button', { name: /^(Audit|审计)$/ })
    .click();
  const drawer = page.getByTestId('native-task-audit-drawer');
  await drawer
    .getByTestId('native-task-trace')
    .first()
    .waitFor({ timeout: deadline(10_000) });
  await shot(page, 'task-audit');
  await drawer.getByTestId('task-replay-retry').focus();
  await shot(page, 'task-audit-retry-focused');
});
