// A press sends what it saw, and its answer touches only what it sent. A send waits for the keys typed before it to
// reach the input; a change of view within that wait (another chat, another page, Escape) moves nothing of the
// send. An answer that comes after the user moved on changes only what its own request carried.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addFailedTask,
  deadline,
  failedTask,
  openTaskAudit,
  openSeededChat,
  quietFor,
  seededChat,
  serviceFault,
  serviceLog,
  startStack,
  toastShown,
  waitFor,
  waitForRequests,
} from './lib/index.mjs';

const taskPost = (e) => e.method === 'POST' && e.path === '/workspace/tasks';
const quote = 'Our bundle is 8% below the median competitor price.';
const irisLine = 'Please review the supplier contract.';
const row = (page, id) => page.locator(`[data-testid="native-chat-row"][data-session-id="${id}"]`);
const title = (page, text) => page.locator('[data-testid="native-chat-title"]', { hasText: text });

/** Quotes `text` of the open chat through the message menu's Reply. */
async function reply(page, text) {
  await page.getByTestId('native-chat-message').filter({ hasText: text }).first().click({ button: 'right' });
  await page.getByTestId('message-context-reply').click();
  await page
    .getByTestId('native-quote-tile')
    .filter({ hasText: text })
    .waitFor({ timeout: deadline(5_000) });
}

/** The centre of `locator`, for a press through the mouse that waits for nothing in between. */
async function centre(locator) {
  const box = await locator.boundingBox();
  assert.ok(box, 'the target is on screen');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// What the user does right after pressing Send; each ends wherever it leads, the next case starts from the group chat.
const changes = [
  {
    name: "another chat's row",
    prepare: (page) => centre(row(page, 'ses-dm-iris')),
    act: (page, at) => page.mouse.click(at.x, at.y),
  },
  {
    name: 'Ctrl+2 (the team page)',
    act: (page) => page.keyboard.press('Control+2'),
  },
  {
    name: 'the search, then its one hit',
    prepare: (page) => centre(page.getByTestId('native-chat-search')),
    async act(page, at) {
      await page.mouse.click(at.x, at.y);
      await page.keyboard.type('Iris');
      await row(page, 'ses-group').waitFor({ state: 'detached', timeout: deadline(5_000) });
      await row(page, 'ses-dm-iris').click();
    },
  },
  {
    name: 'Escape',
    act: (page) => page.keyboard.press('Escape'),
  },
];
// How long after the press the change comes: within the wait for the typed keys (which lasts a quiet spell after
// the last key), and after it. These gaps are the scenario's pacing.
const gaps = [0, 30, 120, 400];

for (const change of changes) {
  test(`a press then ${change.name} sends one request, to the chat and with the quote shown at the press`, async () => {
    const stack = await startStack();
    try {
      const page = await openSeededChat(stack);
      const input = page.getByTestId('native-chat-input');
      for (const gap of gaps) {
        const what = `${change.name} ${gap} ms after the press`;
        // Back in the group chat, its row visible, the search empty.
        await page.evaluate(() => (window.location.hash = '#/chats'));
        const search = page.getByTestId('native-chat-search');
        await search.waitFor({ timeout: deadline(10_000) });
        if ((await search.inputValue()) !== '') await search.fill('');
        await row(page, seededChat.id).click();
        await title(page, seededChat.title).waitFor({ timeout: deadline(10_000) });
        await reply(page, quote);

        const line = `Keep the price, case ${gap}`;
        const send = await centre(page.getByTestId('native-composer-send'));
        const at = await change.prepare?.(page);
        await input.click();
        // Typed as keys, so the press finds keys just typed and waits for them.
        await page.keyboard.type(line);
        await page.mouse.click(send.x, send.y);
        if (gap) await new Promise((resolve) => setTimeout(resolve, gap));
        await change.act(page, at);

        const [sent] = await waitForRequests(stack.service, (e) => taskPost(e) && e.body?.inputText?.includes(line), {
          timeoutMs: 10_000,
          what: `the send of ${what}`,
        });
        await quietFor(1_000, 'a second send of the same line, which must not come');
        const all = (await serviceLog(stack.service)).filter((e) => taskPost(e) && e.body?.inputText?.includes(line));
        assert.equal(all.length, 1, `one request for ${what}`);
        assert.equal(sent.body.sessionId, seededChat.id, `the chat of the press for ${what}`);
        assert.equal(sent.body.inputText, `> ${quote}\n\n${line}`, `the quote of the press for ${what}`);
      }
    } finally {
      await stack.stop();
    }
  });
}

const held = 2500;
/** The retry answers late, naming another task (the service queued a new one). */
const lateRetry = {
  method: 'POST',
  path: `/workspace/tasks/${failedTask.id}/retry`,
  status: 200,
  body: { success: true, data: { id: 'task-pricing', title: 'Compare competitor pricing', status: 'QUEUED' } },
  delayMs: held,
  times: 1,
};

/** Retries the failed task from its audit, the answer held; resolves with the held request's match. */
async function retryLate(stack, page) {
  await addFailedTask(stack.service);
  await page.reload();
  await title(page, seededChat.title).waitFor({ timeout: deadline(20_000) });
  await openTaskAudit(page, failedTask.title);
  await serviceFault(stack.service, lateRetry);
  await page.getByTestId('task-replay-retry').click();
  return (e) => e.method === 'POST' && e.path === lateRetry.path;
}

async function chooseWorkpack(page, id) {
  await page.getByRole('button', { name: 'Choose workpack' }).click();
  await page.getByTestId(`native-workpack-${id}`).click();
  await page.getByTestId('native-workpack-chip').waitFor({ timeout: deadline(5_000) });
}

// Each case: a request held at the service, what the user does meanwhile, and what must still stand after the
// answer.
const late = [
  {
    name: 'a send answered after the user moved to another chat and quoted there',
    async start(stack, page) {
      await serviceFault(stack.service, { method: 'POST', path: '/workspace/tasks', delayMs: held, times: 1 });
      await reply(page, quote);
      await chooseWorkpack(page, 'estimate');
      await page.getByTestId('native-chat-input').fill('Keep the price');
      await page.getByTestId('native-chat-input').press('Control+Enter');
      return taskPost;
    },
    async meanwhile(page) {
      await row(page, 'ses-dm-iris').click();
      await title(page, 'Iris').waitFor({ timeout: deadline(10_000) });
      await reply(page, irisLine);
      await chooseWorkpack(page, 'human_confirm');
      await page.getByTestId('native-chat-input').fill('A draft for Iris');
    },
    async after(page) {
      await page
        .getByTestId('native-quote-tile')
        .filter({ hasText: irisLine })
        .waitFor({ timeout: deadline(5_000) });
      assert.match(await page.getByTestId('native-workpack-chip').innerText(), /confirm/i);
      assert.equal(await page.getByTestId('native-chat-input').inputValue(), 'A draft for Iris');
    },
  },
  {
    name: 'a browser-QA write-back answered after another summary was typed',
    async start(stack, page) {
      await page.getByTestId('native-browser-button').click();
      await page.getByTestId('browser-launch-url').fill('https://shop.example.test/checkout');
      await page.getByTestId('browser-launch-ai-collect').click();
      await toastShown(page, 'AI browser collection queued', 10_000);
      const path = `/workspace/sessions/${seededChat.id}/tool-result`;
      await serviceFault(stack.service, { method: 'POST', path, delayMs: held, times: 1 });
      await page.getByTestId('browser-result-summary').fill('Checkout loads');
      await page.getByTestId('browser-result-writeback').click();
      return (e) => e.method === 'POST' && e.path === path;
    },
    async meanwhile(page) {
      await page.getByTestId('browser-result-summary').fill('Coupon works too');
    },
    async after(page) {
      await toastShown(page, 'Browser result written back', 10_000);
      assert.equal(await page.getByTestId('browser-result-summary').inputValue(), 'Coupon works too');
    },
  },
  {
    name: "a task audit's Retry answered after the drawer was closed",
    start: retryLate,
    async meanwhile(page) {
      await page.keyboard.press('Escape');
      await page.getByTestId('native-task-audit-drawer').waitFor({ state: 'detached', timeout: deadline(5_000) });
    },
    async after(page) {
      await toastShown(page, 'Task queued again', 10_000);
      assert.equal(await page.getByTestId('native-task-audit-drawer').count(), 0);
    },
  },
  {
    name: "a task audit's Retry answered after another task's audit was opened",
    start: retryLate,
    async meanwhile(page) {
      await page.keyboard.press('Escape');
      await page.getByTestId('native-task-audit-drawer').waitFor({ state: 'detached', timeout: deadline(5_000) });
      await openTaskAudit(page, 'Draft the launch checklist');
    },
    async after(page) {
      await toastShown(page, 'Task queued again', 10_000);
      await page
        .locator('#native-task-audit-title', { hasText: 'Draft the launch checklist' })
        .waitFor({ timeout: deadline(5_000) });
    },
  },
];

for (const flow of late) {
  test(`${flow.name}: the view is as the user left it`, async () => {
    const stack = await startStack();
    try {
      const page = await openSeededChat(stack);
      const heldRequest = await flow.start(stack, page);
      await waitFor(async () => (await serviceLog(stack.service)).some(heldRequest), { what: 'the held request' });
      await flow.meanwhile(page);
      await waitFor(async () => (await serviceLog(stack.service)).some((e) => heldRequest(e) && e.status !== null), {
        timeoutMs: held + 10_000,
        what: 'the held answer',
      });
      await flow.after(page);
      await quietFor(1_000, 'what the answer would still change a moment later');
      await flow.after(page);
    } finally {
      await stack.stop();
    }
  });
}
