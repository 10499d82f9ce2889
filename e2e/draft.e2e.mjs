// Nothing typed into the composer is lost: a draft with its quote, mention, workpack and tray survives the
// remount a renewed sign-in brings (dev-service forgets every token; the page signs in again by itself), also
// after a failed send, and keys typed while the sign-in is still being checked reach the composer once it mounts.
// The text goes along to another chat, the mention and workpack stay behind; a sign-out forgets it all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  deadline,
  lastSeq,
  openSeededChat,
  quietFor,
  requestsFor,
  serviceFault,
  serviceLog,
  startStack,
  toastShown,
  waitFor,
} from './lib/index.mjs';

const taskPost = (e) => e.method === 'POST' && e.path === '/workspace/tasks';

async function revokeTokens(stack) {
  const res = await fetch(`${stack.service.url}/__dev/reset`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ revokeTokens: true }),
  });
  assert.equal(res.status, 200);
}

// Marks the composer's input, then waits until a new one stands in its place: the routed tree was remounted.
async function markComposer(page) {
  await page.evaluate(() => {
    window.__oldComposer = document.querySelector('[data-testid="native-chat-input"]');
  });
}

async function remounted(page) {
  await page.waitForFunction(
    () => {
      const now = document.querySelector('[data-testid="native-chat-input"]');
      return now !== null && window.__oldComposer && now !== window.__oldComposer && now.isConnected;
    },
    null,
    { timeout: deadline(30_000) },
  );
}

const draft = 'Ship the launch notes\n  keep the second line, its blanks  and 中文 ✓';

for (const viewport of [
  { width: 1100, height: 720 },
  { width: 420, height: 720 },
]) {
  test(`at ${viewport.width}x${viewport.height} a renewed sign-in keeps the draft, its quote, mention, workpack and tray`, async () => {
    const stack = await startStack({ viewport });
    try {
      const page = await openSeededChat(stack);
      const input = page.getByTestId('native-chat-input');
      const answer = page.getByTestId('native-chat-message').filter({ hasText: 'Our bundle is 8% below' }).first();
      await answer.click({ button: 'right' });
      await page.getByTestId('message-context-reply').click();
      await page.getByTestId('native-quote-tile').waitFor();
      await input.click();
      await input.pressSequentially('@mi');
      await page.getByTestId('native-mention-picker-item').filter({ hasText: 'Mira' }).click();
      await page.getByRole('button', { name: 'Choose workpack' }).click();
      await page.getByTestId('native-workpack-estimate').click();
      await page
        .getByTestId('native-drop-file-input')
        .setInputFiles([{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('notes') }]);
      await page
        .locator('[data-testid="native-drop-item"][data-status="uploaded"]')
        .waitFor({ timeout: deadline(10_000) });
      await input.fill(`@Mira ${draft}`);
      await page.getByTestId('native-browser-button').click();
      await page.getByTestId('browser-launch-url').fill('https://shop.example.test/cart');
      await input.click();

      await markComposer(page);
      await revokeTokens(stack);
      await remounted(page);

      // The page really signed in again (the reset emptied the log).
      const log = await serviceLog(stack.service);
      assert.ok(
        log.some((e) => e.method === 'POST' && e.path === '/auth/login'),
        'a new sign-in after the tokens were revoked',
      );
      assert.equal(await input.inputValue(), `@Mira ${draft}`);
      assert.match(await page.getByTestId('native-route-agent-chip').innerText(), /@Mira/);
      assert.match(await page.getByTestId('native-workpack-chip').innerText(), /Estimate/);
      await page.getByTestId('native-quote-tile').waitFor();
      assert.equal(await page.locator('[data-testid="native-drop-item"]').count(), 1);
      assert.match(await page.getByTestId('native-composer-attachment-hint').innerText(), / to hand off 1 item$/);
      // The keys go on where they were.
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('data-testid')), 'native-chat-input');
      await page.keyboard.type('!');
      assert.equal(await input.inputValue(), `@Mira ${draft}!`);
      await page.getByTestId('native-browser-button').click();
      assert.equal(await page.getByTestId('browser-launch-url').inputValue(), 'https://shop.example.test/cart');
    } finally {
      await stack.stop();
    }
  });
}

test('the text goes along to another chat, mention and workpack stay behind, through a renewed sign-in too', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    await input.click();
    await input.pressSequentially('@mi');
    await page.getByTestId('native-mention-picker-item').filter({ hasText: 'Mira' }).click();
    await page.getByRole('button', { name: 'Choose workpack' }).click();
    await page.getByTestId('native-workpack-estimate').click();
    await input.fill(`@Mira ${draft}`);
    await page.getByTestId('native-route-agent-chip').waitFor();

    const other = '[data-testid="native-chat-row"][data-session-id="ses-dm-iris"]';
    await page.locator(other).click();
    await page.locator(`${other}[aria-current="page"]`).waitFor();
    assert.equal(await input.inputValue(), `@Mira ${draft}`);
    await page.getByTestId('native-route-agent-chip').waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('native-workpack-chip').count(), 0);

    await markComposer(page);
    await revokeTokens(stack);
    await remounted(page);
    assert.equal(await input.inputValue(), `@Mira ${draft}`);
    assert.equal(await page.getByTestId('native-route-agent-chip').count(), 0);
    assert.equal(await page.getByTestId('native-workpack-chip').count(), 0);

    await input.press('Control+Enter');
    await toastShown(page, 'Handed off to your AI team', 10_000);
    const sent = (await serviceLog(stack.service)).filter(taskPost).at(-1);
    assert.equal(sent.body.sessionId, 'ses-dm-iris');
    assert.equal(sent.body.inputText, `@Mira ${draft}`.trim());
    assert.equal(sent.body.workPackageKind, undefined);
    assert.equal(await input.inputValue(), '');
  } finally {
    await stack.stop();
  }
});

for (const [where, signOut] of [
  [
    'the Me page',
    async (page) => {
      await page.evaluate(() => (window.location.hash = '#/me'));
      await page.getByTestId('native-me-sign-out').click();
      await page.getByTestId('native-me-sign-out-confirm').click();
    },
  ],
  [
    'the settings drawer',
    async (page) => {
      await page.evaluate(() => (window.location.hash = '#/me'));
      await page.getByTestId('native-me-open-settings').click();
      await page.getByTestId('native-settings-sign-out').click();
      await toastShown(page, 'Signed out', 10_000);
    },
  ],
]) {
  test(`a sign-out from ${where} forgets the whole unsent turn: text, mention, workpack, quote, tray, browser QA`, async () => {
    const stack = await startStack();
    try {
      const page = await openSeededChat(stack);
      const input = page.getByTestId('native-chat-input');
      const answer = page.getByTestId('native-chat-message').filter({ hasText: 'Our bundle is 8% below' }).first();
      await answer.click({ button: 'right' });
      await page.getByTestId('message-context-reply').click();
      await page.getByTestId('native-quote-tile').waitFor();
      await input.click();
      await input.pressSequentially('@mi');
      await page.getByTestId('native-mention-picker-item').filter({ hasText: 'Mira' }).click();
      await page.getByRole('button', { name: 'Choose workpack' }).click();
      await page.getByTestId('native-workpack-estimate').click();
      await page
        .getByTestId('native-drop-file-input')
        .setInputFiles([{ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('notes') }]);
      await page
        .locator('[data-testid="native-drop-item"][data-status="uploaded"]')
        .waitFor({ timeout: deadline(10_000) });
      await input.fill(`@Mira ${draft}`);
      await page.getByTestId('native-route-agent-chip').waitFor();
      await page.getByTestId('native-browser-button').click();
      await page.getByTestId('browser-launch-url').fill('https://shop.example.test/cart');
      const logins = (await serviceLog(stack.service)).filter((e) => e.method === 'POST' && e.path === '/auth/login');

      await signOut(page);
      // The local service signs the page in again by itself: the next account's composer.
      await requestsFor(
        stack.service,
        (e) => e.method === 'POST' && e.path === '/auth/login',
        'a new sign-in',
        logins.length + 1,
      );
      await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
      // The settings drawer stays open over the new tree; Escape closes it.
      await page.keyboard.press('Escape');
      await page.evaluate(() => (window.location.hash = '#/chats'));
      await input.waitFor({ timeout: deadline(20_000) });
      await page.getByTestId('native-chat-title').waitFor({ timeout: deadline(20_000) });
      assert.equal(await input.inputValue(), '');
      assert.equal(await page.getByTestId('native-route-agent-chip').count(), 0);
      assert.equal(await page.getByTestId('native-workpack-chip').count(), 0);
      assert.equal(await page.getByTestId('native-quote-tile').count(), 0);
      assert.equal(await page.locator('[data-testid="native-drop-item"]').count(), 0);
      await page.getByTestId('native-browser-button').click();
      assert.equal(await page.getByTestId('browser-launch-url').inputValue(), '');
      await page.getByTestId('native-browser-button').click();

      // An empty Ctrl+Enter has nothing of the last account to send.
      const since = await lastSeq(stack.service);
      await input.click();
      await input.press('Control+Enter');
      await quietFor(1_500, 'a send the empty composer must not make');
      const sent = (await serviceLog(stack.service)).filter((e) => e.seq > since && taskPost(e));
      assert.deepEqual(
        sent.map((e) => e.body),
        [],
      );
    } finally {
      await stack.stop();
    }
  });
}

test('a failed send keeps its text through a renewed sign-in, and the next try sends exactly it', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/tasks',
      status: 500,
      body: { error: 'QUEUE_DOWN', message: 'queue is down' },
      times: 1,
    });
    await input.fill(draft);
    await input.press('Control+Enter');
    await toastShown(page, 'Send failed: ApiRequestError: queue is down', 10_000);

    await markComposer(page);
    await revokeTokens(stack);
    await remounted(page);
    assert.equal(await input.inputValue(), draft);

    await input.press('Control+Enter');
    await toastShown(page, 'Handed off to your AI team', 10_000);
    const sent = (await serviceLog(stack.service)).filter(taskPost).at(-1);
    assert.equal(sent.body.inputText, draft.trim());
    assert.equal(await input.inputValue(), '');
  } finally {
    await stack.stop();
  }
});

test('keys typed while the sign-in is checked reach the composer when it mounts', async () => {
  const stack = await startStack();
  try {
    // The check after the automatic sign-in takes a while: the window shows its check view meanwhile.
    await serviceFault(stack.service, { method: 'GET', path: '/auth/me', delayMs: 2500, times: 1 });
    const page = await stack.open('#/chats');
    await page.getByTestId('native-auth-checking').waitFor({ timeout: deadline(20_000) });
    await page.keyboard.type('Typed at once, ');
    const input = page.getByTestId('native-chat-input');
    await input.waitFor({ timeout: deadline(20_000) });
    await page.keyboard.type('and after.');
    await waitFor(async () => (await input.inputValue()) === 'Typed at once, and after.' || null, {
      timeoutMs: 5_000,
      what: 'every key in the composer',
    }).catch(async (error) => {
      assert.equal(await input.inputValue(), 'Typed at once, and after.', error.message);
    });
  } finally {
    await stack.stop();
  }
});
