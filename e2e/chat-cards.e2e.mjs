// Every inline card of the seeded group chat, and the request each action sends as dev-service logs it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bodyOf, deadline, openSeededChat, startStack, waitForRequests } from './lib/index.mjs';

const cardSelector = '[data-testid="native-inline-card"]';

test('task, approval, output, source, handoff and plan cards with their actions', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    await page.waitForSelector(cardSelector, { timeout: deadline(10_000) });
    const card = (text) => page.locator(cardSelector, { hasText: text });

    // What each card shows.
    assert.match(
      await card('Compare competitor pricing').first().innerText(),
      /TASK[\s\S]*QUEUED[\s\S]*research[\s\S]*task-pri/i,
    );
    assert.equal(await card('Compare competitor pricing').first().getByRole('button', { name: 'Audit' }).count(), 1);
    assert.match(await card('Publishing a 15% discount').innerText(), /HIGH · PENDING/);
    assert.match(await card('Three suppliers will get a reminder.').innerText(), /LOW · PENDING/);
    const output = card('pricing-comparison.xlsx');
    assert.equal(await output.getByTestId('native-output-quality').innerText(), 'QA passed 0.92');
    assert.match(await output.innerText(), /Six competitors, two bundles each\./);
    assert.match(await card('Competitor price sheet').innerText(), /https:\/\/example\.com\/prices/);
    assert.match(await card('The checklist needs the pricing gap').innerText(), /Otto → Mira/);
    assert.match(await card('Freeze prices').innerText(), /PLAN[\s\S]*1\. Freeze prices\n2\. Brief the stores/i);

    // Audit and Artifacts open their views through the store; Escape closes them.
    await card('Compare competitor pricing').first().getByRole('button', { name: 'Audit' }).click();
    await page.getByTestId('native-task-audit-drawer').waitFor({ timeout: deadline(5_000) });
    await page.keyboard.press('Escape');
    await page.getByTestId('native-task-audit-drawer').waitFor({ state: 'detached', timeout: deadline(5_000) });
    await output.getByRole('button', { name: 'Artifacts' }).click();
    await page.getByTestId('native-artifacts-drawer-shell').waitFor({ timeout: deadline(5_000) });
    await page.keyboard.press('Escape');
    await page.getByTestId('native-artifacts-drawer-shell').waitFor({ state: 'detached', timeout: deadline(5_000) });

    // Approve and reject.
    await card('Publishing a 15% discount').getByRole('button', { name: 'Approve' }).click();
    await waitForRequests(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/workspace/action-approvals/appr-discount/approve',
      { what: 'approve' },
    );
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Approved' })
      .first()
      .waitFor({ timeout: deadline(5_000) });
    await card('Three suppliers will get a reminder.').getByRole('button', { name: 'Reject' }).click();
    await waitForRequests(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/workspace/action-approvals/appr-email/reject',
      { what: 'reject' },
    );

    // Source: summarize creates a task in this chat, save a memory item in its project.
    const source = card('Competitor price sheet');
    await source.getByRole('button', { name: 'Summarize' }).click();
    const [summarize] = await waitForRequests(
      stack.service,
      (e) =>
        e.method === 'POST' && e.path === '/workspace/tasks' && bodyOf(e)?.workPackageHint?.kind === 'source-summarize',
      { what: 'summarize' },
    );
    const task = bodyOf(summarize);
    assert.equal(task.sessionId, 'ses-group');
    assert.equal(task.workPackageHint.sourceId, 'src-prices');
    assert.match(task.inputText, /^Summarize this source into a tight brief/);
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Source task queued' })
      .first()
      .waitFor({ timeout: deadline(5_000) });

    await source.getByRole('button', { name: 'Save' }).click();
    const [save] = await waitForRequests(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/workspace/projects/proj-ops/memory-items',
      { what: 'save' },
    );
    const memory = bodyOf(save);
    assert.equal(memory.content, 'Competitor price sheet\nhttps://example.com/prices');
    assert.equal(memory.sourceSessionId, 'ses-group');
    assert.deepEqual(memory.tags, ['varnu', 'source-card', 'native-client']);
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Saved to memory' })
      .first()
      .waitFor({ timeout: deadline(5_000) });

    // Output: Open hands the download address to the browser's opener.
    const opened = stack.context.waitForEvent('page', { timeout: deadline(5_000) });
    await output.getByRole('button', { name: 'Open' }).click();
    await opened;
    // The new tab fetches the download (an attachment, so the tab never shows it as a page).
    await waitForRequests(
      stack.service,
      (e) => e.method === 'GET' && e.path === '/workspace/artifacts/art-pricing/download',
      { what: 'download' },
    );
  } finally {
    await stack.stop();
  }
});
