// An account's work ends with its sign-out: what it stored for later and what it still has on its way reach
// nothing of the account that follows. Each case starts a flow, holds its request at dev-service, signs out (the
// automatic local sign-in brings the next session at once), then lets the answer go: the next session sees nothing
// of the old work, and no further request of it reaches the service.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addFailedTask,
  deadline,
  failedTask,
  openTaskAudit,
  devPost,
  openSeededChat,
  quietFor,
  recordToasts,
  serviceFault,
  serviceLog,
  startStack,
  waitFor,
} from './lib/index.mjs';

const tokenKey = 'varnu_auth_token';
const prefillKey = 'varnu.compose.prefill';
const tokenOf = (page) => page.evaluate((key) => localStorage.getItem(key), tokenKey);
const held = 2500;

/** Closes the drawers the flow left open, as the user does to reach the sign-out. */
async function closeDrawers(page) {
  const open = page.locator('[data-testid$="-drawer-shell"], [data-testid="native-task-audit-drawer"]');
  while ((await open.count()) > 0) {
    await page.keyboard.press('Escape');
    await open.first().waitFor({ state: 'detached', timeout: deadline(5_000) });
  }
}

async function signOut(page, via) {
  await closeDrawers(page);
  await page.evaluate(() => (window.location.hash = '#/me'));
  if (via === 'me') {
    await page.getByTestId('native-me-sign-out').click();
    await page.getByTestId('native-me-sign-out-confirm').click();
  } else {
    await page.getByTestId('native-me-open-settings').click();
    await page.getByTestId('native-settings-sign-out').click();
  }
}

/** Waits until the automatic sign-in has brought the next session; resolves with its token. */
async function nextSession(page, old) {
  const token = await waitFor(
    async () => {
      const now = await tokenOf(page);
      return now && now !== old ? now : null;
    },
    { timeoutMs: 20_000, what: 'the next session' },
  );
  await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
  return token;
}

/** Waits until the held request is over: answered, or given up by the page (its fetch aborted at the sign-out). */
async function over(stack, match) {
  await waitFor(
    async () => (await serviceLog(stack.service)).some((e) => match(e) && (e.status !== null || e.closed)),
    { timeoutMs: held + 10_000, what: 'the end of the held request' },
  );
}

/** A logged request of `method` on `path`, a glob whose `*` stands for one segment, as the fault's. */
const request = (method, path) => {
  const pattern = new RegExp(`^${path.replaceAll('*', '[^/]+')}$`, 'u');
  return (e) => e.method === method && pattern.test(e.path);
};

// Each case: the page it starts on, how it starts the flow, the request held (a fault on it) and what the next
// session must not show.
const cases = [
  {
    name: 'a send with no chat open, held while its chat is made',
    seed: 'empty',
    via: 'me',
    hold: { method: 'POST', path: '/workspace/projects' },
    async start(stack) {
      const page = await stack.open('#/chats');
      const input = page.getByTestId('native-chat-input');
      await input.waitFor({ timeout: deadline(20_000) });
      await input.fill('for the account that leaves');
      await input.press('Control+Enter');
      return page;
    },
  },
  {
    name: 'a send into the open chat',
    via: 'settings',
    hold: { method: 'POST', path: '/workspace/tasks' },
    async start(stack) {
      const page = await openSeededChat(stack);
      await page.getByTestId('native-chat-input').fill('for the account that leaves');
      await page.getByTestId('native-chat-input').press('Control+Enter');
      return page;
    },
  },
  {
    name: "a team page's Task (adding the member, then handing it to the composer)",
    via: 'settings',
    hold: { method: 'POST', path: '/workspace/sessions/ses-group/session-agents' },
    async start(stack) {
      const page = await stack.open('#/team');
      await page
        .locator('[data-testid="native-catalog-agent"][data-agent-name="planner"]')
        .getByTestId('native-catalog-agent-task')
        .click();
      return page;
    },
    async after(page) {
      await page.evaluate(() => (window.location.hash = '#/chats'));
      const input = page.getByTestId('native-chat-input');
      await input.waitFor({ timeout: deadline(20_000) });
      assert.equal(await input.inputValue(), '');
    },
  },
  {
    name: "a team page's direct chat",
    via: 'settings',
    hold: { method: 'POST', path: '/workspace/direct-session' },
    async start(stack) {
      const page = await stack.open('#/team');
      await page
        .locator('[data-testid="native-current-agent"][data-agent-name="Mira"]')
        .getByTestId('native-team-board-dm')
        .click();
      return page;
    },
    async after(page) {
      // The answer would have opened the chat on the chats page.
      assert.equal(await page.evaluate(() => window.location.hash), '#/me');
    },
  },
  {
    name: "a template's Use (a chat made, then the template applied and its task started)",
    via: 'settings',
    hold: { method: 'POST', path: '/workspace/sessions' },
    async start(stack) {
      const page = await stack.open('#/me');
      await page.getByTestId('native-me-open-templates').click();
      await page.getByTestId('native-template-use').first().click();
      return page;
    },
    async after(page) {
      assert.equal(await page.evaluate(() => window.location.hash), '#/me');
    },
  },
  {
    name: "a task audit's Retry",
    via: 'me',
    hold: { method: 'POST', path: '/workspace/tasks/*/retry' },
    async start(stack) {
      await addFailedTask(stack.service);
      const page = await openSeededChat(stack);
      await openTaskAudit(page, failedTask.title);
      await page.getByTestId('task-replay-retry').click();
      return page;
    },
    async after(page) {
      assert.equal(await page.getByTestId('native-task-audit-drawer').count(), 0);
    },
  },
  {
    name: 'a browser-QA launch (the workpack it sets)',
    via: 'me',
    hold: { method: 'POST', path: '/workspace/tasks' },
    async start(stack) {
      const page = await openSeededChat(stack);
      await page.getByTestId('native-browser-button').click();
      await page.getByTestId('browser-launch-ai-collect').click();
      return page;
    },
    async after(page) {
      await page.getByTestId('native-chat-input').waitFor({ timeout: deadline(20_000) });
      assert.equal(await page.getByTestId('native-workpack-chip').count(), 0);
      const hints = await page.evaluate(() =>
        Object.keys(localStorage).filter((key) => key.startsWith('varnu_replay_task_hint:')),
      );
      assert.deepEqual(hints, []);
    },
  },
];

for (const flow of cases) {
  test(`${flow.name}, held across a sign-out: the next session sees nothing of it`, async () => {
    const stack = await startStack(flow.seed ? { seed: flow.seed } : {});
    try {
      await serviceFault(stack.service, { ...flow.hold, delayMs: held, times: 1 });
      const heldRequest = request(flow.hold.method, flow.hold.path);
      const page = await flow.start(stack);
      await recordToasts(page);
      await waitFor(async () => (await serviceLog(stack.service)).some(heldRequest), { what: 'the held request' });
      const old = await tokenOf(page);
      const since = Math.max(...(await serviceLog(stack.service)).map((e) => e.seq));
      await signOut(page, flow.via);
      const token = await nextSession(page, old);
      await over(stack, heldRequest);
      await quietFor(1_500, 'what the old flow would do after its answer comes at once, or not at all');

      // No request of the old flow after the sign-out, with the next session's token or any other; the next
      // session itself only signs in and reads.
      const writes = (await serviceLog(stack.service)).filter(
        (e) => e.seq > since && !['GET', 'OPTIONS'].includes(e.method) && e.path !== '/auth/login',
      );
      assert.deepEqual(
        writes.map((e) => `${e.method} ${e.path}`),
        [],
      );
      assert.ok(token, 'the next session signed in');
      // No toast of the old flow: only the sign-out's own.
      const toasts = await page.evaluate(() => window.__toasts);
      assert.deepEqual(
        toasts.filter((text) => text !== 'Signed out'),
        [],
      );
      await flow.after?.(page);
    } finally {
      await stack.stop();
    }
  });
}

test('Train on a member profile leaves a prefill that the next session never sees; a renewed sign-in keeps it', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const train = async () => {
      await page.evaluate(() => (window.location.hash = '#/team'));
      await page
        .locator('[data-testid="native-current-agent"][data-agent-name="Mira"]')
        .getByTestId('native-team-board-profile')
        .click();
      await page.getByTestId('member-train-action').click();
      await waitFor(async () => page.evaluate((key) => localStorage.getItem(key), prefillKey), {
        what: 'the stored prefill',
      });
      // Train opens the chat's memory beside the prefill; closed, the page is free again.
      const memory = page.getByTestId('native-memory-drawer-shell');
      await memory.waitFor({ timeout: deadline(5_000) });
      await page.keyboard.press('Escape');
      await memory.waitFor({ state: 'detached', timeout: deadline(5_000) });
    };
    const input = page.getByTestId('native-chat-input');

    // Signed out: the prefill goes with the account; the next session's composer is empty and its first
    // Ctrl+Enter sends nothing.
    await train();
    const old = await tokenOf(page);
    await signOut(page, 'me');
    await nextSession(page, old);
    await input.waitFor({ timeout: deadline(20_000) });
    assert.equal(await input.inputValue(), '');
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), prefillKey), null);
    const since = Math.max(...(await serviceLog(stack.service)).map((e) => e.seq));
    await input.press('Control+Enter');
    await quietFor(1_000, 'a send an empty composer must not make');
    assert.equal(
      (await serviceLog(stack.service)).filter((e) => e.seq > since && request('POST', '/workspace/tasks')(e)).length,
      0,
    );

    // The tokens revoked instead: the page signs in again by itself, the same account, and the prefill stays
    // for the composer, which takes it once.
    await train();
    await devPost(stack.service, '/__dev/revoke-tokens', {});
    await page.evaluate(() => (window.location.hash = '#/chats'));
    await waitFor(async () => (await input.count()) > 0 && (await input.inputValue()).includes('Mira'), {
      timeoutMs: 20_000,
      what: 'the prefill in the composer after the renewed sign-in',
    });
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), prefillKey), null);
  } finally {
    await stack.stop();
  }
});
