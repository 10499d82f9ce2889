// The drawer shell and the simple drawers in the built page, against dev-service: what each shows,
// and the requests their actions send as dev-service logs them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bodyOf, deadline, quietFor, requestsFor, serviceLog, startStack } from './lib/index.mjs';

async function signedIn(stack, hash) {
  const page = await stack.open(hash);
  await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
  return page;
}

/** Opens a drawer from the Me page row with the given label. */
async function fromMe(page, label, key) {
  await page.evaluate(() => (window.location.hash = '#/me'));
  await page.getByRole('button', { name: label }).first().click();
  await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ timeout: deadline(5_000) });
}

/** Opens a drawer from the group chat's info page, which makes the chat and its project current. */
async function fromGroupInfo(page, label, key) {
  await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
  await page.getByRole('button', { name: label }).first().click();
  await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ timeout: deadline(5_000) });
}

test('the shell: labelled dialog, registry width, panel click, Escape, backdrop, narrow window', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await signedIn(stack, '#/me');
    await fromMe(page, 'Settings & language', 'settings');
    const shell = page.getByTestId('native-settings-drawer-shell');
    assert.equal(await shell.getAttribute('role'), 'dialog');
    assert.equal(await shell.getAttribute('aria-modal'), 'true');
    assert.equal(await shell.getAttribute('aria-labelledby'), 'native-settings-drawer-title');
    assert.equal(await page.locator('#native-settings-drawer-title').innerText(), 'Settings');
    const box = await shell.boundingBox();
    assert.deepEqual([box.width, box.x + box.width, box.y], [380, 1280, 36]);
    // A click on the panel keeps it; Escape closes it.
    await page.getByTestId('native-settings-drawer').click({ position: { x: 5, y: 5 } });
    assert.equal(await shell.count(), 1);
    await page.keyboard.press('Escape');
    await shell.waitFor({ state: 'detached' });

    // The backdrop closes it.
    await fromMe(page, 'Team activity', 'neural');
    assert.equal(await page.getByRole('dialog').count(), 1);
    await page.mouse.click(100, 400);
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    for (const [label, key, width] of [
      ['What AI remembers', 'memory', 420],
      ['Files & outputs', 'artifacts', 440],
    ]) {
      await fromGroupInfo(page, label, key);
      const opened = await page.getByTestId(`native-${key}-drawer-shell`).boundingBox();
      assert.equal(opened.width, width, key);
      await page.getByRole('button', { name: 'Close panel' }).click();
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    }

    await page.setViewportSize({ width: 390, height: 800 });
    await fromGroupInfo(page, 'Files & outputs', 'artifacts');
    const narrow = await page.getByTestId('native-artifacts-drawer-shell').boundingBox();
    assert.deepEqual([narrow.x, narrow.width], [0, 390]);
  } finally {
    await stack.stop();
  }
});

test('outputs: continue fills the composer, save to memory sends its body, download opens the bare address', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await signedIn(stack, '#/chats');
    await fromGroupInfo(page, 'Files & outputs', 'artifacts');
    const row = page.getByTestId('native-artifact-item').filter({ hasText: 'pricing-comparison.xlsx' });
    await row.waitFor({ timeout: deadline(8_000) });
    assert.match(await row.innerText(), /SHEET · DONE · sheet-parser/);

    await row.getByTestId('native-artifact-continue').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Added to composer' }).first().waitFor();
    assert.equal(await page.getByRole('dialog').count(), 1, 'the drawer stays open');
    await page.keyboard.press('Escape');
    const composer = page.getByTestId('native-chat-input');
    await page.waitForFunction(
      () =>
        (document.querySelector('[data-testid="native-chat-input"]')?.value ?? '').startsWith(
          'Continue from this output: pricing-comparison.xlsx',
        ),
      null,
      { timeout: deadline(15_000) },
    );
    assert.equal(
      await composer.inputValue(),
      'Continue from this output: pricing-comparison.xlsx\n\nSix competitors, two bundles each.',
    );

    await fromGroupInfo(page, 'Files & outputs', 'artifacts');
    const save = row.getByTestId('native-artifact-save-memory');
    await save.click();
    const [posted] = await requestsFor(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/workspace/projects/proj-ops/memory-items',
      'save to memory',
    );
    const body = bodyOf(posted);
    assert.equal(body.title, 'pricing-comparison.xlsx');
    assert.equal(body.memoryType, 'FACT');
    assert.equal(body.visibility, 'PROJECT');
    assert.equal(body.sourceArtifactId, 'art-pricing');
    assert.equal(body.sourceSessionId, 'ses-group');
    assert.deepEqual(body.tags, ['native-client', 'artifact']);
    assert.match(
      body.content,
      /^Six competitors, two bundles each\.\n\ncompetitor,bundle,price\n\nOutput: pricing-comparison\.xlsx/,
    );
    await page.getByTestId('native-toast').filter({ hasText: 'Output saved to memory' }).first().waitFor();
    await page.waitForFunction(() =>
      [...document.querySelectorAll('[data-testid="native-artifact-save-memory"]')].some(
        (b) => b.textContent === 'In memory' && b.disabled,
      ),
    );
    assert.equal(await save.innerText(), 'In memory');
    assert.equal(await save.isDisabled(), true);

    // The opened tab turns into a file download and closes, so its request is what shows the address.
    const requested = page.context().waitForEvent('request', {
      predicate: (request) => request.url().includes('/download'),
      timeout: deadline(10_000),
    });
    const shownBefore = page.url();
    await row.getByTestId('native-artifact-download').click();
    const request = await requested;
    const address = request.url();
    assert.equal(address, `${stack.service.url}/workspace/artifacts/art-pricing/download`);
    assert.doesNotMatch(address, /token|csrf/i);
    assert.equal(request.isNavigationRequest(), true, 'a tab navigated to it');
    assert.equal(page.url(), shownBefore, 'the page itself stayed where it was');
    const [download] = await requestsFor(
      stack.service,
      (e) => e.method === 'GET' && e.path === '/workspace/artifacts/art-pricing/download',
      'the download',
    );
    assert.equal(download.headers.authorization, undefined, 'no bearer token on the opened address');
  } finally {
    await stack.stop();
  }
});

test('memory: add with its body, then delete', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await signedIn(stack, '#/chats');
    await fromGroupInfo(page, 'What AI remembers', 'memory');
    await page
      .getByTestId('native-memory-item')
      .first()
      .waitFor({ timeout: deadline(8_000) });
    const before = await page.getByTestId('native-memory-item').count();
    const input = page.getByTestId('native-memory-add-input');
    await input.fill('  Ship on Fridays only after QA  ');
    await page.getByTestId('native-memory-add').click();
    const [posted] = await requestsFor(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/workspace/projects/proj-ops/memory-items',
      'memory add',
    );
    assert.deepEqual(bodyOf(posted), {
      title: 'Ship on Fridays only after QA',
      content: 'Ship on Fridays only after QA',
      summaryText: 'Ship on Fridays only after QA',
      memoryType: 'CUSTOM',
      visibility: 'PROJECT',
      sourceSessionId: 'ses-group',
      tags: ['native-client', 'manual'],
      metadata: { source: 'native-memory-drawer' },
    });
    await page.getByTestId('native-toast').filter({ hasText: 'Memory saved' }).first().waitFor();
    assert.equal(await input.inputValue(), '');
    const added = page.getByTestId('native-memory-item').filter({ hasText: 'Ship on Fridays only after QA' });
    await added.waitFor();
    assert.equal(await page.getByTestId('native-memory-item').count(), before + 1);
    assert.match(await added.innerText(), /CUSTOM[\s\S]*PROJECT[\s\S]*#native-client[\s\S]*#manual/);

    await added.getByRole('button', { name: 'Delete' }).click();
    const [deleted] = await requestsFor(
      stack.service,
      (e) => e.method === 'DELETE' && e.path.startsWith('/workspace/memory-items/'),
      'memory delete',
    );
    assert.match(deleted.path, /^\/workspace\/memory-items\/mem-/);
    await page.getByTestId('native-toast').filter({ hasText: 'Memory removed' }).first().waitFor();
    await added.waitFor({ state: 'detached' });
    assert.equal(await page.getByTestId('native-memory-item').count(), before);
  } finally {
    await stack.stop();
  }
});

test('settings: theme and language take effect at once and stay over a reload', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await signedIn(stack, '#/me');
    await fromMe(page, 'Settings & language', 'settings');
    await page.getByTestId('native-settings-theme').selectOption('dark');
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
    await page.getByTestId('native-settings-locale').selectOption('zh');
    assert.equal(await page.locator('#native-settings-drawer-title').innerText(), '设置');
    assert.equal(await page.getByTestId('native-settings-sign-out').innerText(), '退出登录');
    await page.reload();
    await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true);
    assert.deepEqual(
      await page.evaluate(() => [localStorage.getItem('varnu.theme'), localStorage.getItem('varnu.locale')]),
      ['dark', 'zh'],
    );
  } finally {
    await stack.stop();
  }
});

test('settings: the service address is committed on Enter, never while typing, and not for "x"', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  const { startDevService } = await import('../dev-service/src/server.mjs');
  const second = await startDevService({ host: '127.0.0.1', port: 0 });
  try {
    const page = await signedIn(stack, '#/me');
    await fromMe(page, 'Settings & language', 'settings');
    const field = page.getByTestId('native-settings-backend-url');
    assert.equal(await field.inputValue(), stack.service.url);

    // "x" is refused: the stored address stays, and the field says why.
    await field.fill('x');
    await field.press('Enter');
    assert.equal(await page.getByRole('alert').innerText(), 'Enter a full http:// or https:// address');
    assert.equal(await page.evaluate(() => localStorage.getItem('varnu.backendUrl')), stack.service.url);
    await field.fill(stack.service.url);
    await field.press('Enter');

    // Typed letter by letter: nothing reaches the second service until Enter.
    await field.fill('');
    await field.pressSequentially(second.url, { delay: 5 });
    await quietFor(500, 'a commit of the half-typed address would reach the second service unprompted');
    assert.equal((await serviceLog(second)).length, 0, 'no request while typing');
    await field.press('Enter');
    await requestsFor(second, (e) => e.path === '/auth/login' || e.path === '/auth/me', 'sign-in at the second');
    const firstCount = (await serviceLog(stack.service)).filter((e) => e.method !== 'OPTIONS').length;
    await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
    await requestsFor(second, (e) => e.path === '/workspace/projects', 'the workspace from the second');
    await quietFor(1_000, 'a late call to the first service would come unprompted, after the switch');
    const after = (await serviceLog(stack.service)).filter((e) => e.method !== 'OPTIONS');
    assert.deepEqual(
      after.slice(firstCount).map((e) => e.path),
      [],
      'nothing more to the first service',
    );
    assert.equal(await page.evaluate(() => localStorage.getItem('varnu.backendUrl')), second.url);
    const signIns = (await serviceLog(second)).filter((e) => e.method === 'POST' && e.path === '/auth/login');
    assert.equal(signIns.length, 1, 'one sign-in at the new address');
  } finally {
    await second.close();
    await stack.stop();
  }
});

test('settings: sign out drops the sign-in and the local service signs in again', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await signedIn(stack, '#/me');
    await fromMe(page, 'Settings & language', 'settings');
    const logins = async () =>
      (await serviceLog(stack.service)).filter((e) => e.method === 'POST' && e.path === '/auth/login').length;
    const before = await logins();
    await page.getByTestId('native-settings-sign-out').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Signed out' }).first().waitFor();
    await requestsFor(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/auth/login',
      'a new sign-in',
      before + 1,
    );
    await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
  } finally {
    await stack.stop();
  }
});

test('notifications, team activity and members show what the service holds', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await signedIn(stack, '#/me');
    await fromMe(page, 'Notifications', 'notifications');
    const items = page.getByTestId('native-notification-item');
    await items.first().waitFor({ timeout: deadline(8_000) });
    assert.ok((await items.count()) >= 1);
    assert.doesNotMatch(await page.getByTestId('native-notifications-drawer').innerText(), /Invalid Date/);
    await page.keyboard.press('Escape');

    await fromMe(page, 'Team activity', 'neural');
    const neural = page.getByTestId('native-neural-drawer-shell');
    await neural.getByText('Today').waitFor();
    assert.match(await neural.innerText(), /Signals are how your AI team flags things across chats/);
    await page.keyboard.press('Escape');

    await fromGroupInfo(page, 'Members', 'members');
    const members = page.getByTestId('native-member-item');
    await members.first().waitFor();
    assert.equal(await members.count(), 4);
    assert.notEqual(await page.getByTestId('native-members-drawer-shell').locator('header p').innerText(), '—');
  } finally {
    await stack.stop();
  }
});
