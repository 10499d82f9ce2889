// Scheduled handoffs: a prompt the service turns into a task whenever its cron expression fires.
// Creates one for the current chat, shows the runner's health, and edits, pauses, resumes, runs
// at once and deletes each schedule. A run started here opens its task in the task audit drawer.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { backendApi, describeError, queryRoots, scheduleQueries } from '../api';
import type { Schedule, ScheduleDraft } from '../api';
import { schedulesCountTexts, schedulesTexts as T, textFor, useAppStore, useTexts, type BilingualText } from '../store';
import { ButtonPair, NoticeBox, StatTile } from '../shared/ui';
import { useWrite, type WriteSpec } from '../shared/useWrite';
import { DrawerShell } from './DrawerShell';
import {
  activeCount,
  defaultCron,
  formatScheduleTime,
  scheduleRunnerReady,
  schedulePresets,
  scheduleStorageReady,
  scheduleWhen,
} from './schedules/schedules';

const noSchedules: Schedule[] = [];
const fieldClass = 'w-full rounded-lg border border-line bg-surface px-3 py-2 text-sm text-ink';
const rowButton = 'rounded-lg border border-line px-2.5 py-1 text-xs font-semibold text-ink hover:bg-surface-soft';

interface EditState {
  id: string;
  prompt: string;
  cron: string;
}

export function SchedulesDrawer() {
  const t = useTexts();
  const open = useAppStore((s) => s.openDrawer === 'schedules');
  const backendUrl = useAppStore((s) => s.backendUrl);
  const currentProjectId = useAppStore((s) => s.currentProjectId);
  const currentSessionId = useAppStore((s) => s.currentSessionId);
  const setTaskAuditId = useAppStore((s) => s.setTaskAuditId);

  const list = useQuery({ ...scheduleQueries.list(backendUrl), enabled: open, retry: false });
  const health = useQuery({ ...scheduleQueries.health(backendUrl), enabled: open, retry: false });

  // The example prompt is taken in the language of the moment the layout mounts this drawer.
  const [prompt, setPrompt] = useState(() => textFor(T.examplePrompt, useAppStore.getState().locale));
  const [cron, setCron] = useState(defaultCron);
  const [editing, setEditing] = useState<EditState | null>(null);
  const [receipt, setReceipt] = useState<BilingualText | null>(null);

  const schedules = list.data?.schedules ?? noSchedules;
  const active = activeCount(schedules);
  const storageReady = scheduleStorageReady(list.data, health.data);
  const runnerReady = scheduleRunnerReady(health.data);
  const healthy = !list.isError && storageReady && runnerReady;
  const lastScanAt = health.data?.worker?.lastScanAt;

  /** Each write's outcome: its receipt and the refresh of both lists on success, an error toast on failure. */
  const outcome = <A, V>(
    success: (variables: V) => BilingualText,
    failure: BilingualText,
  ): Pick<WriteSpec<V, A, never>, 'settle' | 'refresh' | 'failure'> => ({
    settle: (_answer, variables) => setReceipt(success(variables)),
    refresh: () => [queryRoots.nativeSchedules, queryRoots.nativeSchedulesHealth],
    failure: (error) => t(failure) + describeError(error),
  });

  // Only the create button shows a busy state, from the render of the click that started the write on.
  const created = useWrite({
    send: (draft: ScheduleDraft) => backendApi.createSchedule(backendUrl, draft),
    ...outcome(() => T.created, T.createFailed),
    done: () => setPrompt(''),
  });

  // The row actions show no busy state: a second press while the first is on its way writes again.
  const toggled = useWrite({
    send: (schedule: Schedule) =>
      backendApi.updateSchedule(backendUrl, schedule.id ?? '', { enabled: !schedule.enabled }),
    ...outcome((schedule: Schedule) => (schedule.enabled ? T.paused : T.resumed), T.updateFailed),
    again: true,
  });

  const ran = useWrite({
    send: (schedule: Schedule) =>
      backendApi.runScheduleNow(backendUrl, schedule.id ?? '', {
        projectId: schedule.projectId || currentProjectId || undefined,
        sessionId: schedule.sessionId || currentSessionId || undefined,
        agentId: schedule.agentId || undefined,
      }),
    ...outcome(() => T.queued, T.runFailed),
    done: (answer: Schedule | undefined) => {
      const taskId = answer?.latestRun?.workspaceTaskId;
      if (taskId) setTaskAuditId(taskId);
    },
    again: true,
  });

  const removed = useWrite({
    send: (schedule: Schedule) => backendApi.deleteSchedule(backendUrl, schedule.id ?? ''),
    ...outcome(() => T.deleted, T.deleteFailed),
    again: true,
  });

  const edited = useWrite({
    send: (edit: EditState) =>
      backendApi.updateSchedule(backendUrl, edit.id, { promptText: edit.prompt.trim(), cronExpr: edit.cron.trim() }),
    ...outcome(() => T.updated, T.saveFailed),
    done: (_answer, edit: EditState) => setEditing((current) => (current?.id === edit.id ? null : current)),
    again: true,
  });

  const create = () =>
    void created.run({
      triggerType: 'cron',
      cronExpr: cron,
      promptText: prompt.trim(),
      projectId: currentProjectId ?? undefined,
      sessionId: currentSessionId ?? undefined,
      enabled: true,
    });

  let stateLine = T.storageResyncing;
  if (storageReady && runnerReady) stateLine = T.allReady;
  else if (storageReady) stateLine = T.runnerReconnecting;

  let listBody;
  if (list.isError) listBody = <NoticeBox text={t(T.listFailed)} danger />;
  else if (list.isLoading) listBody = <NoticeBox text={t(T.loading)} />;
  else if (schedules.length === 0) listBody = <NoticeBox text={t(T.empty)} />;
  else
    listBody = (
      <ul className="space-y-2">
        {schedules.map((schedule, index) => {
          const id = schedule.id ?? '';
          const edit = editing && editing.id === id ? editing : null;
          const taskId = schedule.latestRun?.workspaceTaskId;
          return (
            <li
              key={id || index}
              data-testid="native-schedule-item"
              className="space-y-2 rounded-xl border border-line bg-surface p-3"
            >
              {edit ? (
                <>
                  <textarea
                    data-testid="native-schedule-edit-prompt"
                    aria-label={t(T.createLabel)}
                    rows={2}
                    value={edit.prompt}
                    onChange={(event) => setEditing({ ...edit, prompt: event.target.value })}
                    className={fieldClass}
                  />
                  <input
                    data-testid="native-schedule-edit-cron"
                    aria-label={t(T.cron)}
                    value={edit.cron}
                    onChange={(event) => setEditing({ ...edit, cron: event.target.value })}
                    className={`${fieldClass} font-mono`}
                  />
                  <ButtonPair
                    compact
                    first="confirm"
                    confirm={{
                      label: t(T.save),
                      testId: 'native-schedule-edit-save',
                      disabled: !edit.prompt.trim() || !edit.cron.trim(),
                      onClick: () => void edited.run(edit),
                    }}
                    cancel={{
                      label: t(T.cancel),
                      testId: 'native-schedule-edit-cancel',
                      onClick: () => setEditing(null),
                    }}
                  />
                </>
              ) : (
                <>
                  <div className="flex items-start gap-2">
                    <span
                      aria-hidden="true"
                      className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-lg ${
                        schedule.enabled ? 'bg-brand/10 text-brand' : 'bg-surface-soft text-ink-mute'
                      }`}
                    >
                      ⏱
                    </span>
                    <div className="min-w-0 flex-1">
                      <div className="break-words text-sm font-bold text-ink">{schedule.promptText}</div>
                      <div className="text-xs text-ink-mute">
                        <span className="font-mono">{scheduleWhen(schedule)}</span>
                        {schedule.nextFiresAt ? ` · ${t(T.next)} ${formatScheduleTime(schedule.nextFiresAt)}` : null}
                      </div>
                    </div>
                  </div>
                  {schedule.latestRun ? (
                    <div
                      data-testid="native-schedule-latest-run"
                      className="flex items-center justify-between gap-2 rounded-lg bg-surface-soft px-2.5 py-1.5 text-xs text-ink-mute"
                    >
                      <span>
                        {t(T.latestRun)} · {schedule.latestRun.status}
                      </span>
                      {taskId ? (
                        <button type="button" onClick={() => setTaskAuditId(taskId)} className={rowButton}>
                          {t(T.view)}
                        </button>
                      ) : null}
                    </div>
                  ) : null}
                  <div className="flex flex-wrap gap-2">
                    <button
                      type="button"
                      data-testid="native-schedule-edit"
                      onClick={() =>
                        setEditing({ id, prompt: schedule.promptText ?? '', cron: schedule.cronExpr || defaultCron })
                      }
                      className={rowButton}
                    >
                      {t(T.edit)}
                    </button>
                    <button
                      type="button"
                      data-testid="native-schedule-toggle"
                      onClick={() => void toggled.run(schedule)}
                      className={rowButton}
                    >
                      {t(schedule.enabled ? T.pause : T.resume)}
                    </button>
                    <button
                      type="button"
                      data-testid="native-schedule-run-now"
                      onClick={() => void ran.run(schedule)}
                      className={rowButton}
                    >
                      {t(T.runNow)}
                    </button>
                    <button
                      type="button"
                      data-testid="native-schedule-delete"
                      onClick={() => void removed.run(schedule)}
                      className={`${rowButton} ml-auto text-danger`}
                    >
                      {t(T.delete)}
                    </button>
                  </div>
                </>
              )}
            </li>
          );
        })}
      </ul>
    );

  return (
    <DrawerShell drawerKey="schedules" subtitle={t(schedulesCountTexts.activeSubtitle(active))}>
      <div data-testid="native-schedules-drawer" className="space-y-4">
        <section className="space-y-2 rounded-xl border border-line bg-surface-soft p-3">
          <h3 className="text-[10px] font-semibold uppercase tracking-wide text-ink-mute">{t(T.createLabel)}</h3>
          <textarea
            data-testid="native-schedule-create-prompt"
            aria-label={t(T.createLabel)}
            rows={3}
            placeholder={t(T.promptPlaceholder)}
            value={prompt}
            onChange={(event) => setPrompt(event.target.value)}
            className={fieldClass}
          />
          <div className="flex flex-wrap gap-1.5">
            {schedulePresets.map((preset) => {
              const selected = cron === preset.cron;
              return (
                <button
                  key={preset.id}
                  type="button"
                  aria-pressed={selected}
                  onClick={() => setCron(preset.cron)}
                  className={
                    selected
                      ? 'rounded-full bg-brand px-3 py-1 text-xs font-semibold text-white'
                      : 'rounded-full border border-line px-3 py-1 text-xs text-ink-mute hover:text-brand'
                  }
                >
                  {t(preset.label)}
                </button>
              );
            })}
          </div>
          <input
            data-testid="native-schedule-create-cron"
            aria-label={t(T.cron)}
            value={cron}
            onChange={(event) => setCron(event.target.value)}
            className={`${fieldClass} font-mono`}
          />
          <button
            type="button"
            data-testid="native-schedule-create"
            disabled={!prompt.trim() || created.busy}
            onClick={create}
            className="w-full rounded-xl bg-brand px-3 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {t(created.busy ? T.creating : T.create)}
          </button>
        </section>

        <div data-testid="native-schedules-summary" className="grid grid-cols-2 gap-2">
          <StatTile label={t(T.active)} value={active} tone="brand" />
          <StatTile label={t(T.total)} value={schedules.length} />
        </div>

        <div
          data-testid="native-schedules-service-state"
          className={`rounded-xl border p-3 text-xs ${
            healthy ? 'border-brand/30 bg-brand/10 text-brand' : 'border-warn/30 bg-warn/10 text-warn'
          }`}
        >
          <div className="font-semibold">{t(T.stateHeading)}</div>
          <div>{t(stateLine)}</div>
          {lastScanAt ? (
            <div className="text-ink-mute">
              {t(T.lastScan)} · {formatScheduleTime(lastScanAt)}
            </div>
          ) : null}
        </div>

        {receipt ? (
          <div
            data-testid="native-schedule-action-receipt"
            className="rounded-xl border border-brand/30 bg-brand/10 p-3 text-xs font-semibold text-brand"
          >
            {t(receipt)}
          </div>
        ) : null}

        {listBody}
      </div>
    </DrawerShell>
  );
}
