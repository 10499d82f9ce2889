// The chat views' queries: each key and its fetcher together, over the one service facade.
import { queryOptions } from '@tanstack/react-query';
import { backendApi } from './service';

export const chatPollMs = 5_000;
export const chatListPollMs = 20_000;
export const agentBoardStaleMs = 10_000;

export function workspaceHomeQuery(base: string) {
  return queryOptions({
    queryKey: ['workspace-home', base] as const,
    queryFn: () => backendApi.workspaceHome(base),
  });
}

export function sessionDetailQuery(base: string, sessionId: string) {
  return queryOptions({
    queryKey: ['session-detail', base, sessionId] as const,
    queryFn: () => backendApi.sessionDetail(base, sessionId),
  });
}

export function sessionTasksQuery(base: string, sessionId: string) {
  return queryOptions({
    queryKey: ['session-tasks', base, sessionId] as const,
    queryFn: () => backendApi.listTasks(base, sessionId),
  });
}

export function agentBoardQuery(base: string, sessionId: string) {
  return queryOptions({
    queryKey: ['agent-board', base, sessionId] as const,
    queryFn: () => backendApi.agentBoard(base, sessionId),
  });
}
