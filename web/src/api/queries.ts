// Query-key factories: each key is defined together with its fetcher and its freshness, so views never spell
// keys or stale times by hand. Every key starts with one of the prefixes below. Invalidations are written one
// way: `invalidateRoots(client, ...)` with a root (`queryRoots.x`: every key under a prefix) or a factory's key
// (`sessionQueries.detail(base, id).queryKey`: that one key), so a renamed key cannot silently stop a refresh.
import { queryOptions, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { backendApi } from './backendApi';

type Id = string | null | undefined;

/** First elements of keys; invalidations take the roots built from them (`queryRoots`). */
const queryPrefixes = {
  bootstrap: 'bootstrap',
  usage: 'usage',
  workspaceHome: 'workspace-home',
  workspaceMembers: 'workspace-members',
  agentLibrarySummary: 'agent-library-summary',
  agentCatalog: 'agent-catalog',
  agentBoard: 'agent-board',
  notifications: 'notifications',
  neuralOverview: 'neural-overview',
  reminders: 'reminders',
  reports: 'reports',
  approvals: 'approvals',
  artifacts: 'artifacts',
  memoryItems: 'memory-items',
  sessionDetail: 'session-detail',
  sessionTasks: 'session-tasks',
  sessionMemory: 'session-memory',
  groupSettings: 'group-settings',
  nativeMemoryItems: 'native-memory-items',
  nativeArtifacts: 'native-artifacts',
  nativeTaskAudit: 'native-task-audit',
  nativeTemplates: 'native-templates',
  nativeCompanyGoals: 'native-company-goals',
  nativeConnectorsProviders: 'native-connectors-providers',
  nativeConnectorsConnections: 'native-connectors-connections',
  nativeSchedules: 'native-schedules',
  nativeSchedulesHealth: 'native-schedules-health',
  nativeWorkflow: 'native-workflow',
  memberProfileMemory: 'member-profile-memory',
  memberProfileArtifacts: 'member-profile-artifacts',
} as const;

function rootsOf<T extends Record<string, string>>(prefixes: T): { readonly [K in keyof T]: readonly [T[K]] } {
  const roots = {} as { [K in keyof T]: readonly [T[K]] };
  for (const name of Object.keys(prefixes) as (keyof T)[]) roots[name] = [prefixes[name]] as const;
  return roots;
}

/** One root key per prefix: `{ queryKey: queryRoots.nativeArtifacts }` reaches every key under it. */
export const queryRoots = rootsOf(queryPrefixes);

/** A key refreshed alone, not with the keys that extend it: `exactly(sessionQueries.detail(base, id).queryKey)`. */
export interface ExactKey {
  exact: QueryKey;
}

export const exactly = (queryKey: QueryKey): ExactKey => ({ exact: queryKey });

/**
 * The one way to invalidate: every query under the given roots (`queryRoots.x`) or factory keys, or exactly a
 * key marked with `exactly`; resolves when all have refetched.
 */
export async function invalidateRoots(
  client: QueryClient,
  ...targets: readonly (QueryKey | ExactKey)[]
): Promise<void> {
  await Promise.all(
    targets.map((target) =>
      Array.isArray(target)
        ? client.invalidateQueries({ queryKey: target })
        : client.invalidateQueries({ queryKey: (target as ExactKey).exact, exact: true }),
    ),
  );
}

const text = (id: Id) => id ?? '';

// ---- Freshness ----

/**
 * Readers that keep a query fresh for a time of their own: `warm` is the navigation's warm-up of a tab
 * (shell/prefetch.ts, which fetches only what is older than that), the others are the views of those names.
 * A reader a factory names no time for keeps the client's default (`queryDefaults.staleTime`, 30 s).
 */
export type Reader = 'warm' | 'team' | 'me' | 'chat' | 'navigation';

/** The chat's agent board: fresh for 10 s, so the thread and the composer's mention list share one answer. */
const agentBoardStaleMs = 10_000;

/** The stale time a factory keeps for `reader`; none (the client's default) when its table names none. */
function freshFor(reader: Reader | undefined, table: Partial<Record<Reader, number>>): { staleTime?: number } {
  const ms = reader === undefined ? undefined : table[reader];
  return ms === undefined ? {} : { staleTime: ms };
}

export const accountQueries = {
  /** ["bootstrap"]: shared with the navigation's prefetch, so it carries no base URL. */
  bootstrap: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.bootstrap] as const,
      queryFn: () => backendApi.workspaceBootstrap(base),
      ...freshFor(reader, { warm: 60_000 }),
    }),
  /** ["usage"] */
  usage: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.usage] as const,
      queryFn: () => backendApi.usageSummary(base),
      ...freshFor(reader, { warm: 30_000 }),
    }),
};

export const workspaceQueries = {
  /** ["workspace-home", base] */
  home: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.workspaceHome, base] as const,
      queryFn: () => backendApi.workspaceHome(base),
      ...freshFor(reader, { warm: 20_000, team: 20_000, me: 20_000 }),
    }),
  /** ["workspace-home"]: the group info page and the members drawer. */
  homeShared: (base: string) =>
    queryOptions({ queryKey: [queryPrefixes.workspaceHome] as const, queryFn: () => backendApi.workspaceHome(base) }),
  /** ["workspace-members", base] */
  members: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.workspaceMembers, base] as const,
      queryFn: () => backendApi.workspaceMembers(base),
      ...freshFor(reader, { warm: 30_000, team: 20_000, me: 30_000 }),
    }),
  /** ["reports", base, session] */
  reports: (base: string, sessionId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.reports, base, sessionId] as const,
      queryFn: () => backendApi.reports(base),
      ...freshFor(reader, { warm: 20_000 }),
    }),
  /** ["reports"]: the recap page. */
  reportsShared: (base: string) =>
    queryOptions({ queryKey: [queryPrefixes.reports] as const, queryFn: () => backendApi.reports(base) }),
  /** ["neural-overview", base] */
  neuralOverview: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.neuralOverview, base] as const,
      queryFn: () => backendApi.neuralOverview(base),
      ...freshFor(reader, { warm: 60_000, me: 30_000 }),
    }),
  /** ["neural-overview"]: the team activity drawer. */
  neuralOverviewShared: (base: string) =>
    queryOptions({ queryKey: [queryPrefixes.neuralOverview] as const, queryFn: () => backendApi.neuralOverview(base) }),
};

export const agentQueries = {
  /** ["agent-board", base, session] */
  board: (base: string, sessionId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.agentBoard, base, sessionId] as const,
      queryFn: () => backendApi.agentBoard(base, text(sessionId)),
      ...freshFor(reader, { warm: 20_000, chat: agentBoardStaleMs }),
    }),
  /** ["agent-board", session]: group info, members drawer, team page, member profile. */
  boardBySession: (base: string, sessionId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.agentBoard, sessionId] as const,
      queryFn: () => backendApi.agentBoard(base, text(sessionId)),
      ...freshFor(reader, { warm: 20_000 }),
    }),
  /** ["agent-catalog", base] */
  catalog: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.agentCatalog, base] as const,
      queryFn: () => backendApi.agentCatalog(base),
      ...freshFor(reader, { warm: 60_000, team: 60_000 }),
    }),
  /** ["agent-library-summary", base]: the me page (no session). */
  librarySummary: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.agentLibrarySummary, base] as const,
      queryFn: () => backendApi.agentLibrarySummary(base),
      ...freshFor(reader, { warm: 60_000, me: 60_000 }),
    }),
  /** ["agent-library-summary", group]: the team page; without a group the key holds none. */
  librarySummaryForGroup: (base: string, groupId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.agentLibrarySummary, groupId ?? null] as const,
      queryFn: () => backendApi.agentLibrarySummary(base, groupId || undefined),
      ...freshFor(reader, { warm: 60_000, team: 20_000 }),
    }),
};

export const approvalQueries = {
  /** ["notifications", base] */
  notifications: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.notifications, base] as const,
      queryFn: () => backendApi.notifications(base),
      ...freshFor(reader, { warm: 60_000, me: 30_000 }),
    }),
  /** ["notifications"]: the navigation badge and the notifications drawer. */
  notificationsShared: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.notifications] as const,
      queryFn: () => backendApi.notifications(base),
      ...freshFor(reader, { navigation: 60_000 }),
    }),
  /** ["reminders"] */
  reminders: (base: string) =>
    queryOptions({ queryKey: [queryPrefixes.reminders] as const, queryFn: () => backendApi.reminders(base) }),
  /** ["approvals"]: the approvals page; inline cards and the workflow editor mark it stale. */
  page: (base: string) =>
    queryOptions({ queryKey: [queryPrefixes.approvals] as const, queryFn: () => backendApi.listApprovals(base) }),
  /** ["approvals", base, session] */
  list: (base: string, sessionId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.approvals, base, sessionId] as const,
      queryFn: () => backendApi.listApprovals(base),
      ...freshFor(reader, { warm: 15_000 }),
    }),
};

export const sessionQueries = {
  /** ["session-detail", base, session] */
  detail: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.sessionDetail, base, sessionId] as const,
      queryFn: () => backendApi.sessionDetail(base, text(sessionId)),
    }),
  /** ["session-tasks", base, session] */
  tasks: (base: string, sessionId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.sessionTasks, base, sessionId] as const,
      queryFn: () => backendApi.listTasks(base, text(sessionId)),
      ...freshFor(reader, { warm: 15_000 }),
    }),
  /** ["session-memory", base, session] */
  memory: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.sessionMemory, base, sessionId] as const,
      queryFn: () => backendApi.sessionMemory(base, text(sessionId)),
    }),
  /** ["group-settings", id] */
  settings: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.groupSettings, sessionId] as const,
      queryFn: () => backendApi.sessionSettings(base, text(sessionId)),
    }),
  /** ["native-workflow", base, session] */
  workflow: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeWorkflow, base, sessionId] as const,
      queryFn: () => backendApi.sessionWorkflow(base, text(sessionId)),
    }),
};

export const taskQueries = {
  /** ["native-task-audit", base, task] */
  audit: (base: string, taskId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeTaskAudit, base, taskId] as const,
      queryFn: () => backendApi.taskAudit(base, text(taskId)),
    }),
};

export const memoryQueries = {
  /** ["memory-items", base, project]: the recap page, limit 30. */
  recap: (base: string, projectId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.memoryItems, base, projectId] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 30 }),
      ...freshFor(reader, { warm: 30_000 }),
    }),
  /** ["native-memory-items", base, project]: the memory drawer's list, limit 30. */
  items: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeMemoryItems, base, projectId] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 30 }),
    }),
  /**
   * ["native-memory-items", base, project, "total"]: the group info total, limit 1. A key of its own so
   * the always-mounted drawer never shows this one-item answer; prefix invalidations still reach it.
   */
  itemsTotal: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeMemoryItems, base, projectId, 'total'] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 1 }),
    }),
  /** ["member-profile-memory", base, project]: limit 50. */
  memberProfile: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.memberProfileMemory, base, projectId] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 50 }),
    }),
  /** ["native-company-goals", base, project] */
  companyGoals: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeCompanyGoals, base, projectId] as const,
      queryFn: () => backendApi.companyGoals(base, projectId),
    }),
};

export const artifactQueries = {
  /** ["artifacts", base, project, session]: the recap page, limit 30. */
  recap: (base: string, projectId: Id, sessionId: Id, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.artifacts, base, projectId, sessionId] as const,
      queryFn: () =>
        backendApi.listArtifacts(base, {
          limit: 30,
          sessionId: sessionId || undefined,
          projectId: projectId || undefined,
        }),
      ...freshFor(reader, { warm: 20_000 }),
    }),
  /** ["native-artifacts", base, session, project]: the outputs drawer, limit 30, by session else by project. */
  list: (base: string, sessionId: Id, projectId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeArtifacts, base, sessionId, projectId] as const,
      queryFn: () =>
        backendApi.listArtifacts(
          base,
          sessionId ? { limit: 30, sessionId } : { limit: 30, projectId: projectId || undefined },
        ),
    }),
  /**
   * ["native-artifacts", base, session, project, "count"]: the group info count, limit 100 with both ids.
   * A key of its own so the outputs drawer never shows the count's answer.
   */
  groupCount: (base: string, sessionId: Id, projectId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeArtifacts, base, sessionId, projectId, 'count'] as const,
      queryFn: () =>
        backendApi.listArtifacts(base, {
          limit: 100,
          sessionId: sessionId || undefined,
          projectId: projectId || undefined,
        }),
    }),
  /** ["member-profile-artifacts", base, project, session]: limit 50. */
  memberProfile: (base: string, projectId: Id, sessionId: Id) =>
    queryOptions({
      queryKey: [queryPrefixes.memberProfileArtifacts, base, projectId, sessionId] as const,
      queryFn: () =>
        backendApi.listArtifacts(base, {
          limit: 50,
          sessionId: sessionId || undefined,
          projectId: projectId || undefined,
        }),
    }),
};

export const templateQueries = {
  /** ["native-templates", base] */
  list: (base: string) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeTemplates, base] as const,
      queryFn: () => backendApi.listTemplates(base),
    }),
};

export const connectorQueries = {
  /** ["native-connectors-providers", base] */
  providers: (base: string, reader?: Reader) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeConnectorsProviders, base] as const,
      queryFn: () => backendApi.connectorProviders(base),
      ...freshFor(reader, { warm: 60_000, me: 60_000 }),
    }),
  /** ["native-connectors-connections", base] */
  connections: (base: string) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeConnectorsConnections, base] as const,
      queryFn: () => backendApi.connectorConnections(base),
    }),
};

export const scheduleQueries = {
  /** ["native-schedules", base] */
  list: (base: string) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeSchedules, base] as const,
      queryFn: () => backendApi.listSchedules(base),
    }),
  /** ["native-schedules-health", base] */
  health: (base: string) =>
    queryOptions({
      queryKey: [queryPrefixes.nativeSchedulesHealth, base] as const,
      queryFn: () => backendApi.scheduleHealth(base),
    }),
};

// ---- Refreshes after writes ----

/** What a card action (approval decision, source action) may have changed; resolves when all have refetched. */
export function refreshAfterCardAction(client: QueryClient, base: string, sessionId: string | null): Promise<void> {
  const roots: QueryKey[] = [queryRoots.nativeArtifacts, queryRoots.nativeMemoryItems];
  if (sessionId) {
    roots.push(sessionQueries.detail(base, sessionId).queryKey, sessionQueries.tasks(base, sessionId).queryKey);
  }
  return invalidateRoots(client, ...roots);
}
