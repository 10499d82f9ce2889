// The chat thread polls every 5 s: events added between one poll and the next appear without a reload.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, openSeededChat, serviceLog, startStack } from './lib/index.mjs';

/** The "limit" query parameter of a logged request, whether the log keeps the query as text or as an object. */
function limitOf(entry) {
  const query = entry.query;
  if (query && typeof query === 'object') return String(query.limit);
  return new URLSearchParams(String(query ?? '').replace(/^\?/, '')).get('limit');
}

const messageSelector = '[data-testid="native-chat-message"]';

test('a thread that gains events between two polls shows them, oldest first', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    await page.waitForSelector(messageSelector, { timeout: deadline(10_000) });
    const before = await page.locator(messageSelector).count();
    assert.ok(before > 5, `seeded thread shows its messages (${before})`);

    await page.evaluate(() => {
      document.querySelector('[data-testid="native-chat-body"]').scrollTop = 0;
    });
    const added = await fetch(`${stack.service.url}/__dev/events`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        sessionId: 'ses-group',
        events: [
          {
            id: 'ev-e2e-new',
            eventType: 'AI_MESSAGE',
            actorKind: 'AI_AGENT',
            actorLabel: 'Otto',
            body: 'Stock levels confirmed for every store.',
            createdAt: new Date().toISOString(),
          },
        ],
      }),
    });
    assert.ok(added.ok, `events appended (${added.status})`);

    const fresh = page.locator(messageSelector, { hasText: 'Stock levels confirmed for every store.' });
    await fresh.waitFor({ timeout: deadline(12_000) });
    assert.equal(await page.locator(messageSelector).count(), before + 1);
    assert.equal(await fresh.getAttribute('data-message-role'), 'assistant');
    // The log follows the new message to its bottom, even from a reader scrolled up.
    await page.waitForFunction(
      () => {
        const log = document.querySelector('[data-testid="native-chat-body"]');
        return log && log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
      },
      null,
      { timeout: deadline(5_000) },
    );
    // Newest last.
    assert.match(await page.locator(messageSelector).last().innerText(), /Stock levels confirmed/);

    const log = await serviceLog(stack.service);
    const reads = log.filter(
      (entry) => entry.method === 'GET' && entry.path === '/workspace/sessions/ses-group/events',
    );
    assert.ok(reads.length >= 2, `the events were read by at least two polls (${reads.length})`);
    assert.ok(
      reads.every((entry) => limitOf(entry) === '80'),
      'each read asks for the last 80 events',
    );
    const taskReads = log.filter(
      (entry) => entry.method === 'GET' && entry.path === '/workspace/sessions/ses-group/tasks',
    );
    assert.ok(taskReads.length >= 2, `the tasks were polled too (${taskReads.length})`);
  } finally {
    await stack.stop();
  }
});
