// Warms the cache for a tab with the same keys and fetchers its page uses; failures are ignored.
import type { FetchQueryOptions, QueryClient, QueryFunction, QueryKey } from '@tanstack/react-query';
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

export function prefetchKey(tab: PrimaryTabId, ctx: PrefetchContext): string {
  return `${tab}:${ctx.base}:${ctx.projectId ?? ''}:${ctx.sessionId ?? ''}`;
}

type FactoryOptions = { queryKey: QueryKey; queryFn?: unknown; staleTime?: unknown };

/**
 * What the warm-up takes of a factory's options: the key, the fetcher and the warm-up's stale time. A factory
 * without a warm time leaves the client's default: an explicit undefined would count every answer as stale.
 */
export function warmOptions(options: FactoryOptions): FetchQueryOptions {
  return {
    queryKey: options.queryKey,
    queryFn: options.queryFn as QueryFunction,
    ...(options.staleTime === undefined ? {} : { staleTime: options.staleTime as number }),
  };
}

export async function warmTab(client: QueryClient, tab: PrimaryTabId, ctx: PrefetchContext): Promise<void> {
  const { base, projectId, sessionId } = ctx;
  const jobs: Promise<unknown>[] = [];
  const warm = (options: FactoryOptions) => jobs.push(client.prefetchQuery(warmOptions(options)));
  switch (tab) {
    case 'chats':
      warm(workspaceQueries.home(base, 'warm'));
      warm(accountQueries.bootstrap(base, 'warm'));
      break;
    case 'team': {
      const home = client.fetchQuery(workspaceQueries.home(base, 'warm')).then((data) => {
        const group = pickGroupSession(data, sessionId, projectId);
        if (group && group.id !== sessionId) {
          warm(agentQueries.librarySummaryForGroup(base, group.id, 'warm'));
          warm(agentQueries.boardBySession(base, group.id, 'warm'));
        }
      });
      jobs.push(home);
      warm(agentQueries.catalog(base, 'warm'));
      warm(workspaceQueries.members(base, 'warm'));
      warm(agentQueries.librarySummaryForGroup(base, sessionId, 'warm'));
      if (sessionId) warm(agentQueries.boardBySession(base, sessionId, 'warm'));
      break;
    }
    case 'discover':
      warm(workspaceQueries.neuralOverview(base, 'warm'));
      warm(workspaceQueries.reports(base, sessionId, 'warm'));
      warm(approvalQueries.list(base, sessionId, 'warm'));
      if (sessionId) {
        warm(agentQueries.board(base, sessionId, 'warm'));
        warm(sessionQueries.tasks(base, sessionId, 'warm'));
      }
      if (sessionId || projectId) warm(artifactQueries.recap(base, projectId, sessionId, 'warm'));
      if (projectId) warm(memoryQueries.recap(base, projectId, 'warm'));
      break;
    case 'me':
      warm(accountQueries.bootstrap(base, 'warm'));
      warm(accountQueries.usage(base, 'warm'));
      warm(workspaceQueries.home(base, 'warm'));
      warm(workspaceQueries.members(base, 'warm'));
      warm(agentQueries.librarySummary(base, 'warm'));
      warm(approvalQueries.notifications(base, 'warm'));
      warm(workspaceQueries.neuralOverview(base, 'warm'));
      warm(connectorQueries.providers(base, 'warm'));
      break;
  }
  await Promise.allSettled(jobs);
}
