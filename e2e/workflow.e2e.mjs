// The workflow editor drawer, opened from group info, against dev-service: the stored and the
// starter workflow, edits, validation, the saved body as dev-service logs it, the recommended
// template, and the mends (Save waits for the read, the entry key names a kept node, agent keys
// never collide).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deadline, devState, openSeededChat, requestsFor, serviceFault, serviceLog, startStack } from './lib/index.mjs';
import { keepShot, testEachLook } from './lib/shots.mjs';

const configPath = '/workspace/sessions/ses-group/workflow-config';

const saves = (e) => e.method === 'PATCH' && e.path === configPath;

/** Group info is the drawer's only opener: it makes the chat current and shows the Chats page. */
async function openDrawer(stack, { wait = true } = {}) {
  const page = await openSeededChat(stack);
  await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
  await page.getByTestId('group-info-workflow').click();
  await page.getByTestId('native-workflow-drawer-shell').waitFor({ timeout: deadline(5_000) });
  if (wait)
    await page
      .getByTestId('native-workflow-node')
      .first()
      .waitFor({ timeout: deadline(8_000) });
  return page;
}

const node = (page, key) => page.locator(`[data-testid="native-workflow-node"][data-node-key="${key}"]`);
const nodeKeys = (page) =>
  page.$$eval('[data-testid="native-workflow-node"]', (cards) =>
    cards.map((card) => [card.getAttribute('data-node-key'), card.getAttribute('data-node-type')]),
  );

async function routeIs(page, text) {
  await page.waitForFunction(
    (expected) => document.querySelector('[data-testid="native-workflow-default-route"]')?.textContent === expected,
    text,
    { timeout: deadline(5_000) },
  );
}

test('the stored workflow: edits, assignees, the validator, and the save body', async () => {
  const stack = await startStack({ viewport: { width: 1280, height: 900 } });
  try {
    const page = await openDrawer(stack);
    assert.equal(await page.getByTestId('native-workflow-drawer').getAttribute('data-session-id'), 'ses-group');
    assert.deepEqual(await nodeKeys(page), [
      ['agent-1', 'AI'],
      ['agent-2', 'AI'],
      ['review', 'HUMAN_GATE'],
    ]);
    await routeIs(page, 'Mira · Mira');
    assert.equal(await node(page, 'agent-2').getByTestId('native-workflow-node-ai-select').inputValue(), 'sa-otto');
    const reviewTicks = node(page, 'review').getByTestId('native-workflow-human-assignee');
    assert.deepEqual(await reviewTicks.allInnerTexts(), ['QA Operator\nOwner', 'Lee Store Manager\nApprover']);
    assert.equal(await reviewTicks.nth(0).locator('input').isChecked(), true);
    assert.equal(
      await page.getByTestId('native-workflow-init').innerText(),
      'Use recommended workflow · contract-risk-ladder',
    );
    await keepShot(page, 'workflow-1280-en-light');

    // Tick a second human; unticking the only ticked one keeps it.
    await reviewTicks.nth(1).locator('input').check();
    await reviewTicks.nth(0).locator('input').uncheck();
    await reviewTicks.nth(1).locator('input').click();
    assert.equal(await reviewTicks.nth(1).locator('input').isChecked(), true);

    // The entry node without an AI: routing line, warning, Save disabled.
    await node(page, 'agent-1').getByTestId('native-workflow-node-ai-select').selectOption('');
    await routeIs(page, 'Pick an AI for the entry node');
    assert.equal(await page.getByTestId('native-workflow-save-warning').innerText(), '"Mira" needs an AI assignee.');
    assert.equal(await page.getByTestId('native-workflow-save').isDisabled(), true);
    await node(page, 'agent-1').getByTestId('native-workflow-node-ai-select').selectOption('sa-otto');
    await routeIs(page, 'Otto · Mira');
    assert.equal(await page.getByTestId('native-workflow-save-warning').count(), 0);

    // Rename, switch a type, add nodes and remove the middle one.
    await node(page, 'agent-1').getByTestId('native-workflow-node-label').fill('Plan · 规划');
    await routeIs(page, 'Otto · Plan');
    await node(page, 'review').getByTestId('native-workflow-node-type').selectOption('AI');
    assert.equal(await node(page, 'review').getAttribute('data-node-type'), 'AI');
    await page.getByTestId('native-workflow-add-human').click();
    await page.getByTestId('native-workflow-add-ai').click();
    await node(page, 'agent-2').getByTestId('native-workflow-node-remove').click();
    const keys = await nodeKeys(page);
    assert.equal(keys.length, 4);
    assert.deepEqual(keys.slice(0, 2), [
      ['agent-1', 'AI'],
      ['review', 'AI'],
    ]);
    assert.match(keys[2][0], /^native_manual_[0-9a-z]+_4$/);
    assert.equal(keys[2][1], 'HUMAN_GATE');
    assert.match(keys[3][0], /^native_manual_[0-9a-z]+_5$/);

    await page.getByTestId('native-workflow-save').click();
    const [saved] = await requestsFor(stack.service, saves, 'the save');
    const body = saved.body;
    assert.equal(body.entryNodeKey, 'agent-1');
    assert.deepEqual(body.workflowRules, []);
    assert.deepEqual(body.approvalPolicy, { mode: 'HIGH_RISK_ONLY' });
    assert.deepEqual(
      body.workflowNodes.map((n) => [n.key, n.type, n.label]),
      [
        ['agent-1', 'AI', 'Plan · 规划'],
        ['review', 'AI', 'Human review'],
        [keys[2][0], 'HUMAN_GATE', 'Human node 4'],
        [keys[3][0], 'AI', 'AI node 5'],
      ],
    );
    assert.equal(body.workflowNodes[0].agentKey, 'agent-2');
    assert.equal(body.workflowNodes[1].agentKey, 'agent-1');
    assert.equal(body.workflowNodes[1].targetUserIds, undefined);
    assert.deepEqual(body.workflowNodes[2].targetUserIds, ['user-qa']);
    assert.equal(body.workflowNodes[2].approvalTitle, 'Needs human: QA Operator · Human node 4');
    // The edges of the removed node are gone and its neighbours stay unconnected.
    assert.deepEqual(
      body.workflowEdges.map((e) => [e.fromNodeKey, e.toNodeKey]),
      [
        ['review', keys[2][0]],
        [keys[2][0], keys[3][0]],
      ],
    );
    assert.deepEqual(body.agentKeyMap, { 'agent-1': 'sa-mira', 'agent-2': 'sa-otto' });
    assert.equal(saved.status, 200);
    await page.getByTestId('native-workflow-drawer-shell').waitFor({ state: 'detached', timeout: deadline(5_000) });
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Workflow saved' })
      .waitFor({ timeout: deadline(5_000) });
    const state = await devState(stack.service);
    assert.equal(state.workflows['ses-group'].workflowNodes.length, 4);
  } finally {
    await stack.stop();
  }
});

test('a chat without stored nodes gets the starter; closing discards unsaved edits', async () => {
  const stack = await startStack({
    seed: {
      workflows: {
        'ses-group': {
          sessionId: 'ses-group',
          entryNodeKey: null,
          workflowNodes: [],
          workflowEdges: [],
          agentKeyMap: {},
        },
      },
    },
  });
  try {
    const page = await openDrawer(stack);
    assert.deepEqual(await nodeKeys(page), [
      ['native_starter_ai', 'AI'],
      ['native_starter_human', 'HUMAN_GATE'],
    ]);
    await routeIs(page, 'Mira · AI first pass');
    await page.getByTestId('native-workflow-add-ai').click();
    assert.equal((await nodeKeys(page)).length, 3);
    await page.getByTestId('native-workflow-drawer').getByRole('button', { name: 'Cancel' }).click();
    await page.getByTestId('native-workflow-drawer-shell').waitFor({ state: 'detached', timeout: deadline(5_000) });
    assert.equal((await serviceLog(stack.service)).filter(saves).length, 0);
    await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
    await page.getByTestId('group-info-workflow').click();
    await page
      .getByTestId('native-workflow-node')
      .first()
      .waitFor({ timeout: deadline(5_000) });
    assert.equal((await nodeKeys(page)).length, 2);

    await page.getByTestId('native-workflow-save').click();
    const [saved] = await requestsFor(stack.service, saves, 'the starter save');
    assert.equal(saved.body.entryNodeKey, 'native_starter_ai');
    assert.deepEqual(saved.body.agentKeyMap, { native_starter_agent: 'sa-mira' });
    assert.equal(saved.body.workflowNodes[0].agentKey, 'native_starter_agent');
    assert.deepEqual(saved.body.workflowNodes[1].targetUserIds, ['user-qa']);
    assert.deepEqual(saved.body.workflowEdges, [
      { fromNodeKey: 'native_starter_ai', toNodeKey: 'native_starter_human', instruction: 'Hand off for human review' },
    ]);
    assert.equal(saved.status, 200);
  } finally {
    await stack.stop();
  }
});

test('Save waits for the stored workflow: held back during a slow read and after a failed one', async () => {
  const stack = await startStack();
  try {
    await serviceFault(stack.service, { method: 'GET', path: configPath, delayMs: 2_000, times: 1 });
    let page = await openDrawer(stack, { wait: false });
    await page.getByText('Loading workflow...').waitFor({ timeout: deadline(5_000) });
    await routeIs(page, 'Mira · AI first pass');
    assert.equal(await page.getByTestId('native-workflow-save').isDisabled(), true);
    await page.waitForFunction(
      () => !document.querySelector('[data-testid="native-workflow-save"]')?.hasAttribute('disabled'),
      null,
      { timeout: deadline(8_000) },
    );
    assert.deepEqual(
      (await nodeKeys(page)).map(([key]) => key),
      ['agent-1', 'agent-2', 'review'],
    );
    await routeIs(page, 'Mira · Mira');
    await page.close();

    await serviceFault(stack.service, { method: 'GET', path: configPath, status: 500, times: 5 });
    page = await openSeededChat(stack);
    await page.evaluate(() => (window.location.hash = '#/sessions/ses-group/info'));
    await page.getByTestId('group-info-workflow').click();
    await page.getByText('Workflow request failed.').waitFor({ timeout: deadline(10_000) });
    assert.deepEqual(
      (await nodeKeys(page)).map(([key]) => key),
      ['native_starter_ai', 'native_starter_human'],
    );
    assert.equal(await page.getByTestId('native-workflow-save').isDisabled(), true);
    assert.equal((await serviceLog(stack.service)).filter(saves).length, 0);
  } finally {
    await stack.stop();
  }
});

test('a removed entry node saves the first kept key; constructed agent keys never collide', async () => {
  const stack = await startStack({
    seed: {
      workflows: {
        'ses-group': {
          sessionId: 'ses-group',
          entryNodeKey: 'n0',
          workflowRules: [],
          workflowNodes: [
            { key: 'n0', type: 'AI', label: 'Intake', agentKey: 'k0' },
            { key: 'n1', type: 'AI', label: 'Draft', agentKey: 'k0' },
          ],
          workflowEdges: [{ fromNodeKey: 'n0', toNodeKey: 'n1', instruction: 'next' }],
          // A key shaped like the one the editor would build for n1 and Otto, held by Mira.
          agentKeyMap: { k0: 'sa-mira', 'native_n1_sa-otto': 'sa-mira' },
        },
      },
    },
  });
  try {
    const page = await openDrawer(stack);
    await routeIs(page, 'Mira · Intake');
    await node(page, 'n0').getByTestId('native-workflow-node-remove').click();
    await routeIs(page, 'Mira · Draft');
    assert.equal(await node(page, 'n1').getByTestId('native-workflow-node-remove').isDisabled(), true);
    // Mira already holds keys, so picking Otto builds a new one, which must not take Mira's.
    await node(page, 'n1').getByTestId('native-workflow-node-ai-select').selectOption('sa-otto');
    await routeIs(page, 'Otto · Draft');
    await page.getByTestId('native-workflow-save').click();
    const [saved] = await requestsFor(stack.service, saves, 'the save');
    assert.equal(saved.body.entryNodeKey, 'n1');
    assert.equal(saved.body.workflowNodes[0].agentKey, 'native_n1_sa-otto_2');
    assert.deepEqual(saved.body.agentKeyMap, {
      k0: 'sa-mira',
      'native_n1_sa-otto': 'sa-mira',
      'native_n1_sa-otto_2': 'sa-otto',
    });
    assert.deepEqual(saved.body.workflowEdges, []);
    assert.equal(saved.status, 200, 'the service accepts an entry key that names a kept node');
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Workflow saved' })
      .waitFor({ timeout: deadline(5_000) });
  } finally {
    await stack.stop();
  }
});

test('the recommended template replaces the workflow; failed init and save end in toasts', async () => {
  const stack = await startStack();
  try {
    const page = await openDrawer(stack);
    await page.getByTestId('native-workflow-add-ai').click();
    await page.getByTestId('native-workflow-init').click();
    const [applied] = await requestsFor(
      stack.service,
      (e) => e.method === 'POST' && e.path === '/workspace/sessions/ses-group/collaboration-template/apply',
      'the template apply',
    );
    assert.deepEqual(applied.body, { templateId: 'contract-risk-ladder', replaceExisting: true });
    await page
      .getByTestId('native-toast')
      .filter({ hasText: 'Workflow initialized' })
      .waitFor({ timeout: deadline(5_000) });
    await routeIs(page, 'Mira · Reviewer');
    assert.deepEqual(
      (await nodeKeys(page)).map(([key]) => key),
      ['contract-risk-ladder-1', 'contract-risk-ladder-2', 'contract-risk-ladder-gate'],
    );
    assert.equal(await page.getByTestId('native-workflow-drawer-shell').count(), 1);

    await serviceFault(stack.service, {
      method: 'POST',
      path: '/workspace/sessions/ses-group/collaboration-template/apply',
      status: 500,
      times: 1,
    });
    await page.getByTestId('native-workflow-init').click();
    await page
      .getByTestId('native-toast')
      .filter({ hasText: /^Workflow init failed: / })
      .waitFor({ timeout: deadline(5_000) });

    await serviceFault(stack.service, { method: 'PATCH', path: configPath, status: 500, times: 1 });
    await node(page, 'contract-risk-ladder-1').getByTestId('native-workflow-node-label').fill('Screen');
    await page.getByTestId('native-workflow-save').click();
    await page
      .getByTestId('native-toast')
      .filter({ hasText: /^Workflow save failed: / })
      .waitFor({ timeout: deadline(5_000) });
    assert.equal(await page.getByTestId('native-workflow-drawer-shell').count(), 1);
    assert.equal(
      await node(page, 'contract-risk-ladder-1').getByTestId('native-workflow-node-label').inputValue(),
      'Screen',
    );
  } finally {
    await stack.stop();
  }
});

testEachLook(async (stack, shot) => {
  const page = await openDrawer(stack);
  await node(page, 'agent-1').getByTestId('native-workflow-node-ai-select').selectOption('');
  await shot(page, 'workflow');
});
