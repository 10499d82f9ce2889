// The Me page in the built page against dev-service: headline numbers and row values from the
// service's answers, every row opening its drawer, and sign-out through its dialog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serviceLog, startStack } from './lib/harness.mjs';

/** A signed-in read of the service, as the page makes it. */
async function serviceGet(service, path) {
  const login = await fetch(`${service.url}/auth/login`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ phone: '13800000000', code: '123456' }),
  });
  const { data } = await login.json();
  const res = await fetch(`${service.url}${path}`, { headers: { authorization: `Bearer ${data.token}` } });
  return (await res.json()).data;
}

async function openMe(stack) {
  const page = await stack.open('#/me');
  await page.getByTestId('native-me-tab-root').waitFor();
  return page;
}

const text = (page, testId) => page.getByTestId(testId).innerText();

test('the Me page shows the user, the counts and the row values of the service', async () => {
  const stack = await startStack({ seed: { usage: { monthTokens: 10_000 } } });
  try {
    const page = await openMe(stack);
    const summary = page.getByTestId('native-me-profile-summary');
    await page.waitForFunction(() =>
      document.querySelector('[data-testid="native-me-profile-summary"]')?.textContent?.includes('3 AI conversations'),
    );
    const bootstrap = await serviceGet(stack.service, '/workspace/bootstrap');
    const library = await serviceGet(stack.service, '/workspace/agent-library/summary');
    const { state } = stack.service;
    assert.match(await summary.innerText(), new RegExp(bootstrap.user.email.replace(/[.+]/g, '\\$&')));
    await page.waitForFunction(
      (n) => document.querySelector('[data-testid="native-me-open-members"]')?.textContent?.includes(`${n} members`),
      library.joinedAiCount,
    );
    const stats = await page.getByTestId('native-me-headline-stat').allInnerTexts();
    assert.deepEqual(
      stats.map((s) => s.replace(/\s+/g, ' ')),
      [`Teams ${state.projects.length}`, `AI people ${library.joinedAiCount}`, 'This month 3'],
    );
    assert.match(await text(page, 'native-me-open-members'), /group rooms/);
    const pending = state.approvals.filter((a) => a.status === 'PENDING').length;
    await page.waitForFunction(
      (n) =>
        document.querySelector('[data-testid="native-me-open-notifications"]')?.textContent?.includes(`${n} unread`),
      pending,
    );
    assert.match(await text(page, 'native-me-platform-runtime'), /Ready/);

    // The secondary reads start after the first reads.
    const log = await serviceLog(stack.service);
    const at = (path) => log.findIndex((e) => e.method === 'GET' && e.path === path);
    assert.ok(at('/workspace/usage/summary') >= 0);
    assert.ok(at('/connectors/providers') > at('/workspace/bootstrap'));
  } finally {
    await stack.stop();
  }
});

test('a connector runtime that is not ready shows the configured count on the runtime row', async () => {
  const stack = await startStack({ seed: { connectorReadiness: { tokenCryptoReady: false } } });
  try {
    const page = await openMe(stack);
    const configured = stack.service.state.connectorProviders.filter((p) => p.configured).length;
    const total = stack.service.state.connectorProviders.length;
    await page.waitForFunction(
      (want) => document.querySelector('[data-testid="native-me-platform-runtime"]')?.textContent?.includes(want),
      `${configured}/${total} connectors`,
    );
  } finally {
    await stack.stop();
  }
});

test('every row opens its drawer', async () => {
  const stack = await startStack();
  try {
    const page = await openMe(stack);
    for (const [row, key] of [
      ['native-me-open-company', 'company'],
      ['native-me-open-members', 'members'],
      ['native-me-open-connectors', 'connectors'],
      ['native-me-open-schedules', 'schedules'],
      ['native-me-open-templates', 'templates'],
      ['native-me-open-neural', 'neural'],
      ['native-me-open-notifications', 'notifications'],
      ['native-me-open-settings', 'settings'],
      ['native-me-platform-runtime', 'settings'],
    ]) {
      await page.getByTestId(row).click();
      await page.getByTestId(`native-${key}-drawer-shell`).waitFor();
      await page.keyboard.press('Escape');
      await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ state: 'detached' });
    }
  } finally {
    await stack.stop();
  }
});

test('sign-out asks first, then drops the tokens and shows the chats address', async () => {
  const stack = await startStack();
  try {
    const page = await openMe(stack);
    const token = await page.evaluate(() => localStorage.getItem('varnu_auth_token'));
    assert.ok(token);
    await page.getByTestId('native-me-sign-out').click();
    const dialog = page.getByTestId('native-me-sign-out-dialog');
    assert.match(await dialog.innerText(), /Sign out\?/);
    await page.getByTestId('native-me-sign-out-cancel').click();
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => localStorage.getItem('varnu_auth_token')), token);

    await page.getByTestId('native-me-sign-out').click();
    await page.getByTestId('native-me-sign-out-confirm').dblclick();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await dialog.waitFor({ state: 'detached' });
    await page.waitForFunction((old) => localStorage.getItem('varnu_auth_token') !== old, token);
  } finally {
    await stack.stop();
  }
});
