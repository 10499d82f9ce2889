// The drop tray fed from the page: picked files uploaded by the page, a failing batch, a dropped link.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, openSeededChat, serviceFault, serviceLog, startStack, waitFor } from './lib/index.mjs';

const itemSelector = '[data-testid="native-drop-item"]';

async function statuses(page) {
  return page.$$eval(itemSelector, (items) =>
    items.map((item) => [item.getAttribute('data-name'), item.getAttribute('data-status')]),
  );
}

async function waitForStatuses(page, expected) {
  const wanted = JSON.stringify(expected);
  try {
    await waitFor(async () => JSON.stringify(await statuses(page)) === wanted, { what: `tray statuses ${wanted}` });
  } catch {
    assert.deepEqual(await statuses(page), expected); // shows what the tray holds instead
  }
}

const files = [
  { name: 'brief.txt', mimeType: 'text/plain', buffer: Buffer.from('launch brief') },
  { name: 'shelf.png', mimeType: 'image/png', buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47]) },
];

test('a picked batch is uploaded by the page and listed as uploaded', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    await page.getByTestId('native-drop-file-input').setInputFiles(files);
    await waitForStatuses(page, [
      ['shelf.png', 'uploaded'],
      ['brief.txt', 'uploaded'],
    ]);
    const statusLines = await page.getByTestId('native-drop-status').allInnerTexts();
    assert.deepEqual(statusLines, ['4 B ✓', '12 B ✓']);
    assert.match(await page.getByRole('region', { name: 'Dropped items tray' }).innerText(), /DROPPED · 2/i);

    const uploads = (await serviceLog(stack.service)).filter(
      (e) => e.method === 'POST' && e.path === '/workspace/artifacts/upload',
    );
    assert.equal(uploads.length, 2);
    const parts = uploads.map((e) =>
      Object.fromEntries((e.parts ?? e.body?.parts ?? e.body ?? []).map((p) => [p.name, p])),
    );
    const byFile = Object.fromEntries(parts.map((p) => [p.file.filename, p]));
    assert.deepEqual(Object.keys(byFile).sort(), ['brief.txt', 'shelf.png']);
    for (const part of Object.values(byFile)) {
      assert.equal(part.projectId.text, 'proj-ops');
      assert.equal(part.sessionId.text, 'ses-group');
      assert.equal(part.role.text, 'INPUT');
    }
    assert.equal(byFile['shelf.png'].file.contentType, 'image/png');
    assert.equal(byFile['brief.txt'].file.size, 12);

    // Remove one, then clear the rest.
    await page.getByRole('button', { name: 'Remove brief.txt' }).click();
    await waitForStatuses(page, [['shelf.png', 'uploaded']]);
    await page.getByRole('button', { name: 'Clear dropped items' }).click();
    await page.locator(itemSelector).first().waitFor({ state: 'detached' });
  } finally {
    await stack.stop();
  }
});

test('a batch whose uploads fail is marked failed on every chip', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/artifacts/upload',
      status: 500,
      body: { error: 'disk full' },
      times: 2,
    });
    await page.getByTestId('native-drop-file-input').setInputFiles(files);
    await waitForStatuses(page, [
      ['shelf.png', 'failed'],
      ['brief.txt', 'failed'],
    ]);
    assert.deepEqual(await page.getByTestId('native-drop-status').allInnerTexts(), ['4 B failed', '12 B failed']);
    // The failure is announced, never shown as an upload success.
    await page
      .getByTestId('native-a11y-status')
      .filter({ hasText: 'Attachment upload failed' })
      .waitFor({ timeout: deadline(5_000) });
    assert.equal(await page.getByTestId('native-toast').filter({ hasText: /Added/ }).count(), 0);
  } finally {
    await stack.stop();
  }
});

test('a link dropped on the zone becomes a url item; the screenshot button reports its refusal', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const zone = page.getByRole('region', { name: 'Drop or attach files' });
    const data = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.setData('text/uri-list', 'https://docs.example.org/launch/plan');
      return transfer;
    });
    await zone.dispatchEvent('dragover', { dataTransfer: data });
    await zone.dispatchEvent('drop', { dataTransfer: data });
    await waitForStatuses(page, [['docs.example.org', 'uploaded']]);
    assert.equal(await zone.getAttribute('data-active'), 'false');

    // A drag that moves over the zone and is then taken elsewhere (no drop, no leave) ends the look.
    await zone.dispatchEvent('dragover', { dataTransfer: data });
    assert.equal(await zone.getAttribute('data-active'), 'true');
    await page.waitForFunction(
      () => document.querySelector('[data-testid="native-drop-zone"]')?.getAttribute('data-active') === 'false',
      null,
      { timeout: deadline(3_000) },
    );

    await page.getByRole('button', { name: 'Capture screenshot' }).click();
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Screenshot failed: Screenshot capture requires the desktop app' })
      .waitFor({ timeout: deadline(5_000) });
    assert.equal((await statuses(page)).length, 1);
  } finally {
    await stack.stop();
  }
});
