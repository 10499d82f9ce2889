// The AI team page in the built page against dev-service: each action's request body and toast,
// search and paging over a large catalogue, and the profession boards of an empty catalogue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lastSeq, requestBodies, serviceLog, startStack, toastShown } from './lib/index.mjs';

async function openTeam(stack) {
  const page = await stack.open('#/team');
  await page.getByTestId('native-team-tab-root').waitFor();
  return page;
}

const row = (page, testId, name) =>
  page.locator(
    `[data-testid="${testId}"][data-agent-name="${name}"], [data-testid="${testId}"][data-member-name="${name}"]`,
  );

test('the team page adds, opens direct chats, hands tasks and removes with the bodies of the service', async () => {
  const stack = await startStack();
  try {
    const { service } = stack;
    const page = await openTeam(stack);
    await row(page, 'native-current-agent', 'Otto').waitFor();
    assert.equal(await page.getByTestId('native-team-target-group').innerText(), 'Target group · Launch war room');
    assert.match(
      await page.getByTestId('native-team-summary').innerText(),
      /^\d+ joined · 3 addable · 2 in this chat$/,
    );
    // The planner's id is on the board through Mira's source agent.
    const planner = row(page, 'native-catalog-agent', 'planner');
    assert.equal(await planner.getByTestId('native-catalog-agent-add').isDisabled(), true);

    let since = await lastSeq(service);
    await row(page, 'native-catalog-agent', 'legal').getByTestId('native-catalog-agent-add').click();
    await toastShown(page, 'legal joined this chat');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/sessions/ses-group/session-agents', since), [
      {
        name: 'legal',
        roleTitle: 'Contract reviewer',
        baseAgentId: 'cat-legal',
        responsibility: 'Reviews contracts for risk.',
        skillPackageIds: ['contract-review'],
      },
    ]);
    // The new member is on the board now, so the catalogue entry reads "In chat".
    await page.waitForFunction(
      () =>
        document.querySelector(
          '[data-testid="native-catalog-agent"][data-agent-name="legal"] [data-testid="native-catalog-agent-add"]',
        )?.disabled,
    );

    since = await lastSeq(service);
    await row(page, 'native-current-agent', 'Otto').getByTestId('native-team-board-task').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Message Otto in chat');
    const agentWrites = (await serviceLog(service)).filter(
      (e) => e.seq > since && e.method !== 'GET' && /session-agents|direct-session/.test(e.path),
    );
    assert.deepEqual(agentWrites, []);
    // Handed to the composer: taken by a mounted one, else stored for the next one.
    await page.waitForFunction(
      () =>
        localStorage.getItem('varnu.compose.prefill') === '@Otto ' ||
        document.querySelector('textarea')?.value === '@Otto ',
    );

    await page.evaluate(() => (window.location.hash = '#/team'));
    await row(page, 'native-current-agent', 'Otto').getByTestId('native-team-board-remove').click();
    assert.match(await page.getByTestId('native-team-remove-dialog').innerText(), /Remove Otto\?/);
    since = await lastSeq(service);
    await page.getByTestId('native-team-remove-confirm').click();
    await toastShown(page, 'Otto removed from this chat');
    assert.deepEqual(await requestBodies(service, 'PATCH', '/workspace/session-agents/sa-otto', since), [
      { status: 'ARCHIVED' },
    ]);
    await row(page, 'native-current-agent', 'Otto').waitFor({ state: 'detached' });

    since = await lastSeq(service);
    await row(page, 'native-catalog-agent', 'analyst').getByTestId('native-catalog-agent-dm').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Opened chat with analyst');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/direct-session', since), [
      {
        projectId: 'proj-ops',
        memberId: 'cat-analyst',
        name: 'analyst',
        roleTitle: 'Analyst',
        responsibility: 'Reads data and finds trends.',
        skillPackageIds: ['analytics'],
      },
    ]);
  } finally {
    await stack.stop();
  }
});

test('an existing AI of another chat is added and given a task with its own draft', async () => {
  const stack = await startStack();
  try {
    const { service } = stack;
    const page = await openTeam(stack);
    const iris = row(page, 'native-workspace-member', 'Iris');
    await iris.waitFor();
    const since = await lastSeq(service);
    await iris.getByTestId('native-workspace-member-task').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Message Iris in chat');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/sessions/ses-group/session-agents', since), [
      {
        name: 'Iris',
        roleTitle: 'Contract reviewer',
        baseAgentId: 'cat-legal',
        responsibility: 'Contract reviewer',
        skillPackageIds: [],
      },
    ]);
  } finally {
    await stack.stop();
  }
});

test('the remaining row actions: board and existing-AI direct chats, existing-AI add, catalogue task', async () => {
  const stack = await startStack();
  try {
    const { service } = stack;
    const page = await openTeam(stack);
    await row(page, 'native-current-agent', 'Mira').waitFor();

    let since = await lastSeq(service);
    await row(page, 'native-current-agent', 'Mira').getByTestId('native-team-board-dm').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Opened chat with Mira');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/direct-session', since), [
      {
        projectId: 'proj-ops',
        memberId: 'cat-planner',
        name: 'Mira',
        roleTitle: 'Launch planner',
        responsibility: 'Launch planner',
      },
    ]);

    await page.evaluate(() => (window.location.hash = '#/team'));
    const iris = row(page, 'native-workspace-member', 'Iris');
    since = await lastSeq(service);
    await iris.getByTestId('native-workspace-member-dm').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Opened chat with Iris');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/direct-session', since), [
      {
        projectId: 'proj-ops',
        memberId: 'cat-legal',
        name: 'Iris',
        roleTitle: 'Contract reviewer',
        responsibility: 'Contract reviewer',
      },
    ]);

    // The direct chat is current now; the target group is still the project's group.
    await page.evaluate(() => (window.location.hash = '#/team'));
    await page.getByTestId('native-team-target-group').waitFor();
    since = await lastSeq(service);
    await row(page, 'native-workspace-member', 'Iris').getByTestId('native-workspace-member-add').click();
    await toastShown(page, 'Iris joined this chat');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/sessions/ses-group/session-agents', since), [
      {
        name: 'Iris',
        roleTitle: 'Contract reviewer',
        baseAgentId: 'cat-legal',
        responsibility: 'Contract reviewer',
        skillPackageIds: [],
      },
    ]);

    since = await lastSeq(service);
    await row(page, 'native-catalog-agent', 'planner').getByTestId('native-catalog-agent-task').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Message planner in chat');
    assert.deepEqual(await requestBodies(service, 'POST', '/workspace/sessions/ses-group/session-agents', since), [
      {
        name: 'planner',
        roleTitle: 'Planner',
        baseAgentId: 'cat-planner',
        responsibility: 'Turns goals into plans.',
        skillPackageIds: ['planning'],
      },
    ]);
  } finally {
    await stack.stop();
  }
});

test('a direct chat of a project without groups: no target group, Add asks for one, DM still opens', async () => {
  const stack = await startStack({ seed: 'team-no-groups' });
  try {
    const { service } = stack;
    const page = await stack.open('#/chats');
    await page.locator('[data-testid="native-chat-row"][data-session-id="ses-solo-dm"]').click();
    await page.evaluate(() => (window.location.hash = '#/team'));
    await row(page, 'native-catalog-agent', 'legal').waitFor();
    assert.equal(await page.getByTestId('native-team-target-group').count(), 0);
    assert.equal(await page.getByTestId('native-current-agent').count(), 0);
    const summaries = (await serviceLog(service)).filter((e) => e.path === '/workspace/agent-library/summary');
    assert.ok(summaries.some((e) => e.query === ''));

    const since = await lastSeq(service);
    await row(page, 'native-catalog-agent', 'legal').getByTestId('native-catalog-agent-add').click();
    await toastShown(page, 'Pick a group first');
    await row(page, 'native-catalog-agent', 'legal').getByTestId('native-catalog-agent-dm').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Opened chat with legal');
    const writes = (await serviceLog(service)).filter((e) => e.seq > since && e.method === 'POST');
    assert.deepEqual(
      writes.filter((e) => /session-agents|direct-session/.test(e.path)).map((e) => [e.path, e.body.projectId]),
      [['/workspace/direct-session', 'proj-solo']],
    );
  } finally {
    await stack.stop();
  }
});

test('search and paging over a large catalogue', async () => {
  const stack = await startStack({ seed: 'team-library' });
  try {
    const page = await openTeam(stack);
    const rows = page.getByTestId('native-catalog-agent');
    await page.getByTestId('native-team-catalog-load-more').waitFor();
    assert.equal(await rows.count(), 12);
    const live = stack.service.state.catalog.filter((c) => c.enabled !== false && c.rolloutStage === 'v1').length;
    assert.equal(
      await page.getByTestId('native-team-catalog-load-more').innerText(),
      `Show more · ${live - 12} remaining`,
    );
    await page.getByTestId('native-team-catalog-load-more').click();
    assert.equal(await rows.count(), 24);
    assert.equal(await page.locator('[data-agent-name="switched-off"]').count(), 0);

    const search = page.getByTestId('native-team-library-search');
    await search.fill('Support');
    const support = stack.service.state.catalog.filter((c) => c.category === 'support' && c.enabled).length;
    await page.waitForFunction(
      (n) => document.querySelectorAll('[data-testid="native-catalog-agent"]').length === n,
      support,
    );
    assert.match(await page.getByTestId('native-team-summary').innerText(), new RegExp(`^${support} matches`));
    await search.fill('helper');
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="native-catalog-agent"]').length === 12);
    await search.fill('no such helper at all');
    await page.getByText('No AI matched').waitFor();
    await page.getByRole('button', { name: 'Clear search' }).click();
    assert.equal(await search.inputValue(), '');
  } finally {
    await stack.stop();
  }
});

test('an empty catalogue shows the profession boards, whose rows open the preset profile', async () => {
  const stack = await startStack({ seed: 'team-empty-catalog' });
  try {
    const page = await openTeam(stack);
    const boards = page.getByTestId('native-team-preset-boards');
    await boards.waitFor();
    assert.equal(await boards.getByTestId('native-team-preset-member').count(), 52);
    await boards.locator('[data-member-id="risk"]').first().click();
    await page.waitForFunction(() => window.location.hash === '#/team/risk');
    assert.equal(await page.getByTestId('member-profile-name').innerText(), 'Rex');
    assert.equal(await page.getByTestId('member-profile-role').innerText(), 'Risk · Contract Review');
  } finally {
    await stack.stop();
  }
});
