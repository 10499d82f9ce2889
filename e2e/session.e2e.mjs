// The edges of a session: a sign-in check that keeps failing never loops sign-ins and says why, a token the page
// could not send is refused at sign-in, keys typed at the sign-in page never reach the composer, and one sign-out
// is one sign-out (one "varnu-auth-changed", no call without a token after it, one automatic sign-in).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  clearServiceFaults,
  deadline,
  lastSeq,
  openSeededChat,
  quietFor,
  requestsFor,
  serviceFault,
  serviceLog,
  startStack,
  waitFor,
} from './lib/index.mjs';
import { testEachLook } from './lib/shots.mjs';

const qaHost = 'api.varnu-qa.test';
const isLogin = (e) => e.method === 'POST' && e.path === '/auth/login';
const tokenKey = 'varnu_auth_token';

async function logins(stack, since = 0) {
  return (await serviceLog(stack.service)).filter((e) => isLogin(e) && e.seq > since);
}

async function signOutFromMe(page) {
  await page.evaluate(() => (window.location.hash = '#/me'));
  await page.getByTestId('native-me-sign-out').click();
  await page.getByTestId('native-me-sign-out-confirm').click();
}

const checkLine = (page) => page.getByTestId('native-login-check-error');

test('a sign-in check that keeps failing signs in once per failure, says why, and recovers with one press', async () => {
  const stack = await startStack();
  try {
    await serviceFault(stack.service, { method: 'GET', path: '/auth/me', status: 500 });
    const page = await stack.open('#/chats');
    await checkLine(page).waitFor({ timeout: deadline(20_000) });
    assert.equal((await checkLine(page).innerText()).trim(), 'Could not confirm the sign-in: injected status 500');
    // Unchecked, the page signed in hundreds of times a minute here.
    await quietFor(5_000, 'the sign-ins a failing check would bring');
    const early = await logins(stack);
    assert.ok(early.length >= 1 && early.length <= 2, `${early.length} sign-ins while the check fails`);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), tokenKey), null);

    // An HTML error page: the form still signs in, the check fails again and says so; the language follows.
    await serviceFault(stack.service, {
      method: 'GET',
      path: '/auth/me',
      status: 503,
      body: '<html><body><h1>503 Service Unavailable</h1>\n<p>upstream down</p></body></html>',
    });
    const beforeForm = await lastSeq(stack.service);
    await page.getByTestId('native-login-email').fill('qa@varnu.test');
    await page.getByTestId('native-login-password').fill('varnu-qa-pass');
    await page.getByTestId('native-login-submit').click();
    await page
      .locator('[data-testid="native-login-check-error"]', { hasText: 'GET /auth/me failed (503)' })
      .waitFor({ timeout: deadline(20_000) });
    assert.equal(
      (await checkLine(page).innerText()).trim(),
      'Could not confirm the sign-in: GET /auth/me failed (503)',
    );
    await page.getByRole('button', { name: '中' }).click();
    assert.equal((await checkLine(page).innerText()).trim(), '无法确认登录状态：GET /auth/me failed (503)');
    await quietFor(4_000, 'the sign-ins a failing check would bring');
    const afterForm = await logins(stack, beforeForm);
    assert.equal(afterForm.length, 1, 'the form sign-in only');
    assert.ok(afterForm[0].body.email, 'made by the form');
    assert.ok((await logins(stack)).length <= 3);

    // The service is well again: one press of the QA button signs in and the check passes.
    await clearServiceFaults(stack.service);
    await page.getByTestId('native-login-local-qa').click();
    await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
    await page.getByTestId('native-chat-input').waitFor({ timeout: deadline(20_000) });
    assert.ok(await page.evaluate((key) => localStorage.getItem(key), tokenKey));
  } finally {
    await stack.stop();
  }
});

for (const [what, token] of [
  ['longer than 8 KiB', `vt_${'x'.repeat(9000)}`],
  ['with a control character', 'vt_bell\u0007rings'],
]) {
  test(`a sign-in that hands out a token ${what} is refused with a message and stores nothing`, async () => {
    const stack = await startStack();
    try {
      await serviceFault(stack.service, {
        method: 'POST',
        path: '/auth/login',
        status: 200,
        body: { success: true, data: { token, csrfToken: 'vc_fine' } },
      });
      const page = await stack.open('#/chats');
      const alert = page.getByRole('alert');
      await alert.waitFor({ timeout: deadline(20_000) });
      assert.equal(
        (await alert.innerText()).trim(),
        'The service sent a sign-in token that cannot be used. Check the API URL.',
      );
      await quietFor(3_000, 'the sign-ins a refused token would bring');
      assert.equal((await logins(stack)).length, 1);
      const stored = await page.evaluate(() => [
        localStorage.getItem('varnu_auth_token'),
        localStorage.getItem('varnu_csrf_token'),
      ]);
      assert.deepEqual(stored, [null, null]);
      // The QA button gives the same clear message.
      await page.getByTestId('native-login-local-qa').click();
      await waitFor(async () => (await logins(stack)).length === 2, { what: 'the pressed sign-in' });
      await page.getByTestId('native-login-local-qa').and(page.locator(':enabled')).waitFor();
      assert.match(await alert.innerText(), /sign-in token that cannot be used/);
      assert.equal(await page.evaluate(() => localStorage.getItem('varnu_auth_token')), null);
    } finally {
      await stack.stop();
    }
  });
}

test('keys typed at the sign-in page never reach the composer; keys typed at the check view do', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    const input = page.getByTestId('native-chat-input');
    // The automatic sign-in after the sign-out fails: the sign-in page stays, over #/chats.
    await serviceFault(stack.service, { method: 'POST', path: '/auth/login', status: 500, body: { error: 'DOWN' } });
    await signOutFromMe(page);
    await page.getByRole('alert').waitFor({ timeout: deadline(20_000) });
    assert.match(page.url(), /#\/chats$/);

    await page.getByTestId('native-auth-gate').click({ position: { x: 5, y: 5 } });
    await page.keyboard.type('hunter2-PASSWORD');
    await clearServiceFaults(stack.service);
    // The check after this sign-in takes a while; what is typed meanwhile is meant for the page.
    await serviceFault(stack.service, { method: 'GET', path: '/auth/me', delayMs: 2500, times: 1 });
    // A keyboard sign-in: Tab to the QA button, Enter.
    await waitFor(
      async () => {
        await page.keyboard.press('Tab');
        return page.evaluate(() => document.activeElement?.getAttribute('data-testid') === 'native-login-local-qa');
      },
      { what: 'the QA button focused by Tab' },
    );
    await page.keyboard.press('Enter');
    await page.getByTestId('native-auth-checking').waitFor({ timeout: deadline(20_000) });
    await page.keyboard.type('kept');
    await input.waitFor({ timeout: deadline(20_000) });
    await waitFor(async () => (await input.inputValue()) === 'kept' || null, {
      timeoutMs: 5_000,
      what: 'the keys typed at the check view in the composer',
    }).catch(async (error) => {
      assert.equal(await input.inputValue(), 'kept', error.message);
    });
  } finally {
    await stack.stop();
  }
});

test('against a service that is not local, a sign-out is one event and sends no call without a token', async () => {
  const stack = await startStack({
    backendUrl: (service) => `http://${qaHost}:${service.port}`,
    hostMap: { [qaHost]: '127.0.0.1' },
  });
  try {
    await stack.context.addInitScript(() => {
      window.__authChanges = 0;
      window.addEventListener('varnu-auth-changed', () => (window.__authChanges += 1));
    });
    const page = await stack.open('#/me');
    await page.getByTestId('native-login-email').fill('qa@varnu.test');
    await page.getByTestId('native-login-password').fill('varnu-qa-pass');
    await page.getByTestId('native-login-submit').click();
    await page.getByTestId('native-me-tab-root').waitFor({ timeout: deadline(20_000) });
    // The page's secondary reads and the navigation's warm-ups have started.
    await requestsFor(stack.service, (e) => e.path.includes('providers'), 'the late reads');
    const before = await page.evaluate(() => window.__authChanges);
    const since = await lastSeq(stack.service);

    await page.getByTestId('native-me-sign-out').click();
    await page.getByTestId('native-me-sign-out-confirm').click();
    await page.getByTestId('native-auth-gate').waitFor({ timeout: deadline(20_000) });
    assert.match(page.url(), /#\/chats$/);
    await quietFor(3_000, 'the calls the old view would still make');
    assert.equal((await page.evaluate(() => window.__authChanges)) - before, 1);
    const tokenless = (await serviceLog(stack.service)).filter(
      (e) => e.seq > since && e.method !== 'OPTIONS' && !e.headers.authorization,
    );
    assert.deepEqual(
      tokenless.map((e) => `${e.method} ${e.path}`),
      [],
    );
    assert.equal(await page.getByRole('alert').count(), 0);
  } finally {
    await stack.stop();
  }
});

test('ten sign-outs against a local service make ten automatic sign-ins', async () => {
  const stack = await startStack();
  try {
    const page = await openSeededChat(stack);
    for (let round = 1; round <= 10; round += 1) {
      const since = await lastSeq(stack.service);
      const token = await page.evaluate((key) => localStorage.getItem(key), tokenKey);
      await signOutFromMe(page);
      await waitFor(
        async () => {
          const now = await page.evaluate((key) => localStorage.getItem(key), tokenKey);
          return now && now !== token;
        },
        { timeoutMs: 20_000, what: `the sign-in after sign-out ${round}` },
      );
      await page.getByTestId('native-chat-input').waitFor({ timeout: deadline(20_000) });
      // The chats page has loaded with the new token; a second sign-in would have come by now.
      await requestsFor(stack.service, (e) => e.seq > since && e.path === '/auth/me', 'the check of the new sign-in');
      await quietFor(500, 'a second sign-in racing the first');
      const made = await logins(stack, since);
      assert.equal(made.length, 1, `sign-out ${round} made ${made.length} sign-ins`);
    }
  } finally {
    await stack.stop();
  }
});

testEachLook(async (stack, shot) => {
  await serviceFault(stack.service, { method: 'GET', path: '/auth/me', status: 500 });
  const page = await stack.open('#/chats');
  await checkLine(page).waitFor({ timeout: deadline(20_000) });
  await shot(page, 'signin-check-failed');
});
