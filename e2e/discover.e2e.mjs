// The discover dashboard and the recap pages against dev-service: what the tiles count, where
// they lead, and the recap and growth pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, openSeededChat, serviceLog, startStack, waitFor } from './lib/index.mjs';
import { keepShot, testEachLook } from './lib/shots.mjs';

/** Signs in on the Chats page (the group chat and its project become current), then shows `hash`. */
async function openFromChats(stack, hash) {
  const page = await openSeededChat(stack);
  await page.evaluate((target) => (window.location.hash = target), hash);
  return page;
}

// Waits until the sub-line of tile `testId` matches `pattern` and resolves with its text; past the deadline, the
// last text read fails against it.
async function subIs(page, testId, pattern) {
  const locator = page.getByTestId(`${testId}-sub`);
  let text;
  try {
    await waitFor(
      async () => {
        text = await locator.innerText();
        return pattern.test(text);
      },
      { timeoutMs: 8_000, what: `${testId}-sub to match ${pattern}` },
    );
  } catch (err) {
    assert.match(text ?? '', pattern, err.message);
    throw err;
  }
  return text;
}

test('the tiles count what the service holds and lead to the drawers, the audit and the routes', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 900 } });
  try {
    const page = await openFromChats(stack, '#/discover');
    await page.getByTestId('native-discover-tab-root').waitFor({ timeout: deadline(5_000) });
    await subIs(page, 'discover-open-memory', /^3 remembered items$/);
    await subIs(page, 'discover-open-artifacts', /^1 recent outputs$/);
    await subIs(page, 'discover-open-approvals', /^2 waiting for you$/);
    assert.equal(await page.getByTestId('discover-open-approvals-badge').innerText(), '2');
    await subIs(page, 'discover-open-growth', /^\d+ signals today$/);
    await subIs(page, 'discover-open-tasks', /^\d+ moving now$/);
    const live = page.getByTestId('discover-live-card');
    await live.waitFor({ timeout: deadline(5_000) });
    assert.match(await live.innerText(), /Live status[\s\S]*1 active[\s\S]*Mira[\s\S]*Draft the launch checklist/);
    await page.getByTestId('discover-recent-card').waitFor({ timeout: deadline(5_000) });
    assert.ok((await page.getByTestId('discover-recent-report').count()) <= 4);

    // The page asked with the current chat and project.
    const log = await serviceLog(stack.service);
    assert.ok(log.some((e) => e.method === 'GET' && e.path.startsWith('/workspace/sessions/ses-group')));
    assert.ok(
      log.some(
        (e) =>
          e.path === '/workspace/artifacts' &&
          /limit=30/.test(e.query ?? '') &&
          /projectId=proj-ops/.test(e.query ?? ''),
      ),
    );
    await keepShot(page, 'discover-1280-en-light');

    // The approvals tile opens the audit of the first waiting approval with a task.
    await page.getByTestId('discover-open-approvals').click();
    await page.getByTestId('native-task-audit-drawer').waitFor({ timeout: deadline(5_000) });
    await page.keyboard.press('Escape');
    await page.getByTestId('native-task-audit-drawer').waitFor({ state: 'detached', timeout: deadline(5_000) });

    for (const [testId, key] of [
      ['discover-open-memory', 'memory'],
      ['discover-open-artifacts', 'artifacts'],
      ['discover-open-growth', 'neural'],
      ['discover-open-activity', 'neural'],
    ]) {
      await page.getByTestId(testId).click();
      await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ timeout: deadline(5_000) });
      assert.equal(new URL(page.url()).hash, '#/discover');
      await page.keyboard.press('Escape');
      await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ state: 'detached', timeout: deadline(5_000) });
    }
    await page.getByTestId('discover-open-tasks').click();
    await page.getByTestId('native-task-audit-drawer').waitFor({ timeout: deadline(5_000) });
  } finally {
    await stack.stop();
  }
});

test('with nothing waiting that names a task, the approvals tile goes to the approvals page', async () => {
  const stack = await startStack({
    seed: (fixtures) => ({
      ...fixtures,
      approvals: fixtures.approvals.map((approval) => ({ ...approval, taskId: null })),
    }),
  });
  try {
    const page = await openFromChats(stack, '#/discover');
    await subIs(page, 'discover-open-approvals', /^2 waiting for you$/);
    await page.getByTestId('discover-open-approvals').click();
    await page.getByTestId('native-approvals-page').waitFor({ timeout: deadline(5_000) });
    assert.equal(new URL(page.url()).hash, '#/approvals');
  } finally {
    await stack.stop();
  }
});

test('the recap page lists the latest reports whole; the growth page lists every preset teammate', async () => {
  const stack = await startStack();
  try {
    const page = await openFromChats(stack, '#/discover/boss-brief');
    await page.getByTestId('native-boss-brief-page').waitFor({ timeout: deadline(5_000) });
    await page
      .getByTestId('native-brief-win')
      .first()
      .waitFor({ timeout: deadline(8_000) });
    const wins = await page.getByTestId('native-brief-win').allInnerTexts();
    assert.ok(wins.length >= 1 && wins.length <= 3);
    for (const win of wins) assert.match(win, /^· \S/);
    assert.equal(await page.getByTestId('native-brief-section').count(), 4);
    assert.match(await page.getByTestId('native-boss-brief-page').innerText(), /5 docs · 8 commits · 2 emails drafted/);
    assert.match(await page.getByTestId('native-brief-date').innerText(), /\d{4}/);
    await page.getByRole('button', { name: 'Back' }).click();
    await page.waitForFunction(() => window.location.hash === '#/chats', null, { timeout: deadline(5_000) });

    await page.evaluate(() => (window.location.hash = '#/discover/team-growth'));
    await page.getByTestId('native-team-growth-page').waitFor({ timeout: deadline(5_000) });
    assert.equal(await page.getByTestId('native-growth-member').count(), 52);
    assert.match(await page.getByTestId('native-team-growth-page').innerText(), /This week · 52 AI/);
    for (const points of await page.getByTestId('native-growth-points').allInnerTexts())
      assert.match(points, /^\+[1-6]$/);
  } finally {
    await stack.stop();
  }
});

testEachLook(async (stack, shot) => {
  const page = await openFromChats(stack, '#/discover');
  await page.getByTestId('discover-live-card').waitFor({ timeout: deadline(8_000) });
  await shot(page, 'discover');
  await page.evaluate(() => (window.location.hash = '#/discover/boss-brief'));
  await page
    .getByTestId('native-brief-win')
    .first()
    .waitFor({ timeout: deadline(8_000) });
  await shot(page, 'brief');
  await page.evaluate(() => (window.location.hash = '#/discover/team-growth'));
  await page.getByTestId('native-team-growth-page').waitFor({ timeout: deadline(5_000) });
  await shot(page, 'growth');
});
