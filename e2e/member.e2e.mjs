// The AI member profile in the built page against dev-service: a board agent's and a preset
// member's profile, the growth profile and skill contract save bodies, and a quick second save that
// the client serialises so both are kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lastSeq, requestBodies, startStack, toastShown } from './lib/index.mjs';

/** Opens the team page and a board agent's profile from it, which makes the group current. */
async function openBoardProfile(stack, name) {
  const page = await stack.open('#/team');
  const agentRow = page.locator(`[data-testid="native-current-agent"][data-agent-name="${name}"]`);
  await agentRow.getByTestId('native-team-board-profile').click();
  await page.getByTestId('member-profile-name').waitFor();
  return page;
}

test('a board agent profile shows its identity, activity and the chat tasks', async () => {
  const stack = await startStack();
  try {
    const page = await openBoardProfile(stack, 'Mira');
    assert.equal(await page.evaluate(() => window.location.hash), '#/team/cat-planner');
    assert.equal(await page.getByTestId('member-profile-name').innerText(), 'Mira');
    assert.equal(await page.getByTestId('member-profile-role').innerText(), 'Launch planner · Current chat');
    await page.getByText('running · Draft the launch checklist').waitFor();
    await page.getByTestId('member-growth-execution-task').first().waitFor();
    const titles = await page.getByTestId('member-growth-execution-task').allInnerTexts();
    assert.ok(titles.some((t) => t.includes('Draft the launch checklist')));
    assert.ok(titles.every((t) => !t.includes('Invalid Date')));
    await page.getByTestId('member-growth-execution-task').first().click();
    await page.getByTestId('native-task-audit-drawer').waitFor();
  } finally {
    await stack.stop();
  }
});

test('a preset member profile opens a direct chat the service knows', async () => {
  const stack = await startStack({ seed: 'team-empty-catalog' });
  try {
    const page = await openBoardProfile(stack, 'Otto');
    await page.evaluate(() => (window.location.hash = '#/team/risk'));
    await page.waitForFunction(
      () => document.querySelector('[data-testid="member-profile-name"]')?.textContent === 'Rex',
    );
    const since = await lastSeq(stack.service);
    await page.getByTestId('native-profile-direct-chat').click();
    await page.waitForFunction(() => window.location.hash === '#/chats');
    await toastShown(page, 'Opened chat with Rex');
    assert.deepEqual(await requestBodies(stack.service, 'POST', '/workspace/direct-session', since), [
      { projectId: 'proj-ops', memberId: 'risk', name: 'Rex', roleTitle: 'Risk', responsibility: 'Risk' },
    ]);
  } finally {
    await stack.stop();
  }
});

test('growth profile and skill contract saves: their bodies, and two quick saves both kept', async () => {
  const stack = await startStack();
  try {
    const { service } = stack;
    const page = await openBoardProfile(stack, 'Otto');
    await page.getByTestId('member-growth-tags').fill('tone,, numbers ,');
    await page.getByTestId('member-growth-depth').selectOption('8');
    await page.getByTestId('member-growth-pinned-toggle').click();
    await page.getByTestId('member-skill-contract-note').fill('  Show the source table  ');
    const since = await lastSeq(service);
    // Both saves start before either has written.
    await page.evaluate(() => {
      document.querySelector('[data-testid="member-growth-save"]').click();
      document.querySelector('[data-testid="member-skill-contract-save"]').click();
    });
    await toastShown(page, 'Growth profile saved');
    await toastShown(page, 'Skill contract tuned');

    const patches = await requestBodies(service, 'PATCH', '/workspace/sessions/ses-group/memory', since);
    assert.equal(patches.length, 2);
    const [first, second] = patches;
    assert.deepEqual(Object.keys(first).sort(), ['confirmedFacts', 'openQuestions', 'preferredStyle', 'summaryText']);
    const growth = first.preferredStyle.agentGrowthProfiles['cat-analyst'];
    assert.deepEqual(
      { ...growth, updatedAt: undefined },
      {
        agentId: 'cat-analyst',
        agentName: 'Otto',
        perspectiveLabel: 'Otto remembers how to work with me',
        preferredTags: ['tone', 'numbers'],
        maxProjectMemoryItems: 8,
        useSessionMemory: true,
        useProjectMemory: true,
        pinnedOnly: true,
        updatedAt: undefined,
        source: 'native-member-profile',
      },
    );
    assert.match(growth.updatedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    // The second write was made from the first one's result.
    assert.deepEqual(second.preferredStyle.agentGrowthProfiles, first.preferredStyle.agentGrowthProfiles);
    assert.deepEqual(
      { ...second.preferredStyle.agentSkillContracts['cat-analyst'], updatedAt: undefined },
      {
        agentId: 'cat-analyst',
        agentName: 'Otto',
        professionLabel: 'Current chat',
        skillPackageId: 'current chat-role-contract',
        skillPackageLabel: 'Data analyst',
        note: 'Show the source table',
        updatedAt: undefined,
        source: 'native-member-profile',
      },
    );
    const stored = stack.service.state.sessionMemory['ses-group'].preferredStyle;
    assert.ok(stored.agentGrowthProfiles['cat-analyst'] && stored.agentSkillContracts['cat-analyst']);

    const receipts = await requestBodies(service, 'POST', '/workspace/sessions/ses-group/tool-result', since);
    const byTool = Object.fromEntries(receipts.map((r) => [r.toolName, r]));
    assert.deepEqual(
      { ...byTool['varnu-agent-growth-profile'] },
      {
        title: "Otto's growth profile was saved",
        text: 'Otto will use the selected memory scope, priority tags, and depth for future private chat, group work, and workflow routing.',
        workPackageKind: 'memory_training',
        sessionAgentId: 'sa-otto',
        targetAgentName: 'Otto',
        toolName: 'varnu-agent-growth-profile',
        source: 'varnu-native-member-profile',
        status: 'SUCCESS',
      },
    );
    assert.deepEqual(byTool['varnu-agent-skill-contract-edit'].activatedSkillPackageIds, [
      'current chat-role-contract',
    ]);
    assert.equal(
      byTool['varnu-agent-skill-contract-edit'].text,
      "Otto's skill contract was tuned: Show the source table. Future routing and decision basis will use this edit.",
    );
    // The refetched memory refills the editors from what was saved.
    await page.waitForFunction(
      () => document.querySelector('[data-testid="member-skill-contract-note"]')?.value === 'Show the source table',
    );
    await page.getByText(/Last skill sync: /).waitFor();
  } finally {
    await stack.stop();
  }
});
