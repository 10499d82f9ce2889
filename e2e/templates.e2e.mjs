// The templates drawer from the Me page against dev-service: the catalogue's chips and search,
// and starts of a task, a collaboration and an approval template with their request chains.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serviceFault, serviceLog, startStack } from './lib/harness.mjs';

async function openTemplates(stack) {
  const page = await stack.open('#/me');
  await page.getByTestId('native-me-open-templates').click();
  await page.getByTestId('native-templates-drawer').waitFor();
  await page.getByTestId('native-template-item').first().waitFor();
  return page;
}

const titles = (page) => page.locator('[data-testid="native-template-item"] .font-bold').allInnerTexts();

test('categories and search narrow the catalogue of the three sources', async () => {
  const stack = await startStack();
  try {
    const page = await openTemplates(stack);
    const { state } = stack.service;
    const all = [...state.taskTemplates, ...state.collaborationTemplates, ...state.approvalStrategyTemplates];
    assert.deepEqual(
      await titles(page),
      all.map((t) => t.name),
    );
    assert.deepEqual(await page.getByTestId('native-template-category').allInnerTexts(), [
      'All',
      'Reporting',
      'Legal',
      'Collaboration',
      'Approval',
    ]);
    await page.getByTestId('native-template-category').filter({ hasText: 'Collaboration' }).click();
    assert.deepEqual(
      await titles(page),
      state.collaborationTemplates.map((t) => t.name),
    );
    await page.getByTestId('native-template-category').filter({ hasText: 'All' }).click();
    await page.getByTestId('native-template-search').fill('appro');
    assert.deepEqual(
      await titles(page),
      state.approvalStrategyTemplates.map((t) => t.name),
    );
    const meta = await page.getByTestId('native-template-item').first().innerText();
    assert.match(meta, /~1 min · 0 runs/);
    await page.getByTestId('native-template-search').fill('zzz');
    await page.getByText('No matching templates.').waitFor();
  } finally {
    await stack.stop();
  }
});

test('a task template starts a chat with its task and opens the chats', async () => {
  const stack = await startStack();
  try {
    const page = await openTemplates(stack);
    const since = (await serviceLog(stack.service)).at(-1)?.seq ?? 0;
    await page.getByTestId('native-template-use').first().click();
    await page.getByTestId('native-templates-drawer-shell').waitFor({ state: 'detached' });
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await page.getByTestId('native-toast').filter({ hasText: 'Started Weekly sales report' }).waitFor();
    const writes = (await serviceLog(stack.service)).filter((e) => e.seq > since && e.method === 'POST');
    assert.deepEqual(
      writes.map((e) => e.path.replace(/ses-[\w-]+/, 'ses-new')),
      ['/workspace/sessions', '/workspace/sessions/ses-new/collaboration-template/apply', '/workspace/tasks'],
    );
    assert.deepEqual(
      { ...writes[0].body },
      {
        projectId: writes[0].body.projectId,
        title: 'Weekly sales report',
        templateId: 'tpl-weekly-report',
        sessionMode: 'CHAT',
      },
    );
    assert.ok(writes[0].body.projectId);
    assert.equal(writes[2].body.templateId, 'tpl-weekly-report');
    assert.equal(writes[2].body.title, 'Weekly sales report');
    const session = stack.service.state.sessions.find((s) => s.title === 'Weekly sales report');
    assert.ok(session, 'the new chat exists');
    assert.equal(writes[2].body.sessionId, session.id);
  } finally {
    await stack.stop();
  }
});

test('collaboration and approval templates apply themselves to the new chat', async () => {
  const stack = await startStack();
  try {
    for (const [chip, apply, body] of [
      ['Collaboration', 'collaboration-template/apply', { templateId: 'sales-strike-team', replaceExisting: true }],
      ['Approval', 'approval-strategy-template/apply', { templateId: 'approve-high-risk' }],
    ]) {
      const page = await openTemplates(stack);
      await page.getByTestId('native-template-category').filter({ hasText: chip }).click();
      const since = (await serviceLog(stack.service)).at(-1)?.seq ?? 0;
      await page.getByTestId('native-template-use').first().click();
      await page.waitForFunction(() => window.location.hash === '#/chats');
      const writes = (await serviceLog(stack.service)).filter((e) => e.seq > since && e.method === 'POST');
      assert.equal(writes.length, 2, JSON.stringify(writes.map((e) => e.path)));
      assert.equal(writes[0].path, '/workspace/sessions');
      assert.equal(writes[0].body.templateId, body.templateId);
      assert.match(writes[1].path, new RegExp(`^/workspace/sessions/[^/]+/${apply}$`));
      assert.deepEqual(writes[1].body, body);
      await page.close();
    }
  } finally {
    await stack.stop();
  }
});

test('a start in progress makes every button busy; a failed start keeps the drawer with an error toast', async () => {
  const stack = await startStack();
  try {
    const page = await openTemplates(stack);
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/sessions',
      status: 500,
      delayMs: 800,
      times: 1,
    });
    await page.getByTestId('native-template-use').nth(1).click();
    await page.waitForFunction(() =>
      [...document.querySelectorAll('[data-testid="native-template-use"]')].every(
        (b) => b.disabled && b.textContent === 'Starting',
      ),
    );
    await page
      .getByTestId('native-toast')
      .filter({ hasText: /^Template start failed: ApiRequestError: / })
      .waitFor();
    assert.equal(await page.getByTestId('native-templates-drawer-shell').count(), 1);
    assert.equal(await page.getByTestId('native-template-use').first().innerText(), 'Use');
    assert.match(await page.evaluate(() => window.location.hash), /#\/me/);
  } finally {
    await stack.stop();
  }
});
