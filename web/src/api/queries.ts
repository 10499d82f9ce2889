// Query-key factories: each key is defined together with its fetcher, so views never spell keys
// by hand. Keys are exactly the ones the views share and invalidate by prefix.
import { queryOptions } from '@tanstack/react-query';
import { backendApi } from './backendApi';

type Id = string | null | undefined;

/** First elements of keys, for invalidation by prefix: `queryClient.invalidateQueries({ queryKey: [queryPrefixes.nativeArtifacts] })`. */
export const queryPrefixes = {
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

const text = (id: Id) => id ?? '';

export const accountQueries = {
  /** ["bootstrap"]: shared with the navigation's prefetch, so it carries no base URL. */
  bootstrap: (base: string) =>
    queryOptions({ queryKey: ['bootstrap'] as const, queryFn: () => backendApi.workspaceBootstrap(base) }),
  /** ["usage"] */
  usage: (base: string) => queryOptions({ queryKey: ['usage'] as const, queryFn: () => backendApi.usageSummary(base) }),
};

export const workspaceQueries = {
  /** ["workspace-home", base] */
  home: (base: string) =>
    queryOptions({ queryKey: ['workspace-home', base] as const, queryFn: () => backendApi.workspaceHome(base) }),
  /** ["workspace-home"]: the group info page and the members drawer. */
  homeShared: (base: string) =>
    queryOptions({ queryKey: ['workspace-home'] as const, queryFn: () => backendApi.workspaceHome(base) }),
  /** ["workspace-members", base] */
  members: (base: string) =>
    queryOptions({ queryKey: ['workspace-members', base] as const, queryFn: () => backendApi.workspaceMembers(base) }),
  /** ["reports", base, session] */
  reports: (base: string, sessionId: Id) =>
    queryOptions({ queryKey: ['reports', base, sessionId] as const, queryFn: () => backendApi.reports(base) }),
  /** ["reports"]: the recap page. */
  reportsShared: (base: string) =>
    queryOptions({ queryKey: ['reports'] as const, queryFn: () => backendApi.reports(base) }),
  /** ["neural-overview", base] */
  neuralOverview: (base: string) =>
    queryOptions({ queryKey: ['neural-overview', base] as const, queryFn: () => backendApi.neuralOverview(base) }),
  /** ["neural-overview"]: the team activity drawer. */
  neuralOverviewShared: (base: string) =>
    queryOptions({ queryKey: ['neural-overview'] as const, queryFn: () => backendApi.neuralOverview(base) }),
};

export const agentQueries = {
  /** ["agent-board", base, session] */
  board: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['agent-board', base, sessionId] as const,
      queryFn: () => backendApi.agentBoard(base, text(sessionId)),
    }),
  /** ["agent-board", session]: group info, members drawer, team page, member profile. */
  boardBySession: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['agent-board', sessionId] as const,
      queryFn: () => backendApi.agentBoard(base, text(sessionId)),
    }),
  /** ["agent-catalog", base] */
  catalog: (base: string) =>
    queryOptions({ queryKey: ['agent-catalog', base] as const, queryFn: () => backendApi.agentCatalog(base) }),
  /** ["agent-library-summary", base]: the me page (no session). */
  librarySummary: (base: string) =>
    queryOptions({
      queryKey: ['agent-library-summary', base] as const,
      queryFn: () => backendApi.agentLibrarySummary(base),
    }),
  /** ["agent-library-summary", group]: the team page; without a group the key holds none. */
  librarySummaryForGroup: (base: string, groupId: Id) =>
    queryOptions({
      queryKey: ['agent-library-summary', groupId ?? null] as const,
      queryFn: () => backendApi.agentLibrarySummary(base, groupId || undefined),
    }),
};

export const approvalQueries = {
  /** ["notifications", base] */
  notifications: (base: string) =>
    queryOptions({ queryKey: ['notifications', base] as const, queryFn: () => backendApi.notifications(base) }),
  /** ["notifications"]: the navigation badge and the notifications drawer. */
  notificationsShared: (base: string) =>
    queryOptions({ queryKey: ['notifications'] as const, queryFn: () => backendApi.notifications(base) }),
  /** ["reminders"] */
  reminders: (base: string) =>
    queryOptions({ queryKey: ['reminders'] as const, queryFn: () => backendApi.reminders(base) }),
  /** ["approvals"]: the approvals page; inline cards and the workflow editor mark it stale. */
  page: (base: string) =>
    queryOptions({ queryKey: ['approvals'] as const, queryFn: () => backendApi.listApprovals(base) }),
  /** ["approvals", base, session] */
  list: (base: string, sessionId: Id) =>
    queryOptions({ queryKey: ['approvals', base, sessionId] as const, queryFn: () => backendApi.listApprovals(base) }),
};

export const sessionQueries = {
  /** ["session-detail", base, session] */
  detail: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['session-detail', base, sessionId] as const,
      queryFn: () => backendApi.sessionDetail(base, text(sessionId)),
    }),
  /** ["session-tasks", base, session] */
  tasks: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['session-tasks', base, sessionId] as const,
      queryFn: () => backendApi.listTasks(base, text(sessionId)),
    }),
  /** ["session-memory", base, session] */
  memory: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['session-memory', base, sessionId] as const,
      queryFn: () => backendApi.sessionMemory(base, text(sessionId)),
    }),
  /** ["group-settings", id] */
  settings: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['group-settings', sessionId] as const,
      queryFn: () => backendApi.sessionSettings(base, text(sessionId)),
    }),
  /** ["native-workflow", base, session] */
  workflow: (base: string, sessionId: Id) =>
    queryOptions({
      queryKey: ['native-workflow', base, sessionId] as const,
      queryFn: () => backendApi.sessionWorkflow(base, text(sessionId)),
    }),
};

export const taskQueries = {
  /** ["native-task-audit", base, task] */
  audit: (base: string, taskId: Id) =>
    queryOptions({
      queryKey: ['native-task-audit', base, taskId] as const,
      queryFn: () => backendApi.taskAudit(base, text(taskId)),
    }),
};

export const memoryQueries = {
  /** ["memory-items", base, project]: the recap page, limit 30. */
  recap: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: ['memory-items', base, projectId] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 30 }),
    }),
  /** ["native-memory-items", base, project]: the memory drawer's list, limit 30. */
  items: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: ['native-memory-items', base, projectId] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 30 }),
    }),
  /**
   * ["native-memory-items", base, project, "total"]: the group info total, limit 1. A key of its own so
   * the always-mounted drawer never shows this one-item answer; prefix invalidations still reach it.
   */
  itemsTotal: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: ['native-memory-items', base, projectId, 'total'] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 1 }),
    }),
  /** ["member-profile-memory", base, project]: limit 50. */
  memberProfile: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: ['member-profile-memory', base, projectId] as const,
      queryFn: () => backendApi.listMemoryItems(base, projectId, { limit: 50 }),
    }),
  /** ["native-company-goals", base, project] */
  companyGoals: (base: string, projectId: Id) =>
    queryOptions({
      queryKey: ['native-company-goals', base, projectId] as const,
      queryFn: () => backendApi.companyGoals(base, projectId),
    }),
};

export const artifactQueries = {
  /** ["artifacts", base, project, session]: the recap page, limit 30. */
  recap: (base: string, projectId: Id, sessionId: Id) =>
    queryOptions({
      queryKey: ['artifacts', base, projectId, sessionId] as const,
      queryFn: () =>
        backendApi.listArtifacts(base, {
          limit: 30,
          sessionId: sessionId || undefined,
          projectId: projectId || undefined,
        }),
    }),
  /** ["native-artifacts", base, session, project]: the outputs drawer, limit 30, by session else by project. */
  list: (base: string, sessionId: Id, projectId: Id) =>
    queryOptions({
      queryKey: ['native-artifacts', base, sessionId, projectId] as const,
      queryFn: () =>
        backendApi.listArtifacts(
          base,
          sessionId ? { limit: 30, sessionId } : { limit: 30, projectId: projectId || undefined },
        ),
    }),
  /**
   * ["native-artifacts", base, session, project, "count"]: the group info count, limit 100 with both ids.
   * A key of its own so the outputs drawer never shows the hundred-item answer.
   */
  groupCount: (base: string, sessionId: Id, projectId: Id) =>
    queryOptions({
      queryKey: ['native-artifacts', base, sessionId, projectId, 'count'] as const,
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
      queryKey: ['member-profile-artifacts', base, projectId, sessionId] as const,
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
    queryOptions({ queryKey: ['native-templates', base] as const, queryFn: () => backendApi.listTemplates(base) }),
};

export const connectorQueries = {
  /** ["native-connectors-providers", base] */
  providers: (base: string) =>
    queryOptions({
      queryKey: ['native-connectors-providers', base] as const,
      queryFn: () => backendApi.connectorProviders(base),
    }),
  /** ["native-connectors-connections", base] */
  connections: (base: string) =>
    queryOptions({
      queryKey: ['native-connectors-connections', base] as const,
      queryFn: () => backendApi.connectorConnections(base),
    }),
};

export const scheduleQueries = {
  /** ["native-schedules", base] */
  list: (base: string) =>
    queryOptions({ queryKey: ['native-schedules', base] as const, queryFn: () => backendApi.listSchedules(base) }),
  /** ["native-schedules-health", base] */
  health: (base: string) =>
    queryOptions({
      queryKey: ['native-schedules-health', base] as const,
      queryFn: () => backendApi.scheduleHealth(base),
    }),
};
