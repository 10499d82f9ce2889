// The composer against dev-service: what each kind of send puts on the wire, the quick-drop chain,
// the send guard, a failed send, workpacks, the browser-QA launch and write-back, and voice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  deadline,
  devState,
  openSeededChat,
  quietFor,
  serviceFault,
  serviceLog,
  startStack,
  toastShown,
  waitForRequests,
} from './lib/index.mjs';

const hint = { language: 'en', confidence: 0.8, source: 'native-client' };

const taskPost = (e) => e.method === 'POST' && e.path === '/workspace/tasks';

async function taskPosts(stack) {
  return (await serviceLog(stack.service)).filter(taskPost);
}

const chatBody = (text, patch = {}) => ({
  sessionId: 'ses-group',
  title: text.slice(0, 80),
  taskType: 'CHAT',
  inputText: text,
  artifactIds: [],
  mode: 'FAST',
  requireConfirmation: false,
  chatScope: 'SESSION',
  recipientMode: 'ALL',
  languageHint: hint,
  ...patch,
});

test('plain, mention, reply and tray-only sends put exactly their bodies on the wire', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');

    // Plain: Ctrl+Enter sends; Enter alone is a newline.
    await input.fill('Plan the launch');
    await input.press('Enter');
    assert.equal(await input.inputValue(), 'Plan the launch\n');
    await input.press('Control+Enter');
    await toastShown(page, 'Handed off to your AI team', 10_000);
    assert.equal(await input.inputValue(), '');

    // Mention: "@mi" offers Mira; choosing routes the message to her.
    await input.pressSequentially('@mi');
    await page.getByTestId('native-mention-picker-item').filter({ hasText: 'Mira' }).click();
    assert.equal(await input.inputValue(), '@Mira ');
    await page.getByTestId('native-route-agent-chip').waitFor();
    await input.pressSequentially('check stock');
    await page.getByTestId('native-composer-send').click();
    await waitForRequests(stack.service, taskPost, { count: 2, timeoutMs: 10_000, what: 'the mention send' });
    await page.getByTestId('native-route-agent-chip').waitFor({ state: 'detached' });

    // Reply: the quote tile, then the quoted text ahead of the answer.
    const answer = page.getByTestId('native-chat-message').filter({ hasText: 'Our bundle is 8% below' }).first();
    await answer.click({ button: 'right' });
    await page.getByTestId('message-context-reply').click();
    await page.getByTestId('native-quote-tile').waitFor();
    await input.fill('Good, keep it');
    await input.press('Meta+Enter');
    await waitForRequests(stack.service, taskPost, { count: 3, timeoutMs: 10_000, what: 'the reply send' });
    await page.getByTestId('native-quote-tile').waitFor({ state: 'detached' });

    // Tray only: an uploaded file and nothing typed.
    await page
      .getByTestId('native-drop-file-input')
      .setInputFiles([{ name: 'brief.txt', mimeType: 'text/plain', buffer: Buffer.from('launch brief') }]);
    await page
      .locator('[data-testid="native-drop-item"][data-status="uploaded"]')
      .waitFor({ timeout: deadline(10_000) });
    assert.equal(await page.getByTestId('native-composer-attachment-hint').innerText(), '⌘+Enter to hand off 1 item');
    await input.press('Control+Enter');
    await waitForRequests(stack.service, taskPost, { count: 4, timeoutMs: 10_000, what: 'the tray send' });
    await page.locator('[data-testid="native-drop-item"]').waitFor({ state: 'detached' });

    const artifact = (await devState(stack.service)).artifacts.find((a) => a.name === 'brief.txt');
    const quote = 'Our bundle is 8% below the median competitor price.';
    const bodies = (await taskPosts(stack)).map((e) => e.body);
    assert.deepEqual(bodies, [
      chatBody('Plan the launch'),
      chatBody('@Mira check stock', {
        sessionAgentId: 'sa-mira',
        targetAgentName: 'Mira',
        chatScope: 'DIRECT',
        recipientMode: 'MENTIONED',
      }),
      chatBody(`> ${quote}\n\nGood, keep it`),
      chatBody('Handle what I just dropped.', { artifactIds: [artifact.id] }),
    ]);
  } finally {
    await stack.stop();
  }
});

test('with no chat at all the first send finds or makes the quick-drop chat and sends into it', async () => {
  const stack = await startStack({ seed: 'empty' });
  try {
    const page = await stack.open('#/chats');
    const input = page.getByTestId('native-chat-input');
    await input.waitFor({ timeout: deadline(20_000) });
    await input.fill('Start somewhere');
    await input.press('Control+Enter');
    await toastShown(page, 'Handed off to your AI team', 10_000);
    const log = await serviceLog(stack.service);
    const writes = log.filter((e) => e.method === 'POST').map((e) => e.path);
    assert.deepEqual(writes.slice(-2), ['/workspace/projects', '/workspace/tasks']);
    const state = await devState(stack.service);
    assert.equal(state.sessions.length, 1);
    const post = log.find((e) => e.method === 'POST' && e.path === '/workspace/tasks');
    assert.equal(post.body.sessionId, state.sessions[0].id);
    assert.equal(post.body.inputText, 'Start somewhere');
    // The chat is now the open one: its title shows.
    await page
      .getByTestId('native-chat-title')
      .filter({ hasText: state.sessions[0].title })
      .waitFor({ timeout: deadline(10_000) });
  } finally {
    await stack.stop();
  }
});

test('a double press during a slow send makes one request; a failed send keeps text, workpack, tray and quote', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    const send = page.getByTestId('native-composer-send');
    await serviceFault(stack.service, { method: 'POST', path: '/workspace/tasks', delayMs: 1500, times: 1 });
    // What the composer showed as each send's request was made: it leaves before the busy state renders.
    await page.evaluate(() => {
      const original = window.fetch;
      window.busyAtSend = [];
      window.fetch = function (input, init) {
        if (init?.method === 'POST' && String(input).endsWith('/workspace/tasks'))
          window.busyAtSend.push(document.querySelector('[data-testid="native-composer"]').getAttribute('aria-busy'));
        return original.call(this, input, init);
      };
    });
    await input.fill('Only once');
    await send.click();
    await send.click({ force: true });
    await input.press('Control+Enter');
    assert.equal(await page.getByTestId('native-composer').getAttribute('aria-busy'), 'true');
    assert.deepEqual(await page.evaluate(() => window.busyAtSend), ['false']);
    await toastShown(page, 'Handed off to your AI team', 10_000);
    assert.equal((await taskPosts(stack)).length, 1);

    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/tasks',
      status: 500,
      body: { error: 'QUEUE_DOWN', message: 'queue is down' },
      times: 1,
    });
    const answer = page.getByTestId('native-chat-message').filter({ hasText: 'Our bundle is 8% below' }).first();
    await answer.click({ button: 'right' });
    await page.getByTestId('message-context-reply').click();
    await page.getByRole('button', { name: 'Choose workpack' }).click();
    await page.getByTestId('native-workpack-estimate').click();
    await page
      .getByTestId('native-drop-file-input')
      .setInputFiles([{ name: 'keep.txt', mimeType: 'text/plain', buffer: Buffer.from('k') }]);
    await page
      .locator('[data-testid="native-drop-item"][data-status="uploaded"]')
      .waitFor({ timeout: deadline(10_000) });
    await input.fill('Keep all of this');
    await input.press('Control+Enter');
    await toastShown(page, 'Send failed: ApiRequestError: queue is down', 10_000);
    assert.equal(await input.inputValue(), 'Keep all of this');
    assert.match(await page.getByTestId('native-workpack-chip').innerText(), /Estimate/);
    assert.equal(await page.locator('[data-testid="native-drop-item"]').count(), 1);
    await page.getByTestId('native-quote-tile').waitFor();

    // The next try goes through with all of it.
    await input.press('Control+Enter');
    await toastShown(page, 'Handed off to your AI team', 10_000);
    const last = (await taskPosts(stack)).at(-1).body;
    assert.equal(last.inputText, '> Our bundle is 8% below the median competitor price.\n\nKeep all of this');
    assert.deepEqual(last.workPackageHint, { kind: 'estimate', source: 'native-composer', selectedBy: 'user' });
    assert.equal(last.artifactIds.length, 1);
  } finally {
    await stack.stop();
  }
});

test('a workpack shapes the task; the browser-QA launch and write-back send their bodies', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    await page.getByRole('button', { name: 'Choose workpack' }).click();
    await page.getByTestId('native-workpack-human_confirm').click();
    await input.fill('Ship the price change');
    await input.press('Control+Enter');
    await toastShown(page, 'Handed off to your AI team', 10_000);
    await page.getByTestId('native-workpack-chip').waitFor({ state: 'detached' });

    await page.getByTestId('native-browser-button').click();
    await page.getByTestId('browser-launch-url').fill('https://shop.example.test/checkout');
    await page.getByTestId('browser-launch-ai-collect').click();
    await toastShown(page, 'AI browser collection queued', 10_000);
    assert.match(await page.getByTestId('native-workpack-chip').innerText(), /Browser QA/);

    await page.getByTestId('browser-result-summary').fill(' Checkout loads; coupon works ');
    await page
      .getByTestId('browser-result-sources')
      .fill('https://a.example.test, https://b.example.test\n\nhttps://a.example.test');
    await page.getByTestId('browser-result-screenshots').fill('https://shots.example.test/1.png');
    await page.getByTestId('browser-result-writeback').click();
    await toastShown(page, 'Browser result written back', 10_000);
    assert.equal(await page.getByTestId('browser-result-summary').inputValue(), '');
    assert.equal(await page.getByTestId('browser-launch-url').inputValue(), 'https://shop.example.test/checkout');

    const posts = await taskPosts(stack);
    assert.deepEqual(posts[0].body, {
      ...chatBody('Ship the price change', { requireConfirmation: true }),
      workPackageHint: { kind: 'human_confirm', source: 'native-composer', selectedBy: 'user' },
    });
    const launchText =
      '/browser_qa Verify page access, key actions, and outcome\nPage: https://shop.example.test/checkout\nMode: AI collection';
    assert.deepEqual(posts[1].body, {
      ...chatBody(launchText),
      workPackageHint: { kind: 'browser_qa', source: 'native-composer', selectedBy: 'user' },
    });
    const receipts = (await serviceLog(stack.service)).filter(
      (e) => e.method === 'POST' && e.path === '/workspace/sessions/ses-group/tool-result',
    );
    const sources = ['https://a.example.test', 'https://b.example.test', 'https://a.example.test'];
    assert.deepEqual(
      receipts.map((e) => e.body),
      [
        {
          title: 'Browser QA result receipt',
          text: 'Checkout loads; coupon works',
          status: 'SUCCESS',
          workPackageKind: 'browser_qa',
          toolName: 'varnu-browser-service',
          source: 'varnu-browser-service',
          browserService: true,
          browserMode: 'headed',
          captureMode: 'qa',
          targetUrl: 'https://shop.example.test/checkout',
          sourceUrls: sources,
          screenshotUrls: ['https://shots.example.test/1.png'],
          sources: sources.map((url) => ({ title: url, url, summary: '' })),
        },
      ],
    );
    // The receipt is part of the launched task's audit.
    const launched = (await devState(stack.service)).tasks.find((t) => t.inputText === launchText);
    const traces = (await devState(stack.service)).traces[launched.id];
    assert.equal(traces.length, 1);
    assert.equal(traces[0].metadata.targetUrl, 'https://shop.example.test/checkout');
    const hintStored = await page.evaluate(
      (id) => window.localStorage.getItem(`varnu_replay_task_hint:${id}`),
      launched.id,
    );
    assert.deepEqual(JSON.parse(hintStored), { title: launchText, status: 'QUEUED', workPackageKind: 'browser_qa' });

    // A failure reason sent with "Write result back" still says SUCCESS.
    await page.getByTestId('browser-result-failure').fill('Coupon field missing');
    await page.getByTestId('browser-result-status-hint').filter({ hasText: 'failed run' }).waitFor();
    await page.getByTestId('browser-result-writeback').click();
    const receipt = (e) => e.method === 'POST' && e.path === '/workspace/sessions/ses-group/tool-result';
    const second = (
      await waitForRequests(stack.service, receipt, { count: 2, timeoutMs: 10_000, what: 'the second receipt' })
    )[1].body;
    assert.equal(second.status, 'SUCCESS');
    assert.equal(second.text, 'Coupon field missing');
    assert.equal(second.failureReason, 'Coupon field missing');
  } finally {
    await stack.stop();
  }
});

// A recognizer the test drives: the page's button creates it; the test raises its events.
function scriptedRecognizer() {
  window.__recognizers = [];
  class ScriptedRecognizer {
    constructor() {
      this.continuous = false;
      this.interimResults = false;
      this.lang = '';
      this.stopped = false;
      window.__recognizers.push(this);
    }
    start() {}
    stop() {
      this.stopped = true;
    }
  }
  window.webkitSpeechRecognition = ScriptedRecognizer;
  window.SpeechRecognition = undefined;
}

test('voice: a scripted recognizer dictates and reports its errors; without one the button says so', async () => {
  const stack = await startStack();
  try {
    await stack.context.addInitScript(scriptedRecognizer);
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    const voice = page.getByTestId('native-voice-button');
    await input.fill('Notes   ');
    await voice.click();
    assert.equal(await voice.getAttribute('aria-pressed'), 'true');
    assert.deepEqual(
      await page.evaluate(() => {
        const r = window.__recognizers[0];
        return [r.continuous, r.interimResults, r.lang];
      }),
      [true, true, 'en-US'],
    );
    const result = (entries) =>
      page.evaluate((list) => {
        const results = list.map(([transcript, isFinal]) => Object.assign([{ transcript }], { isFinal }));
        window.__recognizers.at(-1).onresult({ resultIndex: 0, results });
      }, entries);
    await result([['interim words', false]]);
    assert.equal(await input.inputValue(), 'Notes   ');
    await result([['check the stock', true]]);
    assert.equal(await input.inputValue(), 'Notes check the stock');

    // A press while recording stops it; the "aborted" error that follows shows nothing.
    await voice.click();
    assert.equal(await voice.getAttribute('aria-pressed'), 'false');
    assert.equal(await page.evaluate(() => window.__recognizers.at(-1).stopped), true);
    await page.evaluate(() => window.__recognizers.at(-1).onerror({ error: 'aborted' }));
    await quietFor(300, 'a toast for "aborted" would come from the error handler, with no event of ours to wait on');
    assert.equal(await page.getByTestId('native-toast').count(), 0);

    const errors = [
      ['not-allowed', 'Microphone permission is blocked. Allow it in macOS Settings and try again.'],
      ['no-speech', 'No speech was detected. Try again.'],
      ['audio-capture', 'No microphone was found.'],
      ['network', 'Voice recognition service is temporarily unavailable.'],
      ['bad-grammar', 'Voice input failed. Please try again.'],
    ];
    for (const [code, text] of errors) {
      if ((await voice.getAttribute('aria-pressed')) !== 'true') await voice.click();
      await page.evaluate((c) => window.__recognizers.at(-1).onerror({ error: c }), code);
      await toastShown(page, text, 10_000);
      assert.equal(await voice.getAttribute('aria-pressed'), 'false');
    }
  } finally {
    await stack.stop();
  }

  const bare = await startStack();
  try {
    await bare.context.addInitScript(() => {
      delete window.webkitSpeechRecognition;
      delete window.SpeechRecognition;
    });
    const page = await openSeededChat(bare);
    await page.getByTestId('native-voice-button').click();
    await toastShown(
      page,
      'This system WebView does not support voice transcription. Use dictation or type text.',
      10_000,
    );
    assert.equal(await page.getByTestId('native-voice-button').getAttribute('aria-pressed'), 'false');
  } finally {
    await bare.stop();
  }
});
