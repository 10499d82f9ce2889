// The schedules drawer from the Me page against dev-service: create from a preset, pause and
// resume, edit, delete, run now with the task audit above the drawer, and the failure states.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { serviceFault, serviceLog, startStack } from './lib/harness.mjs';

async function openSchedules(page) {
  await page.getByTestId('native-me-open-schedules').click();
  await page.getByTestId('native-schedules-drawer').waitFor();
}

const receipt = (page, text) =>
  page.waitForFunction(
    (want) => document.querySelector('[data-testid="native-schedule-action-receipt"]')?.textContent === want,
    text,
  );
const subtitle = (page) => page.getByTestId('native-schedules-drawer-shell').locator('header p').innerText();
const lastWrite = async (stack, method) =>
  (await serviceLog(stack.service)).filter((e) => e.method === method && e.path.startsWith('/schedules')).at(-1);
const row = (page, text) => page.getByTestId('native-schedule-item').filter({ hasText: text });

test('create from a preset, pause and resume, edit and delete', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await openSchedules(page);
    await page.getByTestId('native-schedule-item').first().waitFor();
    const seeded = stack.service.state.schedules;
    assert.equal(await page.getByTestId('native-schedule-item').count(), seeded.length);
    const active = seeded.filter((s) => s.enabled).length;
    assert.equal(await subtitle(page), `${active} active scheduled handoffs`);
    assert.equal(
      await page.getByTestId('native-schedule-create-prompt').inputValue(),
      'Every morning, summarize the three things I should move today.',
    );

    await page.getByTestId('native-schedule-create-prompt').fill('  Summarise the stock levels  ');
    await page.getByRole('button', { name: 'Weekday mornings' }).click();
    assert.equal(await page.getByTestId('native-schedule-create-cron').inputValue(), '0 9 * * 1-5');
    await page.getByTestId('native-schedule-create').click();
    await receipt(page, 'Scheduled handoff created');
    const created = await lastWrite(stack, 'POST');
    assert.deepEqual(created.body, {
      triggerType: 'cron',
      cronExpr: '0 9 * * 1-5',
      promptText: 'Summarise the stock levels',
      enabled: true,
    });
    await row(page, 'Summarise the stock levels').waitFor();
    assert.equal(await page.getByTestId('native-schedule-create-prompt').inputValue(), '');
    assert.equal(await page.getByTestId('native-schedule-create').isDisabled(), true);
    assert.equal(await subtitle(page), `${active + 1} active scheduled handoffs`);

    const fresh = row(page, 'Summarise the stock levels');
    await fresh.getByTestId('native-schedule-toggle').click();
    await receipt(page, 'Schedule paused');
    assert.deepEqual((await lastWrite(stack, 'PATCH')).body, { enabled: false });
    await page.waitForFunction(
      (n) => document.querySelector('[data-testid="native-schedules-drawer-shell"] header p')?.textContent === n,
      `${active} active scheduled handoffs`,
    );
    await fresh.getByText('Resume').waitFor();
    await fresh.getByTestId('native-schedule-toggle').click();
    await receipt(page, 'Schedule resumed');
    assert.deepEqual((await lastWrite(stack, 'PATCH')).body, { enabled: true });

    await fresh.getByTestId('native-schedule-edit').click();
    await page.getByTestId('native-schedule-edit-cron').fill('   ');
    assert.equal(await page.getByTestId('native-schedule-edit-save').isDisabled(), true);
    await page.getByTestId('native-schedule-edit-cron').fill(' 0 8 * * 1 ');
    await page.getByTestId('native-schedule-edit-prompt').fill('Summarise stock every Monday');
    await page.getByTestId('native-schedule-edit-save').click();
    await receipt(page, 'Schedule updated');
    assert.deepEqual((await lastWrite(stack, 'PATCH')).body, {
      promptText: 'Summarise stock every Monday',
      cronExpr: '0 8 * * 1',
    });
    await row(page, 'Summarise stock every Monday').getByText('0 8 * * 1').waitFor();

    const id = stack.service.state.schedules.find((s) => s.promptText === 'Summarise stock every Monday').id;
    await row(page, 'Summarise stock every Monday').getByTestId('native-schedule-delete').click();
    await receipt(page, 'Schedule deleted');
    assert.equal((await lastWrite(stack, 'DELETE')).path, `/schedules/${id}`);
    await row(page, 'Summarise stock every Monday').waitFor({ state: 'detached' });
  } finally {
    await stack.stop();
  }
});

test('run now opens the started task in the audit drawer above the schedules drawer', async () => {
  const stack = await startStack();
  try {
    const page = await stack.open('#/me');
    await openSchedules(page);
    const paused = row(page, 'Friday stock check');
    await paused.getByTestId('native-schedule-run-now').click();
    await receipt(page, 'Schedule run queued');
    const run = await lastWrite(stack, 'POST');
    const schedule = stack.service.state.schedules.find((s) => s.promptText === 'Friday stock check');
    assert.equal(run.path, `/schedules/${schedule.id}/run-now`);
    assert.deepEqual(run.body, { projectId: schedule.projectId, sessionId: schedule.sessionId });
    await page.getByTestId('native-task-audit-drawer').waitFor();
    assert.equal(await page.getByTestId('native-schedules-drawer-shell').count(), 1);
    const taskId = schedule.latestRun.workspaceTaskId;
    assert.ok(stack.service.state.tasks.some((t) => t.id === taskId));
    await paused.getByTestId('native-schedule-latest-run').getByText('Latest run · QUEUED').waitFor();
    // The audit panel covers the schedules panel: a click at the drawer's place reaches the audit.
    const onTop = await page.evaluate(() => {
      const shell = document.querySelector('[data-testid="native-schedules-drawer-shell"]').getBoundingClientRect();
      const hit = document.elementFromPoint(shell.left + shell.width / 2, shell.top + shell.height / 2);
      return hit?.closest('[data-testid="native-task-audit-drawer"]') ? true : hit?.outerHTML.slice(0, 200);
    });
    assert.equal(onTop, true);
  } finally {
    await stack.stop();
  }
});

test('failures: an invalid cron, a failed list, a runner that is not started', async () => {
  const stack = await startStack({
    seed: { scheduleHealth: { storageReady: true, worker: { enabled: true, started: false, lastScanAt: 'garbage' } } },
  });
  try {
    const page = await stack.open('#/me');
    await openSchedules(page);
    await page.getByTestId('native-schedule-item').first().waitFor();
    const state = page.getByTestId('native-schedules-service-state');
    assert.match(
      await state.innerText(),
      /The automatic runner is reconnecting; run-now still works when storage is ready\./,
    );
    assert.match(await state.innerText(), /Last scan · —/);
    assert.match(await state.getAttribute('class'), /text-warn/);

    await page.getByTestId('native-schedule-create-cron').fill('every day');
    await page.getByTestId('native-schedule-create').click();
    await page
      .getByTestId('native-toast')
      .filter({ hasText: /^Create schedule failed: ApiRequestError: cronExpr/ })
      .waitFor();
    assert.equal(await page.getByTestId('native-schedule-create-cron').inputValue(), 'every day');
    assert.notEqual(await page.getByTestId('native-schedule-create-prompt').inputValue(), '');
    assert.equal(await page.getByTestId('native-schedule-action-receipt').count(), 0);

    await serviceFault(stack.service, { method: 'GET', path: '/schedules', status: 500 });
    await page.reload();
    await openSchedules(page);
    await page
      .getByTestId('native-schedules-drawer')
      .getByText('Scheduled handoffs are resyncing. Manual chat tasks still work.')
      .waitFor();
    assert.equal(await page.getByTestId('native-schedule-create').isDisabled(), false);
    const reads = (await serviceLog(stack.service)).filter((e) => e.method === 'GET' && e.path === '/schedules');
    assert.equal(reads.filter((e) => e.status === 500).length, 1, 'no retry');
  } finally {
    await stack.stop();
  }
});
