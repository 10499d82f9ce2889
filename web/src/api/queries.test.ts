// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FetchDouble } from './test-support/fetchDouble';

vi.mock('../settings', async () => (await import('./test-support/fetchDouble')).testSettings);

import { QueryClient } from '@tanstack/react-query';
import {
  accountQueries,
  agentQueries,
  approvalQueries,
  artifactQueries,
  connectorQueries,
  invalidateRoots,
  memoryQueries,
  queryRoots,
  refreshAfterCardAction,
  scheduleQueries,
  sessionQueries,
  taskQueries,
  templateQueries,
  workspaceQueries,
} from './queries';

const b = 'https://api.example.test';
let api: FetchDouble;

beforeEach(() => {
  // Every read answers an empty list, so each fetcher runs to its first request at least.
  api = new FetchDouble().on('GET', /.*/, { json: { items: [], id: 'x' } }).install();
});
afterEach(() => vi.unstubAllGlobals());

type Options = { queryKey: readonly unknown[]; queryFn?: unknown };

describe('query keys and their fetchers', () => {
  it.each<[string, Options, unknown[], string]>([
    ['bootstrap', accountQueries.bootstrap(b), ['bootstrap'], 'GET /workspace/bootstrap'],
    ['usage', accountQueries.usage(b), ['usage'], 'GET /workspace/usage/summary'],
    ['home', workspaceQueries.home(b), ['workspace-home', b], 'GET /workspace/projects'],
    ['home shared', workspaceQueries.homeShared(b), ['workspace-home'], 'GET /workspace/projects'],
    ['members', workspaceQueries.members(b), ['workspace-members', b], 'GET /workspace/members'],
    ['reports', workspaceQueries.reports(b, 's1'), ['reports', b, 's1'], 'GET /workspace/home'],
    ['neural', workspaceQueries.neuralOverview(b), ['neural-overview', b], 'GET /workspace/home'],
    ['neural shared', workspaceQueries.neuralOverviewShared(b), ['neural-overview'], 'GET /workspace/home'],
    ['board', agentQueries.board(b, 's1'), ['agent-board', b, 's1'], 'GET /workspace/sessions/s1/session-agents'],
    [
      'board by session',
      agentQueries.boardBySession(b, 's1'),
      ['agent-board', 's1'],
      'GET /workspace/sessions/s1/session-agents',
    ],
    ['catalog', agentQueries.catalog(b), ['agent-catalog', b], 'GET /workspace/agent-catalog?stage=v1'],
    ['library', agentQueries.librarySummary(b), ['agent-library-summary', b], 'GET /workspace/agent-library/summary'],
    [
      'library group',
      agentQueries.librarySummaryForGroup(b, 'g1'),
      ['agent-library-summary', 'g1'],
      'GET /workspace/agent-library/summary?sessionId=g1',
    ],
    [
      'library no group',
      agentQueries.librarySummaryForGroup(b, null),
      ['agent-library-summary', null],
      'GET /workspace/agent-library/summary',
    ],
    ['notifications', approvalQueries.notifications(b), ['notifications', b], 'GET /workspace/projects'],
    ['notifications shared', approvalQueries.notificationsShared(b), ['notifications'], 'GET /workspace/projects'],
    ['reminders', approvalQueries.reminders(b), ['reminders'], 'GET /workspace/projects'],
    ['approvals', approvalQueries.list(b, 's1'), ['approvals', b, 's1'], 'GET /workspace/projects'],
    ['detail', sessionQueries.detail(b, 's1'), ['session-detail', b, 's1'], 'GET /workspace/sessions/s1'],
    [
      'tasks',
      sessionQueries.tasks(b, 's1'),
      ['session-tasks', b, 's1'],
      'GET /workspace/sessions/s1/tasks?limit=30&order=desc',
    ],
    ['memory', sessionQueries.memory(b, 's1'), ['session-memory', b, 's1'], 'GET /workspace/sessions/s1/memory'],
    ['group settings', sessionQueries.settings(b, 's1'), ['group-settings', 's1'], 'GET /workspace/sessions/s1'],
    [
      'workflow',
      sessionQueries.workflow(b, 's1'),
      ['native-workflow', b, 's1'],
      'GET /workspace/sessions/s1/workflow-config',
    ],
    ['audit', taskQueries.audit(b, 't1'), ['native-task-audit', b, 't1'], 'GET /workspace/tasks/t1'],
    [
      'recap memory',
      memoryQueries.recap(b, 'p1'),
      ['memory-items', b, 'p1'],
      'GET /workspace/projects/p1/memory-items?limit=30',
    ],
    [
      'drawer memory',
      memoryQueries.items(b, 'p1'),
      ['native-memory-items', b, 'p1'],
      'GET /workspace/projects/p1/memory-items?limit=30',
    ],
    [
      'group info memory total',
      memoryQueries.itemsTotal(b, 'p1'),
      ['native-memory-items', b, 'p1', 'total'],
      'GET /workspace/projects/p1/memory-items?limit=1',
    ],
    [
      'profile memory',
      memoryQueries.memberProfile(b, 'p1'),
      ['member-profile-memory', b, 'p1'],
      'GET /workspace/projects/p1/memory-items?limit=50',
    ],
    [
      'company goals',
      memoryQueries.companyGoals(b, 'p1'),
      ['native-company-goals', b, 'p1'],
      'GET /workspace/projects',
    ],
    [
      'recap artifacts',
      artifactQueries.recap(b, 'p1', 's1'),
      ['artifacts', b, 'p1', 's1'],
      'GET /workspace/artifacts?limit=30&sessionId=s1&projectId=p1',
    ],
    [
      'drawer artifacts',
      artifactQueries.list(b, 's1', 'p1'),
      ['native-artifacts', b, 's1', 'p1'],
      'GET /workspace/artifacts?limit=30&sessionId=s1',
    ],
    [
      'drawer artifacts without a chat',
      artifactQueries.list(b, null, 'p1'),
      ['native-artifacts', b, null, 'p1'],
      'GET /workspace/artifacts?limit=30&projectId=p1',
    ],
    [
      'group info artifact count',
      artifactQueries.groupCount(b, 's1', 'p1'),
      ['native-artifacts', b, 's1', 'p1', 'count'],
      'GET /workspace/artifacts?limit=100&sessionId=s1&projectId=p1',
    ],
    [
      'profile artifacts',
      artifactQueries.memberProfile(b, 'p1', null),
      ['member-profile-artifacts', b, 'p1', null],
      'GET /workspace/artifacts?limit=50&projectId=p1',
    ],
    ['templates', templateQueries.list(b), ['native-templates', b], 'GET /workspace/templates'],
    ['providers', connectorQueries.providers(b), ['native-connectors-providers', b], 'GET /connectors/providers'],
    [
      'connections',
      connectorQueries.connections(b),
      ['native-connectors-connections', b],
      'GET /connectors/my-connections',
    ],
    ['schedules', scheduleQueries.list(b), ['native-schedules', b], 'GET /schedules'],
    ['schedule health', scheduleQueries.health(b), ['native-schedules-health', b], 'GET /schedules/health'],
  ])('%s', async (_name, options, key, firstRequest) => {
    expect(options.queryKey).toEqual(key);
    await (options.queryFn as () => Promise<unknown>)();
    expect(api.lines[0]).toBe(firstRequest);
  });
});

describe('roots and the refreshes built from them', () => {
  // Keys the cache holds; each case names which of them a refresh must mark stale.
  const keys = {
    drawerArtifacts: artifactQueries.list(b, 's1', 'p1').queryKey,
    artifactCount: artifactQueries.groupCount(b, 's1', 'p1').queryKey,
    recapArtifacts: artifactQueries.recap(b, 'p1', 's1').queryKey,
    drawerMemory: memoryQueries.items(b, 'p1').queryKey,
    memoryTotal: memoryQueries.itemsTotal(b, 'p1').queryKey,
    detail: sessionQueries.detail(b, 's1').queryKey,
    otherDetail: sessionQueries.detail(b, 's2').queryKey,
    tasks: sessionQueries.tasks(b, 's1').queryKey,
    approvals: approvalQueries.list(b, 's1').queryKey,
  };
  type Name = keyof typeof keys;

  function filledClient(): QueryClient {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    for (const key of Object.values(keys)) client.setQueryData(key, []);
    return client;
  }
  const stale = (client: QueryClient) =>
    (Object.keys(keys) as Name[]).filter((name) => client.getQueryState(keys[name])?.isInvalidated).sort();

  it.each<[string, (client: QueryClient) => Promise<void>, Name[]]>([
    [
      'artifacts',
      (client) => invalidateRoots(client, queryRoots.nativeArtifacts),
      ['artifactCount', 'drawerArtifacts'],
    ],
    [
      'memory items',
      (client) => invalidateRoots(client, queryRoots.nativeMemoryItems),
      ['drawerMemory', 'memoryTotal'],
    ],
    [
      'card action in a chat',
      (client) => refreshAfterCardAction(client, b, 's1'),
      ['artifactCount', 'detail', 'drawerArtifacts', 'drawerMemory', 'memoryTotal', 'tasks'],
    ],
    [
      'card action without a chat',
      (client) => refreshAfterCardAction(client, b, null),
      ['artifactCount', 'drawerArtifacts', 'drawerMemory', 'memoryTotal'],
    ],
  ])('%s', async (_name, refresh, expected) => {
    const client = filledClient();
    await refresh(client);
    expect(stale(client)).toEqual(expected);
  });

  it('every family root is the first element of its keys', () => {
    expect(queryRoots.nativeArtifacts).toEqual(['native-artifacts']);
    expect(queryRoots.nativeMemoryItems).toEqual(['native-memory-items']);
    for (const [root, key] of [
      [queryRoots.nativeArtifacts, keys.artifactCount],
      [queryRoots.artifacts, keys.recapArtifacts],
      [queryRoots.nativeMemoryItems, keys.memoryTotal],
      [queryRoots.sessionDetail, keys.detail],
      [queryRoots.approvals, keys.approvals],
      [queryRoots.approvals, approvalQueries.page(b).queryKey],
      [queryRoots.reports, workspaceQueries.reportsShared(b).queryKey],
      [queryRoots.agentBoard, agentQueries.boardBySession(b, 's1').queryKey],
      [queryRoots.groupSettings, sessionQueries.settings(b, 's1').queryKey],
    ] as const) {
      expect(key.slice(0, root.length)).toEqual([...root]);
    }
  });
});

describe('freshness by reader', () => {
  // A reader without a time of its own keeps the client's default: the options carry no staleTime at all,
  // since a staleTime of undefined would override the default with "always stale".
  it.each<[string, { staleTime?: unknown }, number | undefined]>([
    ['home, team page', workspaceQueries.home(b, 'team'), 20_000],
    ['home, warm-up', workspaceQueries.home(b, 'warm'), 20_000],
    ['home, any other view', workspaceQueries.home(b), undefined],
    ['members, team page', workspaceQueries.members(b, 'team'), 20_000],
    ['members, me page', workspaceQueries.members(b, 'me'), 30_000],
    ['library of a group, team page', agentQueries.librarySummaryForGroup(b, 'g1', 'team'), 20_000],
    ['library of a group, warm-up', agentQueries.librarySummaryForGroup(b, 'g1', 'warm'), 60_000],
    ['notifications, me page', approvalQueries.notifications(b, 'me'), 30_000],
    ['notifications, warm-up', approvalQueries.notifications(b, 'warm'), 60_000],
    ['shared notifications, navigation', approvalQueries.notificationsShared(b, 'navigation'), 60_000],
    ['shared notifications, drawer', approvalQueries.notificationsShared(b), undefined],
    ['board, chat', agentQueries.board(b, 's1', 'chat'), 10_000],
    ['board, team page (no time of its own)', agentQueries.board(b, 's1', 'team'), undefined],
  ])('%s', (_name, options, staleTime) => {
    expect(options.staleTime).toBe(staleTime);
    expect('staleTime' in options).toBe(staleTime !== undefined);
  });
});
