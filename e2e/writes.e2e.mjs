// A double click on every write button, against dev-service: both clicks in one task (before any render could
// show the first as busy) while the service holds its answer. A write whose button is busy while it runs sends
// once and says so once; a button the views leave enabled while its write runs sends twice (the row quotes why).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addFailedTask,
  failedTask,
  openTaskAudit,
  deadline,
  lastSeq,
  openSeededChat,
  requestsFor,
  serviceFault,
  serviceLog,
  startStack,
  toastShown,
} from './lib/index.mjs';

/** Long enough that both clicks' requests reach the service before the first answer leaves it. */
const heldMs = 1_500;

async function shell(stack, hash) {
  const page = await stack.open(hash);
  await page.getByTestId('native-shell').waitFor({ timeout: deadline(20_000) });
  return page;
}

/** Opens a drawer from the group chat's info page, which makes the chat and its project current. */
async function fromGroupInfo(stack, label, key) {
  const page = await shell(stack, '#/sessions/ses-group/info');
  // Once the chat's settings are in, the drawer opens on its project.
  await page
    .getByTestId('group-info-title')
    .filter({ hasText: 'Launch war room' })
    .waitFor({ timeout: deadline(8_000) });
  await page.getByRole('button', { name: label }).first().click();
  await page.getByTestId(`native-${key}-drawer-shell`).waitFor({ timeout: deadline(5_000) });
  return page;
}

async function fromMe(stack, opener, key) {
  const page = await shell(stack, '#/me');
  await page.getByTestId(opener).click();
  await page.getByTestId(`native-${key}-drawer`).waitFor({ timeout: deadline(5_000) });
  return page;
}

const receiptShown = (text) => (page) =>
  page.waitForFunction(
    (want) => document.querySelector('[data-testid="native-schedule-action-receipt"]')?.textContent === want,
    text,
    { timeout: deadline(10_000) },
  );

const scheduleRow = (page, text) => page.getByTestId('native-schedule-item').filter({ hasText: text });
const scheduleId = (stack, text) => stack.service.state.schedules.find((s) => s.promptText === text).id;
const teamRow = (page, testId, name) =>
  page.locator(
    `[data-testid="${testId}"][data-agent-name="${name}"], [data-testid="${testId}"][data-member-name="${name}"]`,
  );
async function memberProfile(stack, name) {
  const page = await shell(stack, '#/team');
  await teamRow(page, 'native-current-agent', name).getByTestId('native-team-board-profile').click();
  await page.getByTestId('member-profile-name').waitFor({ timeout: deadline(8_000) });
  return page;
}
const chatCard = (page, text) => page.locator('[data-testid="native-inline-card"]', { hasText: text });

// Each row: how to reach the button (open resolves with the page and the button), the request it sends (the
// answer held), what it says once it is done, and how many requests the double click sends.
const rows = [
  {
    write: 'memory drawer "Save to memory"',
    request: { method: 'POST', path: '/workspace/projects/proj-ops/memory-items' },
    toast: 'Memory saved',
    sends: 1,
    async open(stack) {
      const page = await fromGroupInfo(stack, 'What AI remembers', 'memory');
      await page.getByTestId('native-memory-add-input').fill('Ship on Fridays only after QA');
      return { page, button: page.getByTestId('native-memory-add') };
    },
  },
  {
    write: 'memory row "Delete"',
    request: { method: 'DELETE', path: '/workspace/memory-items/*' },
    toast: 'Memory removed',
    sends: 1,
    async open(stack) {
      const page = await fromGroupInfo(stack, 'What AI remembers', 'memory');
      const item = page.getByTestId('native-memory-item').first();
      await item.waitFor({ timeout: deadline(8_000) });
      return { page, button: item.getByRole('button', { name: 'Delete' }) };
    },
  },
  {
    write: 'outputs "Save memory"',
    request: { method: 'POST', path: '/workspace/projects/proj-ops/memory-items' },
    toast: 'Output saved to memory',
    sends: 1,
    async open(stack) {
      const page = await fromGroupInfo(stack, 'Files & outputs', 'artifacts');
      const item = page.getByTestId('native-artifact-item').filter({ hasText: 'pricing-comparison.xlsx' });
      await item.waitFor({ timeout: deadline(8_000) });
      return { page, button: item.getByTestId('native-artifact-save-memory') };
    },
  },
  {
    write: 'team removal sheet "Remove"',
    request: { method: 'PATCH', path: '/workspace/session-agents/sa-otto' },
    toast: 'Otto removed from this chat',
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/team');
      await teamRow(page, 'native-current-agent', 'Otto').getByTestId('native-team-board-remove').click();
      return { page, button: page.getByTestId('native-team-remove-confirm') };
    },
  },
  {
    write: 'task audit "Retry task"',
    request: { method: 'POST', path: '/workspace/tasks/task-import/retry' },
    toast: 'Task queued again',
    sends: 1,
    async open(stack) {
      await addFailedTask(stack.service);
      const page = await openSeededChat(stack);
      await openTaskAudit(page, failedTask.title);
      return { page, button: page.getByTestId('task-replay-retry') };
    },
  },
  {
    write: 'group info "Save" of the rename',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group' },
    toast: 'Group renamed',
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      await page.getByTestId('group-info-rename').click();
      await page.getByTestId('group-info-rename-input').fill('Launch room');
      return { page, button: page.getByTestId('group-info-rename-confirm') };
    },
  },
  {
    write: 'group info "Archive" of the confirmation',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group' },
    toast: 'Group archived',
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      await page.getByTestId('group-info-archive').click();
      return { page, button: page.getByTestId('group-info-action-confirm') };
    },
  },
  {
    write: 'schedules "Create"',
    request: { method: 'POST', path: '/schedules' },
    says: receiptShown('Scheduled handoff created'),
    sends: 1,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-schedules', 'schedules');
      return { page, button: page.getByTestId('native-schedule-create') };
    },
  },
  {
    write: 'templates "Use"',
    request: { method: 'POST', path: '/workspace/sessions' },
    toast: /^Started /,
    sends: 1,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-templates', 'templates');
      const use = page.getByTestId('native-template-use').first();
      await use.waitFor({ timeout: deadline(8_000) });
      return { page, button: use };
    },
  },
  {
    write: 'company goals "Save company goals"',
    request: { method: '*', path: '/workspace/**/memory-items*' },
    writes: (e) => (e.method === 'POST' || e.method === 'PATCH') && /memory-items/.test(e.path),
    toast: 'Company goals saved',
    sends: 1,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-company', 'company');
      const save = page.getByTestId('native-company-save');
      await save.waitFor({ timeout: deadline(8_000) });
      return { page, button: save };
    },
  },
  {
    write: 'AI member profile "Chat 1:1"',
    request: { method: 'POST', path: '/workspace/direct-session' },
    toast: /^Opened chat with /,
    sends: 1,
    async open(stack) {
      const page = await memberProfile(stack, 'Mira');
      const direct = page.getByTestId('native-profile-direct-chat');
      await direct.waitFor({ timeout: deadline(8_000) });
      return { page, button: direct };
    },
  },
  {
    write: 'group info "Leave" of the confirmation',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group' },
    toast: 'Left group',
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      await page.getByTestId('group-info-leave').click();
      return { page, button: page.getByTestId('group-info-action-confirm') };
    },
  },
  {
    write: 'connectors "Test"',
    request: { method: 'POST', path: '/connectors/google/test' },
    toast: 'Authorization verified: qa@varnu.test',
    sends: 1,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-connectors', 'connectors');
      return { page, button: page.getByTestId('native-connector-google-test') };
    },
  },
  {
    write: 'connectors "Remove"',
    request: { method: 'DELETE', path: '/connectors/google' },
    toast: 'Disconnected',
    sends: 1,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-connectors', 'connectors');
      return { page, button: page.getByTestId('native-connector-google-disconnect') };
    },
  },
  {
    write: 'workflow "Save"',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group/workflow-config' },
    toast: 'Workflow saved',
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      await page.getByTestId('group-info-workflow').click();
      await page
        .getByTestId('native-workflow-node')
        .first()
        .waitFor({ timeout: deadline(8_000) });
      const save = page.getByTestId('native-workflow-save');
      await page.waitForFunction(
        () => document.querySelector('[data-testid="native-workflow-save"]')?.disabled === false,
        null,
        { timeout: deadline(8_000) },
      );
      return { page, button: save };
    },
  },
  {
    write: 'team catalogue "Add"',
    request: { method: 'POST', path: '/workspace/sessions/ses-group/session-agents' },
    toast: 'legal joined this chat',
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/team');
      const add = teamRow(page, 'native-catalog-agent', 'legal').getByTestId('native-catalog-agent-add');
      return { page, button: add };
    },
  },
  {
    write: 'team catalogue "DM"',
    request: { method: 'POST', path: '/workspace/direct-session' },
    toast: /^Opened chat with /,
    sends: 1,
    async open(stack) {
      const page = await shell(stack, '#/team');
      return { page, button: teamRow(page, 'native-catalog-agent', 'analyst').getByTestId('native-catalog-agent-dm') };
    },
  },
  {
    write: 'AI member profile "Add to current group"',
    request: { method: 'POST', path: '/workspace/sessions/ses-group/session-agents' },
    toast: 'Added to current group',
    sends: 1,
    async open(stack) {
      const page = await memberProfile(stack, 'Mira');
      return { page, button: page.getByTestId('native-profile-add-group') };
    },
  },
  {
    write: 'growth profile "Save growth profile"',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group/memory' },
    toast: 'Growth profile saved',
    sends: 1,
    async open(stack) {
      const page = await memberProfile(stack, 'Otto');
      return { page, button: page.getByTestId('member-growth-save') };
    },
  },
  {
    write: 'skill contract "Save"',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group/memory' },
    toast: 'Skill contract tuned',
    sends: 1,
    async open(stack) {
      const page = await memberProfile(stack, 'Otto');
      await page.getByTestId('member-skill-contract-note').fill('Show the source table');
      return { page, button: page.getByTestId('member-skill-contract-save') };
    },
  },
  {
    write: 'approval card "Approve"',
    why: 'Pressing "Approve" twice before the events refresh sends the decision twice',
    request: { method: 'POST', path: '/workspace/action-approvals/appr-discount/approve' },
    toast: 'Approved',
    sends: 2,
    async open(stack) {
      const page = await openSeededChat(stack);
      return { page, button: chatCard(page, 'Publishing a 15% discount').getByRole('button', { name: 'Approve' }) };
    },
  },
  {
    write: 'approvals page "Not now"',
    why: 'while a decision is on its way the card stays and can be pressed again',
    request: { method: 'POST', path: '/workspace/action-approvals/appr-discount/reject' },
    toast: 'Holding off',
    sends: 2,
    async open(stack) {
      const page = await stack.open('#/approvals');
      const card = page.locator('[data-testid="native-approval-card"][data-approval-id="appr-discount"]');
      await card.waitFor({ timeout: deadline(20_000) });
      return { page, button: card.getByTestId('native-approval-reject') };
    },
  },
  {
    write: 'schedules "Pause"',
    why: 'These buttons are not disabled while an action runs.',
    request: { method: 'PATCH', path: '/schedules/*' },
    says: receiptShown('Schedule paused'),
    sends: 2,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-schedules', 'schedules');
      const row = page.locator('[data-testid="native-schedule-item"]', {
        has: page.getByTestId('native-schedule-toggle').filter({ hasText: 'Pause' }),
      });
      await row.first().waitFor({ timeout: deadline(8_000) });
      return { page, button: row.first().getByTestId('native-schedule-toggle') };
    },
  },
  {
    write: 'schedules "Run now"',
    why: 'These buttons are not disabled while an action runs.',
    request: { method: 'POST', path: '/schedules/*/run-now' },
    says: receiptShown('Schedule run queued'),
    sends: 2,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-schedules', 'schedules');
      const row = scheduleRow(page, 'Friday stock check');
      await row.waitFor({ timeout: deadline(8_000) });
      assert.ok(scheduleId(stack, 'Friday stock check'));
      return { page, button: row.getByTestId('native-schedule-run-now') };
    },
  },
  {
    write: 'schedules "Resume"',
    why: 'These buttons are not disabled while an action runs.',
    request: { method: 'PATCH', path: '/schedules/*' },
    says: receiptShown('Schedule resumed'),
    sends: 2,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-schedules', 'schedules');
      const row = scheduleRow(page, 'Friday stock check');
      await row.waitFor({ timeout: deadline(8_000) });
      return { page, button: row.getByTestId('native-schedule-toggle') };
    },
  },
  {
    write: 'schedules "Delete"',
    why: 'These buttons are not disabled while an action runs.',
    request: { method: 'DELETE', path: '/schedules/*' },
    says: receiptShown('Schedule deleted'),
    sends: 2,
    async open(stack) {
      const page = await fromMe(stack, 'native-me-open-schedules', 'schedules');
      const row = scheduleRow(page, 'Friday stock check');
      await row.waitFor({ timeout: deadline(8_000) });
      return { page, button: row.getByTestId('native-schedule-delete') };
    },
  },
  {
    write: 'group info "When AI tells you" row',
    why: 'the rows are not disabled while a change runs',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group' },
    toast: 'Report style updated',
    sends: 2,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      return { page, button: page.getByTestId('group-info-report-policy') };
    },
  },
  {
    write: 'group info "When AI asks first" row',
    why: 'the rows are not disabled while a change runs',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group' },
    toast: 'Approval style updated',
    sends: 2,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      return { page, button: page.getByTestId('group-info-governance-level') };
    },
  },
  {
    write: 'group info "Pin chat" row',
    why: 'the rows are not disabled while a change runs',
    request: { method: 'PATCH', path: '/workspace/sessions/ses-group' },
    toast: /^Chat (un)?pinned$/,
    sends: 2,
    async open(stack) {
      const page = await shell(stack, '#/sessions/ses-group/info');
      const pin = page.getByTestId('group-info-pin');
      await pin.filter({ hasText: /On|Off/ }).waitFor({ timeout: deadline(8_000) });
      return { page, button: pin };
    },
  },
];

const matches = (pattern) => new RegExp(`^${pattern.replace(/\*\*/g, '.+').replace(/\*/g, '[^/]+')}$`);

for (const row of rows) {
  const why = row.why ? ` ("${row.why}")` : '';
  test(`${row.write}: a double click while the answer is held sends ${row.sends}${why}`, async () => {
    const stack = await startStack({ viewport: { width: 1280, height: 800 } });
    try {
      const { page, button } = await row.open(stack);
      await button.waitFor({ timeout: deadline(8_000) });
      assert.equal(await button.isEnabled(), true, 'the button takes the first click');
      const since = await lastSeq(stack.service);
      await serviceFault(stack.service, { ...row.request, delayMs: heldMs });
      const path = matches(row.request.path);
      const sent =
        row.writes ?? ((e) => (row.request.method === '*' || e.method === row.request.method) && path.test(e.path));
      const ours = (e) => e.seq > since && e.method !== 'OPTIONS' && sent(e);

      // Both clicks in one task: nothing renders between them.
      await button.evaluate((element) => {
        element.click();
        element.click();
      });

      if (row.sends === 2) await requestsFor(stack.service, ours, row.write, 2);
      if (row.toast !== undefined) await toastShown(page, row.toast, 15_000);
      else await row.says(page);
      // Both clicks' requests had reached the service before the held answer came back.
      const requests = (await serviceLog(stack.service)).filter(ours);
      assert.equal(requests.length, row.sends, `${row.write}: ${requests.map((e) => e.path).join(', ')}`);
      if (row.sends === 1) {
        const toasts = await page
          .getByTestId('native-toast')
          .evaluateAll((nodes) => nodes.map((node) => `${node.getAttribute('data-tone')}: ${node.textContent}`));
        assert.deepEqual(
          toasts.filter((toast) => toast.startsWith('error')),
          [],
          'no failure reported for a write that worked',
        );
        if (row.toast !== undefined) {
          const said = toasts.filter((toast) =>
            typeof row.toast === 'string' ? toast.endsWith(`: ${row.toast}`) : row.toast.test(toast.split(': ')[1]),
          );
          assert.equal(said.length, 1, `one "${row.toast}" toast: ${toasts.join(' | ')}`);
        }
      }
    } finally {
      await stack.stop();
    }
  });
}
