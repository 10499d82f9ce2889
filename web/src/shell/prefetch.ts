// Warms the cache for a tab with the same keys and fetchers its page uses; failures are ignored.
import type { QueryClient, QueryFunction, QueryKey } from '@tanstack/react-query';
import {
  accountQueries,
  agentQueries,
  approvalQueries,
  artifactQueries,
  connectorQueries,
  memoryQueries,
  sessionQueries,
  workspaceQueries,
} from '../api/queries';
import { pickGroupSession } from '../shared/groupSession';
import type { PrimaryTabId } from './primaryTabs';

export interface PrefetchContext {
  base: string;
  projectId: string | null;
  sessionId: string | null;
}

export { pickGroupSession };

const s = (seconds: number) => seconds * 1000;

export function prefetchKey(tab: PrimaryTabId, ctx: PrefetchContext): string {
  return `${tab}:${ctx.base}:${ctx.projectId ?? ''}:${ctx.sessionId ?? ''}`;
}

export async function warmTab(client: QueryClient, tab: PrimaryTabId, ctx: PrefetchContext): Promise<void> {
  const { base, projectId, sessionId } = ctx;
  const jobs: Promise<unknown>[] = [];
  // Only the key and the fetcher of a factory's options are used, with this row's stale time.
  const warm = (options: { queryKey: QueryKey; queryFn?: unknown }, staleSeconds: number) =>
    jobs.push(
      client.prefetchQuery({
        queryKey: options.queryKey,
        queryFn: options.queryFn as QueryFunction,
        staleTime: s(staleSeconds),
      }),
    );
  switch (tab) {
    case 'chats':
      warm(workspaceQueries.home(base), 20);
      warm(accountQueries.bootstrap(base), 60);
      break;
    case 'team': {
      const home = client.fetchQuery({ ...workspaceQueries.home(base), staleTime: s(20) }).then((data) => {
        const group = pickGroupSession(data, sessionId, projectId);
        if (group && group.id !== sessionId) {
          warm(agentQueries.librarySummaryForGroup(base, group.id), 60);
          warm(agentQueries.boardBySession(base, group.id), 20);
        }
      });
      jobs.push(home);
      warm(agentQueries.catalog(base), 60);
      warm(workspaceQueries.members(base), 30);
      warm(agentQueries.librarySummaryForGroup(base, sessionId), 60);
      if (sessionId) warm(agentQueries.boardBySession(base, sessionId), 20);
      break;
    }
    case 'discover':
      warm(workspaceQueries.neuralOverview(base), 60);
      warm(workspaceQueries.reports(base, sessionId), 20);
      warm(approvalQueries.list(base, sessionId), 15);
      if (sessionId) {
        warm(agentQueries.board(base, sessionId), 20);
        warm(sessionQueries.tasks(base, sessionId), 15);
      }
      if (sessionId || projectId) warm(artifactQueries.recap(base, projectId, sessionId), 20);
      if (projectId) warm(memoryQueries.recap(base, projectId), 30);
      break;
    case 'me':
      warm(accountQueries.bootstrap(base), 60);
      warm(accountQueries.usage(base), 30);
      warm(workspaceQueries.home(base), 20);
      warm(workspaceQueries.members(base), 30);
      warm(agentQueries.librarySummary(base), 60);
      warm(approvalQueries.notifications(base), 60);
      warm(workspaceQueries.neuralOverview(base), 60);
      warm(connectorQueries.providers(base), 60);
      break;
  }
  await Promise.allSettled(jobs);
}
