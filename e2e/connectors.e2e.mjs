// The connectors drawer from the Me page against dev-service: connect opens the authorization
// address, test and remove, the readiness states, the recovery box and a refused address.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clearServiceFaults, serviceFault, serviceLog, startStack, toastShown } from './lib/index.mjs';
import { deadline } from './lib/deadline.mjs';

async function openConnectors(page) {
  await page.getByTestId('native-me-open-connectors').click();
  await page.getByTestId('native-connectors-drawer').waitFor();
}

test('connect opens the authorization page; test and remove act on the connection', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await openConnectors(page);
    await page.getByTestId('native-connector-provider').first().waitFor();
    assert.equal(
      await page.getByTestId('native-connector-provider').count(),
      stack.service.state.connectorProviders.length,
    );
    assert.match(await page.getByTestId('native-connectors-summary').innerText(), /Authorized\s*1\s*Configured\s*2/i);

    const opened = stack.context.waitForEvent('page');
    await page.getByTestId('native-connector-github-connect').click();
    const consent = await opened;
    await consent.waitForLoadState();
    await toastShown(page, 'Authorization opened');
    const start = (await serviceLog(stack.service)).find(
      (e) => e.method === 'POST' && e.path === '/connectors/oauth/start',
    );
    assert.equal(start.body.provider, 'github');
    assert.equal(start.body.returnUrl, page.url());
    assert.match(
      consent.url(),
      new RegExp(`^${stack.service.url}/connectors/oauth/authorize\\?provider=github&state=`),
    );
    assert.match(await consent.locator('body').innerText(), /Connected github/);
    await consent.close();

    // The lists are not refreshed by the start; a test of another connection refreshes them.
    await page.getByTestId('native-connector-google-test').click();
    await toastShown(page, 'Authorization verified: qa@varnu.test');
    await page.getByTestId('native-connector-github-test').waitFor();
    await page.getByTestId('native-connector-github-test').click();
    await toastShown(page, 'Authorization verified: qa+github@varnu.test');

    await page.getByTestId('native-connector-github-disconnect').click();
    await toastShown(page, 'Disconnected');
    await page.getByTestId('native-connector-github-connect').waitFor();
    assert.ok(!stack.service.state.connections.some((c) => c.provider === 'github'));
    const removal = (await serviceLog(stack.service)).find((e) => e.method === 'DELETE');
    assert.equal(removal.path, '/connectors/github');
  } finally {
    await stack.stop();
  }
});

test('the readiness states of the service', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await page.getByTestId('native-me-tab-root').waitFor();
    const cases = [
      [{}, 'Ready. Connected sources can be verified before AI uses them.', 'Ready', false],
      [{ connectorReadiness: {} }, 'Ready. Connected sources can be verified before AI uses them.', 'Ready', false],
      [
        { connectorReadiness: { runtimeReady: false } },
        'Secure token storage is not ready yet.',
        'Runtime blocked',
        true,
      ],
      [
        { connectorReadiness: { tokenCryptoReady: false, tokenCryptoReason: 'Key vault offline' } },
        'Secure token storage is not ready yet.\nKey vault offline',
        'Runtime blocked',
        true,
      ],
      [
        { connectionsReadiness: { storageReady: false } },
        'Connector storage is resyncing. Chat and file tasks still work.',
        'Runtime blocked',
        true,
      ],
    ];
    for (const [seed, line, badge, blocked] of cases) {
      const reset = await fetch(`${stack.service.url}/__dev/reset`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ seed }),
      });
      assert.equal(reset.status, 200);
      await page.reload();
      await openConnectors(page);
      const github = page.getByTestId('native-connector-provider').filter({ hasText: 'GitHub' });
      await github.waitFor();
      const state = await page.getByTestId('native-connectors-service-state').innerText();
      assert.ok(state.includes(line), `${JSON.stringify(seed)}: ${state}`);
      assert.match(await github.innerText(), new RegExp(badge));
      assert.equal(await page.getByTestId('native-connector-github-connect').isDisabled(), blocked);
      assert.equal(await page.getByTestId('native-connector-google-test').isDisabled(), false);
      assert.match(
        await page.getByTestId('native-connector-provider').filter({ hasText: 'Notion' }).innerText(),
        /Not configured/,
      );
    }
  } finally {
    await stack.stop();
  }
});

test('a failed read shows the recovery box, Retry reads again; a refused address is not opened', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await page.getByTestId('native-me-tab-root').waitFor();
    await serviceFault(stack.service, { method: 'GET', path: '/connectors/my-connections', status: 500 });
    await openConnectors(page);
    await page.getByTestId('native-connectors-recovery').waitFor({ timeout: deadline(10_000) });
    assert.match(await page.getByTestId('native-connectors-service-state').getAttribute('class'), /text-warn/);
    await clearServiceFaults(stack.service);
    await page.getByTestId('native-connectors-recovery').getByRole('button', { name: 'Retry' }).click();
    await page.getByTestId('native-connectors-recovery').waitFor({ state: 'detached' });
    await page.getByTestId('native-connector-google-test').waitFor();

    await serviceFault(stack.service, {
      method: 'POST',
      path: '/connectors/oauth/start',
      status: 200,
      body: { success: true, data: { authorizeUrl: 'file:///etc/passwd' } },
    });
    let pages = 0;
    stack.context.on('page', () => (pages += 1));
    await page.getByTestId('native-connector-github-connect').click();
    await toastShown(page, /^Could not start authorization: /);
    assert.equal(pages, 0);
    assert.equal(await page.getByTestId('native-connector-github-connect').innerText(), 'Connect');
  } finally {
    await stack.stop();
  }
});
