// The approvals page against dev-service: waiting and decided approvals, approve and reject with
// the decision requests dev-service logs, a failed decision, and the empty state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, quietFor, requestsFor, serviceFault, startStack, waitFor } from './lib/index.mjs';
import { keepShot, testEachLook } from './lib/shots.mjs';

const decisions = (e) => e.method === 'POST' && e.path.startsWith('/workspace/action-approvals/');
const cardIds = (page) =>
  page.$$eval('[data-testid="native-approval-card"]', (cards) => cards.map((c) => c.getAttribute('data-approval-id')));
const decidedIds = (page) =>
  page.$$eval('[data-testid="native-approval-decided"]', (rows) => rows.map((r) => r.getAttribute('data-approval-id')));

// Waits until `read(page)` is `expected`; past the deadline, the last value read fails against it.
async function until(page, read, expected) {
  let last;
  try {
    await waitFor(
      async () => {
        last = await read(page);
        return JSON.stringify(last) === JSON.stringify(expected);
      },
      { timeoutMs: 8_000, what: JSON.stringify(expected) },
    );
  } catch (err) {
    assert.deepEqual(last, expected, err.message);
    throw err;
  }
}

test('waiting cards and decided rows; approve and reject move them once the list says so', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await stack.open('#/approvals');
    await page
      .getByTestId('native-approval-card')
      .first()
      .waitFor({ timeout: deadline(20_000) });
    assert.deepEqual(await cardIds(page), ['appr-discount', 'appr-email']);
    assert.deepEqual(await decidedIds(page), ['appr-old']);
    assert.equal(await page.getByTestId('native-approvals-count').innerText(), '2');
    const first = page.locator('[data-testid="native-approval-card"][data-approval-id="appr-discount"]');
    assert.match(await first.innerText(), /High risk\s+Mira · Merchant operations/);
    assert.match(await first.innerText(), /Mira wants to publish a 15% discount for launch week\./);
    assert.match(
      await page.locator('[data-testid="native-approval-card"][data-approval-id="appr-email"]').innerText(),
      /^Low/,
    );
    assert.match(await page.getByTestId('native-approval-decided').innerText(), /^OK\s+Publish the FAQ page/);
    await keepShot(page, 'approvals-1280-en-light');

    await first.getByTestId('native-approval-approve').click();
    const [approve] = await requestsFor(stack.service, decisions, 'the approval');
    assert.equal(approve.path, '/workspace/action-approvals/appr-discount/approve');
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Going ahead' })
      .waitFor({ timeout: deadline(5_000) });
    await until(page, cardIds, ['appr-email']);
    assert.equal(await page.getByTestId('native-approvals-count').innerText(), '1');
    await until(page, decidedIds, ['appr-discount', 'appr-old']);

    await page.getByTestId('native-approval-reject').click();
    const sent = await requestsFor(stack.service, decisions, 'the rejection', 2);
    assert.equal(sent[1].path, '/workspace/action-approvals/appr-email/reject');
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Holding off' })
      .waitFor({ timeout: deadline(5_000) });
    await until(page, cardIds, []);
    assert.equal(await page.getByTestId('native-approvals-count').count(), 0);
    const rejected = page.locator('[data-testid="native-approval-decided"][data-approval-id="appr-email"]');
    assert.match(await rejected.innerText(), /^No\s+Send the supplier reminder e-mail/);
  } finally {
    await stack.stop();
  }
});

test('a failed decision shows nothing and leaves the list; the empty state', async () => {
  const stack = await startStack();
  try {
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/action-approvals/appr-discount/approve',
      status: 500,
      times: 1,
    });
    const page = await stack.open('#/approvals');
    await page
      .getByTestId('native-approval-card')
      .first()
      .waitFor({ timeout: deadline(20_000) });
    await page.getByTestId('native-approval-approve').first().click();
    await requestsFor(stack.service, decisions, 'the failed approval');
    await quietFor(600, 'a toast for the failed decision would come from the page, after nothing we see');
    assert.equal(await page.getByTestId('native-toast').count(), 0);
    assert.deepEqual(await cardIds(page), ['appr-discount', 'appr-email']);
  } finally {
    await stack.stop();
  }

  const empty = await startStack({ seed: 'empty' });
  try {
    const page = await empty.open('#/approvals');
    await page.getByTestId('native-approvals-empty').waitFor({ timeout: deadline(20_000) });
    assert.match(
      await page.getByTestId('native-approvals-empty').innerText(),
      /Nothing waiting for you\. AI is shipping the rest\./,
    );
  } finally {
    await empty.stop();
  }
});

testEachLook(async (stack, shot) => {
  const page = await stack.open('#/approvals');
  await page
    .getByTestId('native-approval-card')
    .first()
    .waitFor({ timeout: deadline(20_000) });
  await shot(page, 'approvals');
});
