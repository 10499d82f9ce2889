// The chat list against dev-service: the default pick and the search field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, startStack } from './lib/index.mjs';

const rowSelector = '[data-testid="native-chat-row"]';

async function rowIds(page) {
  return page.$$eval(rowSelector, (rows) => rows.map((row) => row.getAttribute('data-session-id')));
}

test('the first group chat becomes current and search filters by kind keywords', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/chats');
    await page.waitForSelector(rowSelector, { timeout: deadline(20_000) });
    assert.deepEqual(await rowIds(page), ['ses-group', 'ses-dm-iris']);

    // The group chat is current (the list's own pick), and the thread shows it.
    const current = page.locator(`${rowSelector}[aria-current="page"]`);
    await current.waitFor({ timeout: deadline(10_000) });
    assert.equal(await current.getAttribute('data-session-id'), 'ses-group');
    assert.match(await current.getAttribute('aria-label'), /^Launch war room, Group chat, Current chat/);
    await page
      .locator('[data-testid="native-chat-title"]', { hasText: 'Launch war room' })
      .waitFor({ timeout: deadline(10_000) });

    const search = page.getByTestId('native-chat-search');
    await search.fill('private');
    assert.deepEqual(await rowIds(page), ['ses-dm-iris']);
    await search.fill('   ');
    assert.deepEqual(await rowIds(page), ['ses-group', 'ses-dm-iris']);
    await search.fill('no chat has this name');
    await page.getByRole('status').filter({ hasText: 'No matching chats' }).waitFor();
    await search.press('Escape');
    assert.equal(await search.inputValue(), '');
    assert.equal((await rowIds(page)).length, 2);

    // Pressing the direct chat makes it current; the thread follows it.
    await page.locator(`${rowSelector}[data-session-id="ses-dm-iris"]`).click();
    await page.locator('[data-testid="native-chat-title"]', { hasText: 'Iris' }).waitFor({ timeout: deadline(10_000) });
    assert.equal(
      await page.locator(`${rowSelector}[aria-current="page"]`).getAttribute('data-session-id'),
      'ses-dm-iris',
    );
  } finally {
    await stack.stop();
  }
});
