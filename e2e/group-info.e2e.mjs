// The group info page in the built page against dev-service: what each row shows, the drawers it
// opens, and the PATCH of the session each change sends as dev-service logs it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  deadline,
  openSeededChat,
  requestsFor,
  serviceFault,
  serviceLog,
  startStack,
  toastShown,
} from './lib/index.mjs';
import { keepShot, testEachLook } from './lib/shots.mjs';

const patchesOf = (sessionId) => (e) => e.method === 'PATCH' && e.path === `/workspace/sessions/${sessionId}`;

/** Signs in on the Chats page (which makes the group chat and its project current), then opens the info page. */
async function openInfo(stack, sessionId = 'ses-group') {
  const page = await openSeededChat(stack);
  await page.evaluate((id) => (window.location.hash = `#/sessions/${id}/info`), sessionId);
  await page.getByTestId('native-group-info-page').waitFor({ timeout: deadline(5_000) });
  return page;
}

async function rowText(page, testId) {
  return (await page.getByTestId(testId).innerText()).replace(/\s+/g, ' ').trim();
}

test('rows, counts under their own keys, the drawers they open and the members tile', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await openInfo(stack);
    await page
      .getByTestId('group-info-title')
      .filter({ hasText: 'Launch war room' })
      .waitFor({ timeout: deadline(5_000) });
    const info = await page.getByTestId('native-group-info-page').innerText();
    assert.match(info, /\d+ AI members/);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="group-info-memory"]')?.textContent?.includes('3 items'),
      null,
      { timeout: deadline(8_000) },
    );
    await page.waitForFunction(
      () => document.querySelector('[data-testid="group-info-artifacts"]')?.textContent?.includes('1 outputs'),
      null,
      { timeout: deadline(8_000) },
    );
    assert.match(await rowText(page, 'group-info-workflow'), /How AI works together Workflow ›/);
    assert.match(await rowText(page, 'group-info-report-policy'), /When AI tells you When done/);
    assert.match(await rowText(page, 'group-info-governance-level'), /When AI asks first Important things/);
    assert.match(await rowText(page, 'group-info-pin'), /Pin chat On/);
    assert.match(await rowText(page, 'group-info-notifications'), /Notifications All/);
    assert.doesNotMatch(await rowText(page, 'group-info-archive'), /›/);
    assert.doesNotMatch(await page.getByTestId('group-info-created').innerText(), /—/);
    assert.equal(await page.getByTestId('group-info-member').count(), 4);

    // The page's counts asked for one memory item and 100 outputs of this chat and project.
    const memory = await requestsFor(
      stack.service,
      (e) =>
        e.method === 'GET' &&
        e.path === '/workspace/projects/proj-ops/memory-items' &&
        /limit=1(&|$)/.test(e.query ?? ''),
      'the memory total',
    );
    assert.ok(memory.length >= 1);
    await requestsFor(
      stack.service,
      (e) =>
        e.path === '/workspace/artifacts' &&
        /limit=100/.test(e.query ?? '') &&
        /sessionId=ses-group/.test(e.query ?? ''),
      'the outputs count',
    );
    await keepShot(page, 'group-info-1280-en-light', { fullPage: true });

    // The always-mounted memory drawer lists every item, not the page's one-item answer.
    await page.getByTestId('group-info-memory').click();
    await page.getByTestId('native-memory-drawer-shell').waitFor({ timeout: deadline(5_000) });
    assert.equal(new URL(page.url()).hash, '#/chats');
    await page.waitForFunction(
      () => document.querySelectorAll('[data-testid="native-memory-item"]').length === 3,
      null,
      {
        timeout: deadline(8_000),
      },
    );
    await page.keyboard.press('Escape');

    for (const [testId, key] of [
      ['group-info-artifacts', 'artifacts'],
      ['group-info-workflow', 'workflow'],
      ['group-info-notifications', 'notifications'],
      ['group-info-add-ai', 'members'],
    ]) {
      await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
      await page.getByTestId(testId).click();
      await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ timeout: deadline(5_000) });
      assert.equal(new URL(page.url()).hash, '#/chats');
      await page.keyboard.press('Escape');
      await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ state: 'detached', timeout: deadline(5_000) });
    }
    // The outputs drawer lists by chat with its own limit, never the page's 100.
    const drawerLists = (await serviceLog(stack.service)).filter(
      (e) => e.path === '/workspace/artifacts' && /limit=30/.test(e.query ?? ''),
    );
    assert.ok(drawerLists.length >= 1, 'the outputs drawer made its own request');

    await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
    await page.getByTestId('group-info-member').nth(1).click();
    await page.waitForFunction(() => window.location.hash === '#/team/risk', null, { timeout: deadline(5_000) });
  } finally {
    await stack.stop();
  }
});

test('cycles, pin, rename (Enter, unchanged, blank) and a failed change', async () => {
  const stack = await startStack();
  try {
    const page = await openInfo(stack);
    await page
      .getByTestId('group-info-title')
      .filter({ hasText: 'Launch war room' })
      .waitFor({ timeout: deadline(5_000) });

    for (const [index, [policy, label]] of [
      ['always', 'Anytime'],
      ['silent', 'Only when asked'],
      ['on_complete', 'When done'],
    ].entries()) {
      await page.getByTestId('group-info-report-policy').click();
      const sent = await requestsFor(stack.service, patchesOf('ses-group'), `report policy ${policy}`, index + 1);
      assert.deepEqual(sent[index].body, { reportPolicy: policy });
      await page
        .getByTestId('group-info-report-policy')
        .filter({ hasText: label })
        .waitFor({ timeout: deadline(5_000) });
    }
    await toastShown(page, 'Report style updated', 5_000);

    await page.getByTestId('group-info-governance-level').click();
    let sent = await requestsFor(stack.service, patchesOf('ses-group'), 'governance', 4);
    assert.deepEqual(sent[3].body, { governanceLevel: 'strict' });
    await page
      .getByTestId('group-info-governance-level')
      .filter({ hasText: 'Often' })
      .waitFor({ timeout: deadline(5_000) });
    await page.getByTestId('group-info-governance-level').click();
    sent = await requestsFor(stack.service, patchesOf('ses-group'), 'governance again', 5);
    assert.deepEqual(sent[4].body, { governanceLevel: 'relaxed' });
    await toastShown(page, 'Approval style updated', 5_000);

    await page.getByTestId('group-info-pin').click();
    sent = await requestsFor(stack.service, patchesOf('ses-group'), 'unpin', 6);
    assert.deepEqual(sent[5].body, { pinned: false });
    await page
      .getByTestId('group-info-pin')
      .filter({ hasText: 'Off' })
      .waitFor({ timeout: deadline(5_000) });
    await toastShown(page, 'Chat unpinned', 5_000);

    // Unchanged and blank names send nothing.
    for (const text of ['Launch war room', '   ']) {
      await page.getByTestId('group-info-rename').click();
      await page.getByTestId('group-info-rename-input').fill(text);
      await page.getByTestId('group-info-rename-confirm').click();
      await page.getByTestId('group-info-rename-input').waitFor({ state: 'detached', timeout: deadline(5_000) });
    }
    await page.getByTestId('group-info-rename').click();
    assert.equal(await page.getByTestId('group-info-rename-input').inputValue(), 'Launch war room');
    await page.getByTestId('group-info-rename-cancel').click();
    assert.equal((await serviceLog(stack.service)).filter(patchesOf('ses-group')).length, 6);

    await page.getByTestId('group-info-rename').click();
    const input = page.getByTestId('group-info-rename-input');
    assert.equal(
      await page.evaluate(() => document.activeElement?.getAttribute('data-testid')),
      'group-info-rename-input',
    );
    await input.fill('  Go-live room ');
    await input.press('Enter');
    sent = await requestsFor(stack.service, patchesOf('ses-group'), 'rename', 7);
    assert.deepEqual(sent[6].body, { title: 'Go-live room' });
    await page
      .getByTestId('group-info-title')
      .filter({ hasText: 'Go-live room' })
      .waitFor({ timeout: deadline(5_000) });
    await toastShown(page, 'Group renamed', 5_000);

    await serviceFault(stack.service, {
      method: 'PATCH',
      path: '/workspace/sessions/ses-group',
      status: 500,
      times: 1,
    });
    await page.getByTestId('group-info-pin').click();
    await toastShown(page, 'Could not update group', 5_000);
    assert.equal(new URL(page.url()).hash, '#/sessions/ses-group/info');
    await page
      .getByTestId('group-info-pin')
      .filter({ hasText: 'Off' })
      .waitFor({ timeout: deadline(5_000) });
  } finally {
    await stack.stop();
  }
});

test('archive and leave ask first, then patch the status and return to the chat list', async () => {
  const stack = await startStack();
  try {
    const page = await openInfo(stack);
    await page.getByTestId('group-info-archive').click();
    assert.match(await page.getByRole('dialog').innerText(), /Archive this group\?/);
    await page.getByTestId('group-info-action-cancel').click();
    await page.getByRole('dialog').waitFor({ state: 'detached', timeout: deadline(5_000) });
    await page.getByTestId('group-info-archive').click();
    await page.getByTestId('group-info-action-confirm').click();
    let sent = await requestsFor(stack.service, patchesOf('ses-group'), 'archive');
    assert.deepEqual(sent[0].body, { status: 'ARCHIVED' });
    await page.waitForFunction(() => window.location.hash === '#/chats', null, { timeout: deadline(5_000) });
    await toastShown(page, 'Group archived', 5_000);

    // Leaving the direct chat drops it from the chat list.
    await page.evaluate(() => (window.location.hash = '#/sessions/ses-dm-iris/info'));
    await page
      .getByTestId('group-info-title')
      .filter({ hasText: 'DM · Iris' })
      .waitFor({ timeout: deadline(5_000) });
    assert.match(await page.getByTestId('native-group-info-page').innerText(), /Direct message/);
    await page.getByTestId('group-info-leave').click();
    assert.match(await page.getByRole('dialog').innerText(), /Leave this group\?/);
    await page.getByTestId('group-info-action-confirm').click();
    sent = await requestsFor(stack.service, patchesOf('ses-dm-iris'), 'leave');
    assert.deepEqual(sent[0].body, { status: 'DELETED' });
    await page.waitForFunction(() => window.location.hash === '#/chats', null, { timeout: deadline(5_000) });
    await toastShown(page, 'Left group', 5_000);
    await page.waitForFunction(
      () => !document.querySelector('[data-testid="native-chat-row"][data-session-id="ses-dm-iris"]'),
      null,
      { timeout: deadline(8_000) },
    );
  } finally {
    await stack.stop();
  }
});

testEachLook(async (stack, shot) => {
  const page = await openInfo(stack);
  await page
    .getByTestId('group-info-member')
    .first()
    .waitFor({ timeout: deadline(8_000) });
  await shot(page, 'group-info', { fullPage: true });
  await page.getByTestId('group-info-archive').click();
  await shot(page, 'group-info-confirm');
});
