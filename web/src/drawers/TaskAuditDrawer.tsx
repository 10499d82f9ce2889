// The audit of one task: input and output, the browser receipt, counters, the numbered trace and
// the AI handoffs, polled every 5 s while the store names a task. It stacks above every drawer,
// since drawers (the schedules drawer, for one) open it over themselves.
import { useCallback } from 'react';
import { useQuery } from '@tanstack/react-query';
import { backendApi, queryRoots, taskQueries, type Handoff, type Trace } from '../api';
import { openUrl } from '../native';
import { useAppStore, useTexts } from '../store';
import { taskAuditTexts as T } from '../store/texts';
import { NoticeBox } from '../shared/ui';
import { prefillComposer } from '../shared/composePrefill';
import { useWrite } from '../shared/useWrite';
import { defaultWebWorkspaceUrl } from '../settings';
import { DrawerFrame } from './DrawerFrame';
import { browserReceiptOf, continueQaText, continueText, webAuditUrl } from './taskAudit/auditReceipt';

export const taskAuditPollMs = 5_000;
const taskAuditWidth = 480;

function localTime(value: string): string {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? value : date.toLocaleString();
}

function AuditCounter({ label, value }: { label: string; value: number }) {
  return (
    <div className="rounded-lg bg-surface-soft px-2 py-1.5 text-center">
      <div className="text-base font-bold text-ink">{value}</div>
      <div className="text-[11px] text-ink-mute">{label}</div>
    </div>
  );
}

function AuditSectionTitle({ children }: { children: string }) {
  return <h3 className="mb-2 mt-4 text-xs font-semibold uppercase tracking-wide text-ink-mute">{children}</h3>;
}

function ReceiptList({ title, entries }: { title: string; entries: string[] }) {
  if (entries.length === 0) {
    return (
      <div className="min-w-0 flex-1 rounded-md border border-line p-2 text-[11px] text-ink-mute">{`${title}: 0`}</div>
    );
  }
  return (
    <div className="min-w-0 flex-1 rounded-md border border-line p-2 text-[11px]">
      <div className="mb-1 font-semibold text-ink-soft">{title}</div>
      <ul className="space-y-0.5">
        {entries.map((entry) => (
          <li key={entry} className="truncate text-ink" title={entry}>
            {entry}
          </li>
        ))}
      </ul>
    </div>
  );
}

function TraceItem({ trace, position }: { trace: Trace; position: number }) {
  return (
    <li data-testid="native-task-trace" className="flex gap-2 rounded-lg border border-line p-2">
      <span className="w-5 shrink-0 text-right text-xs font-bold text-ink-mute">{position}</span>
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-center gap-1">
          <span className="rounded bg-surface-soft px-1.5 text-[10px] font-semibold text-ink-soft">{trace.type}</span>
          {trace.toolName ? (
            <span className="rounded bg-info-tint px-1.5 text-[10px] text-info">{trace.toolName}</span>
          ) : null}
        </div>
        <div className="mt-1 line-clamp-2 text-xs font-semibold text-ink">{trace.title || trace.type}</div>
        {trace.content ? (
          <div className="mt-0.5 line-clamp-4 whitespace-pre-wrap break-words text-xs text-ink-soft">
            {trace.content}
          </div>
        ) : null}
        <time dateTime={trace.createdAt} className="mt-1 block text-[10px] text-ink-mute">
          {localTime(trace.createdAt)}
        </time>
      </div>
    </li>
  );
}

function HandoffItem({ handoff }: { handoff: Handoff }) {
  return (
    <li data-testid="native-task-handoff" className="rounded-lg border border-line p-2 text-xs">
      <div className="flex items-center gap-2">
        <span className="min-w-0 flex-1 truncate font-semibold text-ink">{handoff.title}</span>
        <span className="rounded bg-surface-soft px-1.5 text-[10px] text-ink-soft">{handoff.status}</span>
      </div>
      {handoff.instruction ? <p className="mt-1 whitespace-pre-wrap text-ink-soft">{handoff.instruction}</p> : null}
      {handoff.contextSummary ? (
        <p className="mt-1 whitespace-pre-wrap text-ink-mute">{handoff.contextSummary}</p>
      ) : null}
      <time dateTime={handoff.createdAt} className="mt-1 block text-[10px] text-ink-mute">
        {localTime(handoff.createdAt)}
      </time>
    </li>
  );
}

export function TaskAuditDrawer() {
  const taskAuditId = useAppStore((s) => s.taskAuditId);
  if (!taskAuditId) return null;
  return <OpenTaskAudit taskId={taskAuditId} />;
}

function OpenTaskAudit({ taskId }: { taskId: string }) {
  const t = useTexts();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setTaskAuditId = useAppStore((s) => s.setTaskAuditId);
  const audit = useQuery({ ...taskQueries.audit(backendUrl, taskId), refetchInterval: taskAuditPollMs });
  const close = useCallback(() => setTaskAuditId(null), [setTaskAuditId]);

  const data = audit.data;
  const traces = data?.traces ?? [];
  const task = data?.task;
  const receipt = data ? browserReceiptOf(traces, task) : undefined;
  const auditAddress = webAuditUrl(taskId, defaultWebWorkspaceUrl);
  const firstLoad = audit.isPending;

  const handOver = (text: string) => {
    prefillComposer(text);
    close();
  };

  const retry = useWrite({
    send: (id: string) => backendApi.retryTask(backendUrl, id),
    refresh: () => [queryRoots.sessionDetail, queryRoots.sessionTasks, queryRoots.nativeTaskAudit],
    // The drawer follows the retried task to its new run only while it still shows the task retried: one the user
    // closed stays closed, one opened since stays open. An answer without an id keeps the drawer on this task.
    done: (next, id) => {
      if (useAppStore.getState().taskAuditId === id) setTaskAuditId(next.id || id);
    },
    success: () => t(T.queuedAgain),
    failure: () => t(T.retryFailed),
  });

  return (
    <DrawerFrame
      open
      onClose={close}
      over
      titleId="native-task-audit-title"
      testId="native-task-audit-drawer"
      busy={firstLoad}
      closeLabel={t(T.close)}
      width={taskAuditWidth}
      header={
        <>
          <div className="text-[11px] font-semibold uppercase tracking-wide text-ink-mute">{t(T.heading)}</div>
          <h2 id="native-task-audit-title" className="truncate font-bold">
            {task?.title || taskId}
          </h2>
          {task?.status ? <div className="mt-0.5 text-[11px] text-ink-mute">{task.status}</div> : null}
        </>
      }
      footer={
        <footer className="shrink-0 border-t border-line px-5 py-3">
          <div className="flex gap-2">
            <button
              type="button"
              data-testid="task-replay-retry"
              disabled={retry.busy}
              onClick={() => void retry.run(taskId)}
              className="flex-1 rounded-md border border-line px-3 py-1.5 text-sm font-medium hover:bg-surface-soft disabled:opacity-60"
            >
              {t(T.retryTask)}
            </button>
            <button
              type="button"
              data-testid="task-replay-tool-continue"
              onClick={() => handOver(continueText(traces, task, t))}
              className="flex-1 rounded-md bg-brand px-3 py-1.5 text-sm font-medium text-white hover:bg-brand-dark"
            >
              {t(T.continue)}
            </button>
          </div>
          <button
            type="button"
            data-testid="native-task-audit-open-web"
            aria-label={t(T.openWebAudit)}
            onClick={() => void openUrl(auditAddress).catch(() => undefined)}
            className="mt-2 w-full rounded-md px-3 py-1 text-xs font-medium text-brand hover:bg-brand-tint"
          >
            {t(T.openWebAudit)}
          </button>
          <div className="truncate text-center text-[10px] text-ink-mute" title={auditAddress}>
            {auditAddress}
          </div>
        </footer>
      }
    >
      {firstLoad ? <NoticeBox text={t(T.loading)} /> : null}
      {audit.isError ? (
        <div className="mb-3 space-y-2">
          <NoticeBox text={t(T.failed)} danger />
          <div className="text-center">
            <button
              type="button"
              onClick={() => void audit.refetch()}
              className="rounded-md border border-line px-3 py-1 text-xs hover:bg-surface-soft"
            >
              {t(T.retryLoad)}
            </button>
          </div>
        </div>
      ) : null}
      {data ? (
        <>
          <section data-testid="task-replay-sync-summary" className="rounded-xl border border-line p-3">
            <div className="mb-2 flex items-center justify-between">
              <h3 className="text-sm font-semibold">{t(T.writeback)}</h3>
              <span
                className={`rounded-full px-2 py-0.5 text-[10px] font-semibold ${
                  traces.length > 0 ? 'bg-brand-tint text-brand-dark' : 'bg-surface-soft text-ink-mute'
                }`}
              >
                {t(traces.length > 0 ? T.synced : T.waiting)}
              </span>
            </div>
            <div className="grid grid-cols-4 gap-2">
              <AuditCounter label={t(T.steps)} value={traces.length} />
              <AuditCounter label={t(T.tools)} value={data.summary.toolCallsCount} />
              <AuditCounter
                label={t(T.sources)}
                value={(receipt?.sources.length ?? 0) + (receipt?.screenshots.length ?? 0)}
              />
              <AuditCounter label={t(T.outputs)} value={task?.outputText ? 1 : 0} />
            </div>
            {task?.inputText || task?.outputText ? (
              <div className="mt-2 space-y-1 text-xs">
                <p data-testid="task-replay-input-summary" className="line-clamp-3 whitespace-pre-wrap text-ink-soft">
                  <strong>{`${t(T.input)}:`}</strong> {task?.inputText ?? ''}
                </p>
                <p data-testid="task-replay-output-summary" className="line-clamp-3 whitespace-pre-wrap text-ink-soft">
                  <strong>{`${t(T.output)}:`}</strong> {task?.outputText ?? ''}
                </p>
              </div>
            ) : null}
          </section>

          {receipt ? (
            <section
              data-testid="task-replay-browser-detail"
              className="mt-3 rounded-xl border border-line p-3 text-xs"
            >
              <div className="flex items-center justify-between gap-2">
                <h3 className="text-sm font-semibold">{t(T.browserService)}</h3>
                <span
                  data-testid="task-replay-browser-service"
                  className="rounded bg-info-tint px-1.5 py-0.5 text-[10px] text-info"
                >
                  {receipt.trace.toolName || 'varnu-browser-service'}
                </span>
              </div>
              <div className="mt-1 truncate text-ink" title={receipt.targetUrl || undefined}>
                {receipt.targetUrl || t(T.currentChatPage)}
              </div>
              <div className="text-ink-mute">{receipt.status}</div>
              {receipt.failureReason ? (
                <div
                  data-testid="task-replay-browser-readiness"
                  className="mt-2 rounded-md border border-warn/40 bg-warn/10 p-2 text-warn"
                >
                  {receipt.failureReason}
                </div>
              ) : null}
              {receipt.sources.length > 0 || receipt.screenshots.length > 0 ? (
                <div data-testid="task-replay-browser-receipt" className="mt-2 flex gap-2">
                  <ReceiptList title={t(T.sources)} entries={receipt.sources} />
                  <ReceiptList title={t(T.screenshots)} entries={receipt.screenshots} />
                </div>
              ) : null}
              <div className="mt-2 flex gap-2">
                <button
                  type="button"
                  data-testid="task-replay-browser-continue"
                  onClick={() => handOver(continueQaText(receipt, t))}
                  className="rounded-md bg-brand px-3 py-1 font-medium text-white hover:bg-brand-dark"
                >
                  {t(T.continueQa)}
                </button>
                {receipt.targetUrl ? (
                  <button
                    type="button"
                    data-testid="task-replay-browser-open"
                    onClick={() => void openUrl(receipt.targetUrl).catch(() => undefined)}
                    className="rounded-md border border-line px-3 py-1 font-medium hover:bg-surface-soft"
                  >
                    {t(T.openPage)}
                  </button>
                ) : null}
              </div>
            </section>
          ) : null}

          <div className="mt-3 grid grid-cols-5 gap-2">
            <AuditCounter label={t(T.steps)} value={data.summary.totalTraces} />
            <AuditCounter label={t(T.tools)} value={data.summary.toolCallsCount} />
            <AuditCounter label={t(T.memory)} value={data.summary.memoryHits} />
            <AuditCounter label={t(T.approvals)} value={data.summary.approvalsCount} />
            <AuditCounter label={t(T.handoffs)} value={data.summary.handoffCount} />
          </div>

          <AuditSectionTitle>{t(T.trace)}</AuditSectionTitle>
          {traces.length === 0 ? (
            <NoticeBox text={t(T.noTrace)} />
          ) : (
            <ol className="space-y-2">
              {traces.map((trace, index) => (
                <TraceItem key={trace.id || index} trace={trace} position={index + 1} />
              ))}
            </ol>
          )}

          <AuditSectionTitle>{t(T.handoffChain)}</AuditSectionTitle>
          {data.handoffs.length === 0 ? (
            <NoticeBox text={t(T.noHandoff)} />
          ) : (
            <ul className="space-y-2">
              {data.handoffs.map((handoff, index) => (
                <HandoffItem key={handoff.id || index} handoff={handoff} />
              ))}
            </ul>
          )}
        </>
      ) : null}
    </DrawerFrame>
  );
}
