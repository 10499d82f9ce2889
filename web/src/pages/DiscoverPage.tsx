// The discover dashboard: who is working now, tiles into memory, outputs, approvals, the
// recap, growth, team activity and the task stream, and the latest reports. It only reads.
import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import {
  agentQueries,
  approvalQueries,
  artifactQueries,
  memoryQueries,
  sessionQueries,
  workspaceQueries,
} from '../api';
import type { Task } from '../api';
import {
  discoverCounts as C,
  discoverTexts as T,
  splitBilingualLabel,
  useAppStore,
  useLocale,
  useTexts,
} from '../store';
import {
  approvalsTarget,
  liveAgents,
  movingTasks,
  reportTarget,
  tasksTarget,
  waitingApprovals,
} from './discover/dashboard';
import type { TileTarget } from './discover/dashboard';
import { DiscoverCard, DiscoverSectionHeader, DiscoverTile } from './discover/tiles';

/** Passing through the tab starts no request: the queries wait this long after mount. */
export const discoverQueryDelayMs = 900;
const sessionTasksRefetchMs = 5_000;
const noTasks: Task[] = [];

export function DiscoverPage() {
  const base = useAppStore((s) => s.backendUrl);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const projectId = useAppStore((s) => s.currentProjectId);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);
  const setTaskAuditId = useAppStore((s) => s.setTaskAuditId);
  const setTasks = useAppStore((s) => s.setTasks);
  const locale = useLocale();
  const t = useTexts();
  const navigate = useNavigate();

  const [ready, setReady] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setReady(true), discoverQueryDelayMs);
    return () => window.clearTimeout(timer);
  }, []);

  const board = useQuery({ ...agentQueries.board(base, sessionId), enabled: ready && Boolean(sessionId) }).data ?? [];
  const reports = useQuery({ ...workspaceQueries.reports(base, sessionId), enabled: ready }).data ?? [];
  const overview = useQuery({ ...workspaceQueries.neuralOverview(base), enabled: ready }).data;
  const sessionTasks =
    useQuery({
      ...sessionQueries.tasks(base, sessionId),
      enabled: ready && Boolean(sessionId),
      refetchInterval: sessionTasksRefetchMs,
    }).data ?? noTasks;
  const approvals = useQuery({ ...approvalQueries.list(base, sessionId), enabled: ready }).data ?? [];
  const artifacts =
    useQuery({
      ...artifactQueries.recap(base, projectId, sessionId),
      enabled: ready && Boolean(sessionId || projectId),
    }).data ?? [];
  const memory = useQuery({ ...memoryQueries.recap(base, projectId), enabled: ready && Boolean(projectId) }).data;

  // The shell's task strip shows this chat's tasks while the page is open.
  useEffect(() => {
    if (sessionId) setTasks(sessionTasks);
  }, [sessionId, sessionTasks, setTasks]);

  const split = (text: string | undefined) => splitBilingualLabel(text ?? '', locale);
  const live = liveAgents(board);
  const waiting = waitingApprovals(approvals);
  const moving = movingTasks(sessionTasks);
  const remembered = memory?.items.length ?? 0;
  const latestReport = reports[0];

  const go = (target: TileTarget) => {
    if ('audit' in target) setTaskAuditId(target.audit);
    else if ('drawer' in target) setOpenDrawer(target.drawer);
    else navigate(target.route);
  };

  return (
    <div
      data-testid="native-discover-tab-root"
      className="native-mobile-tab-page h-full overflow-y-auto bg-surface-bg pb-[calc(88px+env(safe-area-inset-bottom))] md:ml-[68px] md:pb-4"
    >
      <div className="mx-auto w-full max-w-[42rem] md:max-w-[64rem]">
        <header className="sticky top-0 z-10 border-b border-line bg-surface/95 px-4 py-3 backdrop-blur-[4px]">
          <h1 className="text-lg font-semibold text-ink">{t(T.heading)}</h1>
        </header>
        <div className="flex flex-col gap-3 p-3">
          {live.length > 0 ? (
            <DiscoverCard testId="discover-live-card">
              <DiscoverSectionHeader icon="📡" title={t(T.liveStatus)} subtitle={t(C.active(live.length))} />
              <ul className="pb-2">
                {live.slice(0, 4).map((agent) => (
                  <li
                    key={agent.agentId}
                    data-testid="discover-live-agent"
                    className="flex items-center gap-3 px-4 py-2"
                  >
                    <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-brand-tint text-sm font-semibold text-brand">
                      {agent.avatar}
                    </span>
                    <span className="min-w-0 flex-1">
                      <span className="block truncate text-sm text-ink">{split(agent.name)}</span>
                      {agent.currentTaskTitle ? (
                        <span className="block truncate text-xs text-ink-mute">{split(agent.currentTaskTitle)}</span>
                      ) : null}
                    </span>
                    <span className="h-2 w-2 shrink-0 pulse-soft rounded-full bg-brand" aria-hidden />
                  </li>
                ))}
              </ul>
            </DiscoverCard>
          ) : null}

          <DiscoverCard>
            <DiscoverTile
              icon="🧠"
              tint="amber"
              label={t(T.memory)}
              sub={remembered ? t(C.remembered(remembered)) : t(T.memoryIdle)}
              onClick={() => go({ drawer: 'memory' })}
              testId="discover-open-memory"
            />
          </DiscoverCard>
          <DiscoverCard>
            <DiscoverTile
              icon="📂"
              tint="purple"
              label={t(T.outputs)}
              sub={artifacts.length ? t(C.recentOutputs(artifacts.length)) : t(T.outputsIdle)}
              onClick={() => go({ drawer: 'artifacts' })}
              testId="discover-open-artifacts"
            />
          </DiscoverCard>
          <DiscoverCard>
            <DiscoverTile
              icon="⏸"
              tint="warn"
              label={t(T.approvals)}
              sub={waiting.length ? t(C.waiting(waiting.length)) : t(T.approvalsIdle)}
              {...(waiting.length ? { badge: waiting.length } : {})}
              onClick={() => go(approvalsTarget(waiting))}
              testId="discover-open-approvals"
            />
          </DiscoverCard>
          <DiscoverCard>
            <DiscoverTile
              icon="📰"
              tint="info"
              label={t(T.recap)}
              sub={latestReport?.summary ? split(latestReport.summary) : t(T.recapIdle)}
              onClick={() => go(reportTarget(latestReport))}
              testId="discover-open-recap"
            />
          </DiscoverCard>
          <DiscoverCard>
            <DiscoverTile
              icon="✦"
              tint="brand"
              label={t(T.growth)}
              sub={overview ? t(C.signalsToday(overview.signalsToday)) : t(T.growthIdle)}
              onClick={() => go({ drawer: 'neural' })}
              testId="discover-open-growth"
            />
          </DiscoverCard>
          <DiscoverCard>
            <DiscoverTile
              icon="◈"
              tint="brand"
              label={t(T.activity)}
              sub={overview?.bossPulse ? split(overview.bossPulse) : t(T.activityIdle)}
              {...(overview && overview.unreadSignals > 0 ? { badge: overview.unreadSignals } : {})}
              onClick={() => go({ drawer: 'neural' })}
              testId="discover-open-activity"
            />
          </DiscoverCard>
          <DiscoverCard>
            <DiscoverTile
              icon="✓"
              tint="slate"
              label={t(T.tasks)}
              sub={moving.length ? t(C.moving(moving.length)) : t(T.tasksIdle)}
              onClick={() => go(tasksTarget(sessionId ? sessionTasks[0] : undefined))}
              testId="discover-open-tasks"
            />
          </DiscoverCard>

          {reports.length > 0 ? (
            <DiscoverCard testId="discover-recent-card">
              <DiscoverSectionHeader icon="📰" title={t(T.recent)} />
              <ul className="pb-1">
                {reports.slice(0, 4).map((report) => (
                  <li key={report.id}>
                    <button
                      type="button"
                      data-testid="discover-recent-report"
                      className="w-full px-4 py-2 text-left hover:bg-surface-soft"
                      onClick={() => go(reportTarget(report))}
                    >
                      <span className="block truncate text-sm text-ink">{split(report.title)}</span>
                      <span className="line-clamp-2 block break-words text-xs text-ink-mute">
                        {split(report.summary)}
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            </DiscoverCard>
          ) : null}
        </div>
      </div>
    </div>
  );
}
