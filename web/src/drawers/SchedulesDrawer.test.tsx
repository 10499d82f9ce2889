import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import type { Schedule, ScheduleList } from '../api';
import { useAppStore } from '../store';
import { SchedulesDrawer } from './SchedulesDrawer';
import {
  activeCount,
  formatScheduleTime,
  scheduleRunnerReady,
  scheduleStorageReady,
  scheduleWhen,
} from './schedules/schedules';
import { answer, catchToasts, renderDrawer, resetDrawerStore, testBase } from '../testing';

const morning: Schedule = {
  id: 'sch-1',
  enabled: true,
  triggerType: 'cron',
  cronExpr: '0 9 * * 1-5',
  promptText: 'Morning pulse',
  nextFiresAt: '2026-12-16T09:00:00.000Z',
  latestRun: { status: 'SUCCESS', workspaceTaskId: 'task-1' },
  projectId: 'proj-own',
  sessionId: 'ses-own',
  agentId: 'sa-otto',
};
const once: Schedule = {
  id: 'sch-2',
  enabled: false,
  triggerType: 'once',
  fireAt: '2026-12-20T10:00',
  promptText: 'One-off',
};
const listed: ScheduleList = { schedules: [morning, once], storageReady: true };

describe('schedule rules', () => {
  it.each([
    [undefined, undefined, true, true],
    [{ storageReady: false }, {}, false, true],
    [{}, { storageReady: false }, false, true],
    [{}, { worker: { enabled: false } }, true, false],
    [{}, { worker: { started: false } }, true, false],
    [{}, { worker: { waitingForTables: true } }, true, false],
    [{}, { worker: { enabled: true, started: true, waitingForTables: false } }, true, true],
  ])('list %j and health %j: storage %s, runner %s', (list, health, storage, runner) => {
    expect(scheduleStorageReady(list, health)).toBe(storage);
    expect(scheduleRunnerReady(health)).toBe(runner);
  });

  it('formats times and tells cron from one-off schedules', () => {
    expect(formatScheduleTime(undefined)).toBe('—');
    expect(formatScheduleTime('not a date')).toBe('—');
    expect(formatScheduleTime('2026-12-16T09:05:00.000Z')).toBe(
      new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }).format(
        new Date('2026-12-16T09:05:00.000Z'),
      ),
    );
    expect(scheduleWhen(morning)).toBe('0 9 * * 1-5');
    expect(scheduleWhen(once)).toBe('2026-12-20T10:00');
    expect(activeCount([morning, once, { enabled: true }])).toBe(2);
  });
});

const items = () => screen.getAllByTestId('native-schedule-item');
const subtitle = () => screen.getByTestId('native-schedules-drawer-shell').querySelector('header p')?.textContent;

describe('SchedulesDrawer', () => {
  beforeEach(() =>
    resetDrawerStore({ openDrawer: 'schedules', currentProjectId: 'proj-cur', currentSessionId: 'ses-cur' }),
  );
  afterEach(() => vi.restoreAllMocks());

  it('shows the example, the presets, the summary, the state and the rows', async () => {
    answer('listSchedules', listed);
    answer('scheduleHealth', { storageReady: true, worker: { enabled: true, lastScanAt: '2026-12-16T08:00:00Z' } });
    renderDrawer(<SchedulesDrawer />);
    await waitFor(() => expect(items()).toHaveLength(2));
    const promptField = screen.getByTestId('native-schedule-create-prompt') as HTMLTextAreaElement;
    expect(promptField.value).toBe('Every morning, summarize the three things I should move today.');
    expect(screen.getByText('Every morning').getAttribute('aria-pressed')).toBe('true');
    fireEvent.change(screen.getByTestId('native-schedule-create-cron'), { target: { value: '0 9 * * 1-5' } });
    expect(screen.getByText('Weekday mornings').getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByText('Every morning').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByText('Every Monday'));
    expect((screen.getByTestId('native-schedule-create-cron') as HTMLInputElement).value).toBe('0 9 * * 1');

    expect(subtitle()).toBe('1 active scheduled handoffs');
    expect(screen.getByTestId('native-schedules-summary').textContent).toBe('Active1Total2');
    const state = screen.getByTestId('native-schedules-service-state');
    expect(state.textContent).toContain('AI will create tasks automatically when schedules fire.');
    expect(state.textContent).toContain('Last scan · ');
    expect(items()[0]!.textContent).toContain('0 9 * * 1-5 · next ');
    expect(screen.getByTestId('native-schedule-latest-run').textContent).toContain('Latest run · SUCCESS');
    expect(items()[1]!.textContent).toContain('2026-12-20T10:00');
    expect(items()[1]!.textContent).toContain('Resume');
    expect(screen.queryByTestId('native-schedule-action-receipt')).toBeNull();
  });

  it.each([
    [{ storageReady: false }, {}, 'Schedule storage is resyncing.'],
    [
      {},
      { worker: { started: false } },
      'The automatic runner is reconnecting; run-now still works when storage is ready.',
    ],
  ])('puts the state box in warning for list %j and health %j', async (list, health, line) => {
    answer('listSchedules', { schedules: [], ...list });
    answer('scheduleHealth', health);
    renderDrawer(<SchedulesDrawer />);
    await waitFor(() => expect(screen.getByText('No schedules yet. Create one above.')).toBeTruthy());
    const state = screen.getByTestId('native-schedules-service-state');
    expect(state.textContent).toContain(line);
    expect(state.className).toContain('text-warn');
  });

  it('shows the danger notice for a failed list and counts a failed health read as ready', async () => {
    answer('listSchedules', new Error('down'));
    const health = answer('scheduleHealth', new Error('down'));
    renderDrawer(<SchedulesDrawer />);
    await waitFor(() =>
      expect(
        screen.getByText('Scheduled handoffs are resyncing. Manual chat tasks still work.').getAttribute('role'),
      ).toBe('alert'),
    );
    await waitFor(() => expect(health).toHaveBeenCalledTimes(1));
    const state = screen.getByTestId('native-schedules-service-state');
    expect(state.textContent).toContain('AI will create tasks automatically when schedules fire.');
    expect(state.className).toContain('text-warn');
    expect((screen.getByTestId('native-schedule-create') as HTMLButtonElement).disabled).toBe(false);
  });

  it('creates for the current chat, empties the prompt and keeps the receipt over a reopen', async () => {
    const list = answer('listSchedules', { schedules: [] });
    answer('scheduleHealth', {});
    const create = answer('createSchedule', { id: 'sch-new' });
    renderDrawer(<SchedulesDrawer />);
    await waitFor(() => expect(screen.getByText('No schedules yet. Create one above.')).toBeTruthy());
    fireEvent.change(screen.getByTestId('native-schedule-create-prompt'), { target: { value: '  Stock check  ' } });
    fireEvent.change(screen.getByTestId('native-schedule-create-cron'), { target: { value: '   ' } });
    fireEvent.click(screen.getByTestId('native-schedule-create'));
    await waitFor(() =>
      expect(screen.getByTestId('native-schedule-action-receipt').textContent).toBe('Scheduled handoff created'),
    );
    expect(create).toHaveBeenCalledWith(testBase, {
      triggerType: 'cron',
      cronExpr: '   ',
      promptText: 'Stock check',
      projectId: 'proj-cur',
      sessionId: 'ses-cur',
      enabled: true,
    });
    expect(list).toHaveBeenCalledTimes(2);
    expect((screen.getByTestId('native-schedule-create-prompt') as HTMLTextAreaElement).value).toBe('');
    expect((screen.getByTestId('native-schedule-create') as HTMLButtonElement).disabled).toBe(true);
    useAppStore.getState().setOpenDrawer(null);
    useAppStore.getState().setOpenDrawer('schedules');
    await waitFor(() => expect(screen.getByTestId('native-schedule-action-receipt')).toBeTruthy());
  });

  it('keeps the fields after a failed create', async () => {
    answer('listSchedules', { schedules: [] });
    answer('scheduleHealth', {});
    answer('createSchedule', new Error('cronExpr: bad field'));
    const toasts = catchToasts();
    renderDrawer(<SchedulesDrawer />);
    fireEvent.change(screen.getByTestId('native-schedule-create-cron'), { target: { value: 'nope' } });
    fireEvent.click(screen.getByTestId('native-schedule-create'));
    await waitFor(() =>
      expect(toasts).toEqual([{ tone: 'error', text: 'Create schedule failed: Error: cronExpr: bad field' }]),
    );
    expect((screen.getByTestId('native-schedule-create-cron') as HTMLInputElement).value).toBe('nope');
    expect((screen.getByTestId('native-schedule-create-prompt') as HTMLTextAreaElement).value).not.toBe('');
    expect(screen.queryByTestId('native-schedule-action-receipt')).toBeNull();
  });

  it('pauses, resumes, deletes and runs now, opening the audit of the started task', async () => {
    answer('listSchedules', listed);
    answer('scheduleHealth', {});
    const update = answer('updateSchedule', {});
    const remove = answer('deleteSchedule', {});
    const run = answer('runScheduleNow', { id: 'sch-2', latestRun: { status: 'QUEUED', workspaceTaskId: 'task-9' } });
    renderDrawer(<SchedulesDrawer />);
    await waitFor(() => expect(items()).toHaveLength(2));
    const receipt = () => screen.getByTestId('native-schedule-action-receipt').textContent;

    fireEvent.click(screen.getAllByTestId('native-schedule-toggle')[0]!);
    await waitFor(() => expect(receipt()).toBe('Schedule paused'));
    expect(update).toHaveBeenLastCalledWith(testBase, 'sch-1', { enabled: false });
    fireEvent.click(screen.getAllByTestId('native-schedule-toggle')[1]!);
    await waitFor(() => expect(receipt()).toBe('Schedule resumed'));
    expect(update).toHaveBeenLastCalledWith(testBase, 'sch-2', { enabled: true });

    fireEvent.click(screen.getAllByTestId('native-schedule-run-now')[0]!);
    await waitFor(() => expect(receipt()).toBe('Schedule run queued'));
    expect(run).toHaveBeenLastCalledWith(testBase, 'sch-1', {
      projectId: 'proj-own',
      sessionId: 'ses-own',
      agentId: 'sa-otto',
    });
    await waitFor(() => expect(useAppStore.getState().taskAuditId).toBe('task-9'));
    expect(useAppStore.getState().openDrawer).toBe('schedules');

    useAppStore.getState().setTaskAuditId(null);
    run.mockImplementation(() => Promise.resolve({ id: 'sch-2', latestRun: { status: 'QUEUED' } }) as never);
    fireEvent.click(screen.getAllByTestId('native-schedule-run-now')[1]!);
    await waitFor(() => expect(run).toHaveBeenCalledTimes(2));
    expect(run).toHaveBeenLastCalledWith(testBase, 'sch-2', { projectId: 'proj-cur', sessionId: 'ses-cur' });
    await waitFor(() => expect(receipt()).toBe('Schedule run queued'));
    expect(useAppStore.getState().taskAuditId).toBeNull();

    fireEvent.click(screen.getByText('View'));
    expect(useAppStore.getState().taskAuditId).toBe('task-1');

    fireEvent.click(screen.getAllByTestId('native-schedule-delete')[1]!);
    await waitFor(() => expect(receipt()).toBe('Schedule deleted'));
    expect(remove).toHaveBeenCalledWith(testBase, 'sch-2');
  });

  it('edits one row at a time, blocks a blank cron and saves trimmed fields', async () => {
    answer('listSchedules', listed);
    answer('scheduleHealth', {});
    const update = answer('updateSchedule', {});
    const toasts = catchToasts();
    renderDrawer(<SchedulesDrawer />);
    await waitFor(() => expect(items()).toHaveLength(2));
    fireEvent.click(screen.getAllByTestId('native-schedule-edit')[1]!);
    expect((screen.getByTestId('native-schedule-edit-cron') as HTMLInputElement).value).toBe('0 9 * * *');
    expect((screen.getByTestId('native-schedule-edit-prompt') as HTMLTextAreaElement).value).toBe('One-off');
    fireEvent.click(screen.getAllByTestId('native-schedule-edit')[0]!);
    expect(screen.getAllByTestId('native-schedule-edit-prompt')).toHaveLength(1);
    expect((screen.getByTestId('native-schedule-edit-cron') as HTMLInputElement).value).toBe('0 9 * * 1-5');
    fireEvent.change(screen.getByTestId('native-schedule-edit-cron'), { target: { value: '   ' } });
    expect((screen.getByTestId('native-schedule-edit-save') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByTestId('native-schedule-edit-cron'), { target: { value: ' 0 8 * * * ' } });
    fireEvent.change(screen.getByTestId('native-schedule-edit-prompt'), { target: { value: ' Earlier pulse ' } });

    update.mockImplementationOnce(() => Promise.reject(new Error('INVALID_CRON')));
    fireEvent.click(screen.getByTestId('native-schedule-edit-save'));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Save failed: Error: INVALID_CRON' }]));
    expect((screen.getByTestId('native-schedule-edit-prompt') as HTMLTextAreaElement).value).toBe(' Earlier pulse ');

    fireEvent.click(screen.getByTestId('native-schedule-edit-save'));
    await waitFor(() =>
      expect(screen.getByTestId('native-schedule-action-receipt').textContent).toBe('Schedule updated'),
    );
    expect(update).toHaveBeenLastCalledWith(testBase, 'sch-1', { promptText: 'Earlier pulse', cronExpr: '0 8 * * *' });
    expect(screen.queryByTestId('native-schedule-edit-prompt')).toBeNull();

    fireEvent.click(screen.getAllByTestId('native-schedule-edit')[0]!);
    fireEvent.click(screen.getByTestId('native-schedule-edit-cancel'));
    expect(screen.queryByTestId('native-schedule-edit-prompt')).toBeNull();
    expect(update).toHaveBeenCalledTimes(2);
  });

  it('takes the Chinese example when the drawer mounts in Chinese', async () => {
    resetDrawerStore({ openDrawer: 'schedules', locale: 'zh' });
    answer('listSchedules', { schedules: [] });
    answer('scheduleHealth', {});
    renderDrawer(<SchedulesDrawer />);
    expect((screen.getByTestId('native-schedule-create-prompt') as HTMLTextAreaElement).value).toBe(
      '每天早上帮我整理今天最该推进的三件事。',
    );
    await waitFor(() => expect(subtitle()).toBe('0 条启用中'));
  });
});
