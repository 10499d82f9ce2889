// The company goals drawer from the Me page against dev-service: the default profile, a first
// save creating the memory item, a second save patching it, normalised fields, failures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lastSeq, serviceFault, serviceLog, startStack } from './lib/harness.mjs';
import { deadline } from './lib/deadline.mjs';

const profileTitle = 'Varnu company profile';

async function openCompany(page) {
  await page.getByTestId('native-me-open-company').click();
  await page.getByTestId('native-company-save').waitFor();
}

const writesSince = async (stack, since) =>
  (await serviceLog(stack.service)).filter((e) => e.seq > since && ['POST', 'PATCH'].includes(e.method));
const profileItems = (stack) => stack.service.state.memoryItems.filter((m) => m.title === profileTitle);

test('the default profile is saved first as a new item, then as a patch of the same item', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await openCompany(page);
    assert.equal(profileItems(stack).length, 0);
    const vision = page.getByTestId('native-company-vision');
    assert.ok((await vision.inputValue()).length > 0, 'the default profile has a vision');
    assert.ok(!/[\u4e00-\u9fff]/.test(await vision.inputValue()), 'only the English part shows');

    let since = await lastSeq(stack.service);
    await page.getByTestId('native-company-save').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Company goals saved' }).waitFor();
    let writes = await writesSince(stack, since);
    assert.equal(writes.length, 1);
    assert.match(writes[0].path, /^\/workspace\/projects\/[^/]+\/memory-items$/);
    assert.equal(writes[0].method, 'POST');
    const created = writes[0].body;
    assert.deepEqual(
      [created.title, created.memoryType, created.visibility, created.pinned, created.importanceScore],
      [profileTitle, 'DECISION', 'PROJECT', true, 5],
    );
    const stored = JSON.parse(created.content);
    assert.equal(created.content, JSON.stringify(stored, null, 2));
    assert.ok(/[\u4e00-\u9fff]/.test(stored.vision), 'an unchanged default keeps both languages');
    assert.equal(profileItems(stack).length, 1);

    // Second save: emptied vision and value, a cleared priority, a new goal with a metric.
    await vision.fill('');
    await page.getByTestId('native-company-value').first().fill('   ');
    await page.getByTestId('native-company-priority-title').first().fill('');
    await page.getByTestId('native-company-add-goal').click();
    await page.getByTestId('native-company-goal-title').last().fill('  Ten new stores  ');
    await page.getByTestId('native-company-goal-metric').last().fill('10 by June');
    since = await lastSeq(stack.service);
    await page.getByTestId('native-company-save').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Company goals saved' }).nth(0).waitFor();
    await page.waitForFunction(
      () => document.querySelector('[data-testid="native-company-vision"]')?.value === 'Turn chat into an AI team',
    );
    writes = await writesSince(stack, since);
    assert.equal(writes.length, 1);
    assert.equal(writes[0].method, 'PATCH');
    assert.equal(writes[0].path, `/workspace/memory-items/${profileItems(stack)[0].id}`);
    const patched = JSON.parse(writes[0].body.content);
    assert.equal(patched.vision, 'Turn chat into an AI team');
    assert.equal(patched.values.length, stored.values.length - 1);
    assert.equal(patched.priorities.length, stored.priorities.length - 1);
    assert.deepEqual(
      { title: patched.goals.at(-1).title, metric: patched.goals.at(-1).metric },
      { title: 'Ten new stores', metric: '10 by June' },
    );
    assert.equal(profileItems(stack).length, 1, 'no second item');
    assert.equal(await page.getByTestId('native-company-value').count(), stored.values.length - 1);
  } finally {
    await stack.stop();
  }
});

test('a failed save keeps the edits; a failed lookup shows the default profile', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await openCompany(page);
    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/projects/*/memory-items',
      status: 500,
      times: 1,
    });
    await page.getByTestId('native-company-mission').fill('Keep every store stocked');
    await page.getByTestId('native-company-save').click();
    await page
      .getByTestId('native-toast')
      .filter({ hasText: /^Save failed: ApiRequestError: / })
      .waitFor();
    assert.equal(await page.getByTestId('native-company-mission').inputValue(), 'Keep every store stocked');
    assert.equal(profileItems(stack).length, 0);

    await page.getByTestId('native-company-save').click();
    await page.getByTestId('native-toast').filter({ hasText: 'Company goals saved' }).waitFor();
    assert.equal(JSON.parse(profileItems(stack)[0].content).mission, 'Keep every store stocked');

    // Only the profile lookup fails: the read falls back to the default profile.
    await serviceFault(stack.service, {
      method: 'GET',
      path: '/workspace/projects/*/memory-items',
      query: { q: profileTitle },
      status: 500,
    });
    const fresh = await stack.open('#/me');
    await openCompany(fresh);
    assert.notEqual(await fresh.getByTestId('native-company-mission').inputValue(), 'Keep every store stocked');
    const lookups = (await serviceLog(stack.service)).filter(
      (e) =>
        e.method === 'GET' && /memory-items$/.test(e.path) && new URLSearchParams(e.query).get('q') === profileTitle,
    );
    assert.ok(lookups.at(-1).status === 500);
  } finally {
    await stack.stop();
  }
});

test('a failed read shows the danger notice and no form', async () => {
  const stack = await startStack();
  try {
    await serviceFault(stack.service, { method: 'GET', path: '/workspace/projects', status: 500 });
    const page = await stack.open('#/me');
    await page.getByTestId('native-me-tab-root').waitFor();
    await page.getByTestId('native-me-open-company').click();
    await page
      .getByTestId('native-company-drawer')
      .getByText('Company goals request failed.')
      .waitFor({ timeout: deadline(10_000) });
    assert.equal(await page.getByTestId('native-company-save').count(), 0);
  } finally {
    await stack.stop();
  }
});
