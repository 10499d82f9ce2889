// Sign-in through the built page: automatic against a local service, by form against a service
// under a non-local host name (mapped to loopback inside chromium).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serviceFault, serviceLog, startStack } from './lib/harness.mjs';

const qaHost = 'api.varnu-qa.test';

test('against the local dev-service the page signs in by itself and opens the chats', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open();
    await page.getByTestId('native-shell').waitFor();
    await page.waitForFunction(() => document.title === 'Varnu · Chats');
    assert.match(page.url(), /#\/chats$/);
    assert.ok(await page.evaluate(() => localStorage.getItem('varnu_auth_token')));
    const logins = (await serviceLog(stack.service)).filter((e) => e.method === 'POST' && e.path === '/auth/login');
    // One attempt, even under React's development double effects.
    assert.equal(logins.length, 1);
    assert.deepEqual(
      { phone: logins[0].body.phone, code: logins[0].body.code },
      { phone: '13800000000', code: '123456' },
    );
    // The request went cross-origin, from the page's own loopback origin.
    assert.equal(logins[0].headers.origin, stack.site.url);
  } finally {
    await stack.stop();
  }
});

test('a stored token that the service refuses leads to the sign-in form without a message', async () => {
  const stack = await startStack({
    backendUrl: (service) => `http://${qaHost}:${service.port}`,
    hostMap: { [qaHost]: '127.0.0.1' },
    storage: { varnu_auth_token: 'vt_not-issued' },
  });
  try {
    const page = await stack.open();
    await page.getByTestId('native-auth-gate').waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem('varnu_auth_token')), null);
    assert.equal(await page.getByRole('alert').count(), 0);
  } finally {
    await stack.stop();
  }
});

test('form sign-in against a non-local host name: the five messages, then success', async () => {
  const stack = await startStack({
    backendUrl: (service) => `http://${qaHost}:${service.port}`,
    hostMap: { [qaHost]: '127.0.0.1' },
  });
  try {
    const page = await stack.open();
    const gate = page.getByTestId('native-auth-gate');
    await gate.waitFor();
    // No automatic attempt and no QA button for a non-local service.
    assert.equal(await page.getByTestId('native-login-local-qa').count(), 0);
    assert.equal(await page.getByTestId('native-login-api').inputValue(), `http://${qaHost}:${stack.service.port}`);

    const attempt = async (email, password) => {
      await page.getByTestId('native-login-email').fill(email);
      await page.getByTestId('native-login-password').fill(password);
      await page.getByTestId('native-login-submit').click();
      await page.waitForFunction(() => {
        const button = document.querySelector('[data-testid="native-login-submit"]');
        return button && !button.disabled && document.querySelector('[role="alert"]');
      });
      return (await page.getByRole('alert').textContent()).trim();
    };

    assert.equal(await attempt('qa@varnu.test', 'wrong'), 'Email or password is incorrect.');
    assert.equal(await attempt('unverified@varnu.test', 'varnu-qa-pass'), 'Email is not verified yet.');
    assert.equal(await attempt('inactive@varnu.test', 'varnu-qa-pass'), 'This account is not active.');
    for (let i = 0; i < 5; i += 1) await attempt('nobody@varnu.test', 'wrong');
    assert.equal(await attempt('nobody@varnu.test', 'wrong'), 'Too many failed attempts. Try again later.');
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/auth/login',
      status: 500,
      body: { success: false },
      times: 1,
    });
    assert.equal(
      await attempt('qa@varnu.test', 'varnu-qa-pass'),
      'Sign-in failed. Check the email, password and API URL.',
    );
    // The fields keep what was typed.
    assert.equal(await page.getByTestId('native-login-email').inputValue(), 'qa@varnu.test');

    await page.getByTestId('native-login-password').fill('varnu-qa-pass');
    await page.getByTestId('native-login-submit').click();
    await page.getByTestId('native-shell').waitFor();
    await page.waitForFunction(() => document.title === 'Varnu · Chats');

    const log = await serviceLog(stack.service);
    assert.equal(log.filter((e) => e.method === 'POST' && e.path === '/auth/login' && e.body?.phone).length, 0);
    const me = log.filter((e) => e.method === 'GET' && e.path === '/auth/me');
    assert.ok(me.length >= 1);
    assert.equal(me.at(-1).headers.host, `${qaHost}:${stack.service.port}`);
  } finally {
    await stack.stop();
  }
});

test('a malformed e-mail is stopped by the form before any request; an empty one asks for credentials', async () => {
  const stack = await startStack({
    backendUrl: (service) => `http://${qaHost}:${service.port}`,
    hostMap: { [qaHost]: '127.0.0.1' },
  });
  try {
    const page = await stack.open();
    await page.getByTestId('native-auth-gate').waitFor();
    await page.getByTestId('native-login-email').fill('not-an-address');
    await page.getByTestId('native-login-password').fill('pw');
    await page.getByTestId('native-login-submit').click();
    assert.equal(await page.getByTestId('native-login-email').evaluate((el) => el.validity.valid), false);
    await page.getByTestId('native-login-email').fill('');
    await page.getByTestId('native-login-submit').click();
    assert.equal((await page.getByRole('alert').textContent()).trim(), 'Enter email and password.');
    const logins = (await serviceLog(stack.service)).filter((e) => e.path === '/auth/login');
    assert.equal(logins.length, 0);
  } finally {
    await stack.stop();
  }
});
