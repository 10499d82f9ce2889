// The page's own message menu against dev-service: the rows of each kind of message, saving to
// project memory in a group chat, training the AI of a direct chat, and trainings in a row.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  deadline,
  devState,
  openSeededChat,
  seededChat,
  serviceFault,
  serviceLog,
  startStack,
  toastShown,
} from './lib/index.mjs';

async function openChat(stack, title, hash = '#/chats') {
  const page = await openSeededChat(stack, hash);
  if (title !== seededChat.title) {
    await page.locator(`[data-testid="native-chat-row"][data-session-id="${title}"]`).click();
    await page
      .locator('[data-testid="native-chat-message"]', { hasText: '我会先检查付款条款' })
      .waitFor({ timeout: deadline(10_000) });
  }
  return page;
}

const message = (page, text) => page.getByTestId('native-chat-message').filter({ hasText: text }).first();

async function rowsOf(page, text) {
  await message(page, text).click({ button: 'right' });
  const menu = page.getByTestId('message-context-menu');
  await menu.waitFor();
  const ids = await menu
    .locator('[data-testid^="message-context-"]')
    .evaluateAll((buttons) => buttons.map((b) => b.getAttribute('data-testid').replace('message-context-', '')));
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  return ids;
}

const base = ['reply', 'forward', 'copy', 'remember'];
const train = ['correct', 'forget'];
const follow = ['plan', 'confirm', 'continue'];
const source = ['summarize', 'compare', 'extract', 'translate', 'critique', 'cite', 'save'];

test('each kind of message offers its rows, and a right click never shows the engine menu', async () => {
  const stack = await startStack();
  try {
    const page = await openChat(stack, 'Launch war room');
    const cases = [
      ['Our bundle is 8% below', [...base, ...train, ...follow, 'replay']],
      ['The checklist is half done', [...base, ...train, ...follow]],
      ['Three competitors list the bundle', [...base, ...train, ...follow, ...source]],
      ['Launch plan', [...base, ...train, ...follow, 'replay']],
      ['How do we compare on price?', [...base, ...train, ...follow]],
    ];
    for (const [text, expected] of cases) assert.deepEqual(await rowsOf(page, text), expected, text);
    await message(page, 'Three competitors list the bundle').click({ button: 'right' });
    await page.getByText('— Do more with this source —').waitFor();
    const prevented = await page.evaluate(() => {
      const target = [...document.querySelectorAll('[data-testid="native-chat-message"]')].at(-1);
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5, clientY: 5 });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(prevented, true);
    await page.keyboard.press('Escape');
    // Near the right and bottom edges the menu moves inside the window by its measured size, 8 px from the edges.
    const size = page.viewportSize();
    await page.evaluate(() => {
      const target = [...document.querySelectorAll('[data-testid="native-chat-message"]')].at(-1);
      const at = { bubbles: true, cancelable: true, clientX: window.innerWidth - 5, clientY: window.innerHeight - 5 };
      target.dispatchEvent(new MouseEvent('contextmenu', at));
    });
    const menu = page.getByTestId('message-context-menu');
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector('[data-testid="message-context-menu"]')).visibility !== 'hidden',
    );
    const box = await menu.boundingBox();
    assert.deepEqual(
      [Math.round(box.x + box.width), Math.round(box.y + box.height)],
      [size.width - 8, size.height - 8],
    );
  } finally {
    await stack.stop();
  }
});

test('"Save to memory" in a group chat writes a project memory item', async () => {
  const stack = await startStack();
  try {
    const page = await openChat(stack, 'Launch war room');
    await message(page, 'The checklist is half done').click({ button: 'right' });
    await page.getByTestId('message-context-remember').click();
    await toastShown(page, 'Saved as memory', 10_000);
    const posts = (await serviceLog(stack.service)).filter(
      (e) => e.method === 'POST' && e.path === '/workspace/projects/proj-ops/memory-items',
    );
    assert.equal(posts.length, 1);
    const text = 'The checklist is half done; waiting on the discount decision.';
    assert.deepEqual(posts[0].body, {
      title: text.slice(0, 48),
      content: text,
      summaryText: text,
      memoryType: 'FACT',
      visibility: 'PROJECT',
      sourceSessionId: 'ses-group',
      tags: ['varnu', 'message-action', 'native-client'],
      metadata: { source: 'message-action', sourceMessageId: 'ev-g12', relatedAgentId: 'Mira' },
    });
  } finally {
    await stack.stop();
  }
});

test('"Remember" in a direct chat writes the AI training record and posts its receipt', async () => {
  const stack = await startStack();
  try {
    const page = await openChat(stack, 'ses-dm-iris');
    await message(page, '我会先检查付款条款').click({ button: 'right' });
    await page.getByTestId('message-context-remember').click();
    await toastShown(page, "Saved to Iris's private memory", 10_000);
    const log = await serviceLog(stack.service);
    const memory = log.filter((e) => e.path === '/workspace/sessions/ses-dm-iris/memory' && e.method !== 'OPTIONS');
    assert.deepEqual(
      memory.map((e) => e.method),
      ['GET', 'PATCH'],
    );
    const patch = memory[1].body;
    assert.equal(patch.summaryText, 'Iris has a dedicated memory.');
    assert.deepEqual(patch.confirmedFacts, []);
    assert.deepEqual(patch.openQuestions, []);
    const record = patch.preferredStyle.agentTraining['sa-iris'];
    assert.deepEqual(
      { ...record, updatedAt: 'now' },
      {
        agentId: 'sa-iris',
        agentName: 'Iris',
        updatedAt: 'now',
        summaryText: 'Iris 需要把这条内容作为专属偏好、边界或判断依据。',
        confirmedFacts: ['用户要求长期记住：我会先检查付款条款。'],
        openQuestions: [],
        correctionNotes: [],
        forgottenMessageIds: [],
        suppressedTexts: [],
        sourceMessageIds: ['ev-d3'],
      },
    );
    assert.ok(!Number.isNaN(Date.parse(record.updatedAt)));
    const receipt = log.find((e) => e.method === 'POST' && e.path === '/workspace/sessions/ses-dm-iris/tool-result');
    assert.deepEqual(receipt.body, {
      title: 'Iris remembered this',
      text: "This was saved only to Iris's private training record.",
      workPackageKind: 'memory_training',
      sessionAgentId: 'sa-iris',
      targetAgentName: 'Iris',
      chatScope: 'DIRECT',
      toolName: 'varnu-agent-memory-domain',
      source: 'varnu-agent-memory-domain',
      status: 'SUCCESS',
    });
    // The receipt shows in the chat.
    await message(page, "This was saved only to Iris's private training record.").waitFor({
      timeout: deadline(10_000),
    });
  } finally {
    await stack.stop();
  }
});

test('two quick trainings of one chat run read, write, read, write and keep both', async () => {
  const stack = await startStack();
  try {
    const page = await openChat(stack, 'Launch war room');
    await serviceFault(stack.service, {
      method: 'GET',
      path: '/workspace/sessions/ses-group/memory',
      delayMs: 800,
      times: 1,
    });
    await message(page, 'Our bundle is 8% below').click({ button: 'right' });
    await page.getByTestId('message-context-correct').click();
    await message(page, 'The checklist is half done').click({ button: 'right' });
    await page.getByTestId('message-context-forget').last().click();
    await toastShown(page, 'Correction saved for Otto', 10_000);
    await toastShown(page, 'Mira will forget this as basis', 10_000);
    const memory = (await serviceLog(stack.service)).filter(
      (e) => e.path === '/workspace/sessions/ses-group/memory' && e.method !== 'OPTIONS',
    );
    assert.deepEqual(
      memory.map((e) => e.method),
      ['GET', 'PATCH', 'GET', 'PATCH'],
    );
    const training = (await devState(stack.service)).sessionMemory['ses-group'].preferredStyle.agentTraining;
    assert.deepEqual(Object.keys(training).sort(), ['Mira', 'Otto']);
    assert.equal(training.Otto.correctionNotes.length, 1);
    assert.deepEqual(training.Mira.forgottenMessageIds, ['ev-g12']);
  } finally {
    await stack.stop();
  }
});
