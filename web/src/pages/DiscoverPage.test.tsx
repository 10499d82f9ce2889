import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { MemoryRouter, useLocation } from 'react-router-dom';
import type { ActionApproval, ReportItem, SessionAgent, TaskStatus } from '../api';
import { task, testBase as base } from '../testing';
import { useAppStore } from '../store';
import type { AppState } from '../store';
import { DiscoverPage } from './DiscoverPage';
import { BossBriefPage } from './BossBriefPage';
import { TeamGrowthPage, growthPoints } from './TeamGrowthPage';

const api = vi.hoisted(() => ({
  agentBoard: vi.fn(),
  reports: vi.fn(),
  neuralOverview: vi.fn(),
  listTasks: vi.fn(),
  listApprovals: vi.fn(),
  listArtifacts: vi.fn(),
  listMemoryItems: vi.fn(),
}));
vi.mock('../api/backendApi', () => ({ backendApi: api }));

const pristine: AppState = useAppStore.getState();

function LocationProbe() {
  return <div data-testid="location">{useLocation().pathname}</div>;
}

function renderPage(ui = <DiscoverPage />) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={['/discover']} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
        {ui}
        <LocationProbe />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return { client, ...view };
}

const agent = (agentId: string, state: 'running' | 'idle', patch: Partial<SessionAgent> = {}): SessionAgent => ({
  agentId,
  name: `Agent ${agentId}`,
  avatar: agentId[0]!.toUpperCase(),
  state,
  ...patch,
});
const report = (id: string, patch: Partial<ReportItem> = {}): ReportItem => ({
  id,
  taskId: `t-${id}`,
  title: `Report ${id}`,
  summary: `Summary ${id}`,
  createdAt: '',
  ...patch,
});
// A task of chat s1 titled by its id; statuses the client does not know are passed as the service sends them.
const taskIn = (id: string, status: string) => task(id, { title: id, createdAt: '', status: status as TaskStatus });
const approval = (id: string, patch: Partial<ActionApproval> = {}): ActionApproval => ({
  id,
  status: 'PENDING',
  ...patch,
});

const sub = (testId: string) => screen.getByTestId(`${testId}-sub`).textContent;
const badge = (testId: string) => screen.queryByTestId(`${testId}-badge`)?.textContent ?? null;

function seedEmpty() {
  api.agentBoard.mockResolvedValue([]);
  api.reports.mockResolvedValue([]);
  api.neuralOverview.mockResolvedValue({ unreadSignals: 0, signalsToday: 0, pulseMemoryCount: 0 });
  api.listTasks.mockResolvedValue([]);
  api.listApprovals.mockResolvedValue([]);
  api.listArtifacts.mockResolvedValue([]);
  api.listMemoryItems.mockResolvedValue({ items: [] });
}

beforeEach(() => {
  useAppStore.setState({ ...pristine, backendUrl: base, currentSessionId: 's1', currentProjectId: 'p1' }, true);
  for (const fn of Object.values(api)) fn.mockReset();
  seedEmpty();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('DiscoverPage', () => {
  it('passing through the tab starts no request; after 900 ms every query starts', async () => {
    vi.useFakeTimers();
    const first = renderPage();
    await act(async () => vi.advanceTimersByTime(850));
    first.unmount();
    for (const fn of Object.values(api)) expect(fn).not.toHaveBeenCalled();
    renderPage();
    await act(async () => vi.advanceTimersByTime(950));
    vi.useRealTimers();
    await waitFor(() => expect(api.listMemoryItems).toHaveBeenCalled());
    expect(api.agentBoard).toHaveBeenCalledWith(base, 's1');
    expect(api.listTasks).toHaveBeenCalledWith(base, 's1');
    expect(api.listArtifacts).toHaveBeenCalledWith(base, { limit: 30, sessionId: 's1', projectId: 'p1' });
    expect(api.listMemoryItems).toHaveBeenCalledWith(base, 'p1', { limit: 30 });
    expect(api.reports).toHaveBeenCalledWith(base);
    expect(api.neuralOverview).toHaveBeenCalledWith(base);
    expect(api.listApprovals).toHaveBeenCalledWith(base);
  });

  it('shows neutral texts, no badges and no cards before the answers and without data', () => {
    renderPage();
    expect(sub('discover-open-memory')).toBe('What your AI team remembers about you');
    expect(sub('discover-open-artifacts')).toBe('Documents, plans, and deliverables');
    expect(sub('discover-open-approvals')).toBe('Things AI is asking you to confirm');
    expect(sub('discover-open-recap')).toBe('What your AI team did today');
    expect(sub('discover-open-growth')).toBe('What each AI learned about you this week');
    expect(sub('discover-open-activity')).toBe('What your AI team is sensing today');
    expect(sub('discover-open-tasks')).toBe('Open the task stream in chat');
    expect(badge('discover-open-approvals')).toBeNull();
    expect(screen.queryByTestId('discover-live-card')).toBeNull();
    expect(screen.queryByTestId('discover-recent-card')).toBeNull();
    expect(screen.getByTestId('discover-open-memory').getAttribute('aria-label')).toBe('Memory');
  });

  it('counts, badges, live agents and recent reports from the answers', async () => {
    api.agentBoard.mockResolvedValue([
      agent('a', 'running', { currentTaskTitle: 'Draft · 起草' }),
      agent('b', 'running'),
      agent('c', 'idle'),
      agent('d', 'running'),
      agent('e', 'running'),
      agent('f', 'running'),
    ]);
    api.reports.mockResolvedValue([
      report('1', { title: 'Weekly · 周报', summary: 'Done · 完成' }),
      report('2'),
      report('3'),
      report('4'),
      report('5'),
    ]);
    api.neuralOverview.mockResolvedValue({ unreadSignals: 0, signalsToday: 7, pulseMemoryCount: 0, bossPulse: 'Calm' });
    api.listTasks.mockResolvedValue([taskIn('t1', 'RUNNING'), taskIn('t2', 'COMPLETED'), taskIn('t3', 'BLOCKED')]);
    api.listApprovals.mockResolvedValue([
      approval('x'),
      approval('y', { taskId: 'task-y' }),
      approval('z'),
      approval('old', { status: 'APPROVED' }),
    ]);
    api.listArtifacts.mockResolvedValue([{ id: '1' }, { id: '2' }]);
    api.listMemoryItems.mockResolvedValue({ items: [{ id: 'm' }] });
    renderPage();
    await waitFor(() => expect(sub('discover-open-memory')).toBe('1 remembered items'));
    await waitFor(() => expect(sub('discover-open-tasks')).toBe('2 moving now'));
    expect(sub('discover-open-artifacts')).toBe('2 recent outputs');
    expect(sub('discover-open-approvals')).toBe('3 waiting for you');
    expect(badge('discover-open-approvals')).toBe('3');
    expect(sub('discover-open-recap')).toBe('Done');
    expect(sub('discover-open-growth')).toBe('7 signals today');
    expect(sub('discover-open-activity')).toBe('Calm');
    expect(badge('discover-open-activity')).toBeNull();
    expect(screen.getByTestId('discover-live-card').textContent).toContain('5 active');
    const live = screen.getAllByTestId('discover-live-agent');
    expect(live).toHaveLength(4);
    expect(live[0]!.textContent).toContain('Draft');
    expect(live[0]!.textContent).not.toContain('起草');
    const recent = screen.getAllByTestId('discover-recent-report');
    expect(recent).toHaveLength(4);
    expect(recent[0]!.textContent).toBe('WeeklyDone');
    expect(useAppStore.getState().tasks.map((t) => t.id)).toEqual(['t1', 't2', 't3']);

    fireEvent.click(screen.getByTestId('discover-open-approvals'));
    expect(useAppStore.getState().taskAuditId).toBe('task-y');
    fireEvent.click(screen.getByTestId('discover-open-recap'));
    expect(useAppStore.getState().taskAuditId).toBe('t-1');
    fireEvent.click(screen.getByTestId('discover-open-tasks'));
    expect(useAppStore.getState().taskAuditId).toBe('t1');
    fireEvent.click(recent[2]!);
    expect(useAppStore.getState().taskAuditId).toBe('t-3');
  });

  it.each([
    ['discover-open-memory', 'memory'],
    ['discover-open-artifacts', 'artifacts'],
    ['discover-open-growth', 'neural'],
    ['discover-open-activity', 'neural'],
    ['discover-open-recap', 'neural'],
  ])('%s opens the drawer %s', (testId, drawer) => {
    renderPage();
    fireEvent.click(screen.getByTestId(testId));
    expect(useAppStore.getState().openDrawer).toBe(drawer);
  });

  it('approvals without a task lead to /approvals; no tasks lead to /chats; unread signals badge the activity tile', async () => {
    api.listApprovals.mockResolvedValue([approval('x'), approval('y')]);
    api.neuralOverview.mockResolvedValue({ unreadSignals: 4, signalsToday: 9, pulseMemoryCount: 0 });
    api.reports.mockResolvedValue([report('r', { taskId: '' })]);
    renderPage();
    await waitFor(() => expect(badge('discover-open-approvals')).toBe('2'));
    await waitFor(() => expect(badge('discover-open-activity')).toBe('4'));
    fireEvent.click(screen.getByTestId('discover-open-approvals'));
    expect(screen.getByTestId('location').textContent).toBe('/approvals');
    fireEvent.click(screen.getByTestId('discover-recent-report'));
    expect(useAppStore.getState().openDrawer).toBe('neural');
    fireEvent.click(screen.getByTestId('discover-open-tasks'));
    expect(screen.getByTestId('location').textContent).toBe('/chats');
    expect(useAppStore.getState().taskAuditId).toBeNull();
  });

  it('without a session: no board or task requests, the tasks tile leads to /chats', async () => {
    useAppStore.setState({ currentSessionId: null, currentProjectId: null, tasks: [taskIn('kept', 'RUNNING')] });
    renderPage();
    await waitFor(() => expect(api.reports).toHaveBeenCalled());
    expect(api.agentBoard).not.toHaveBeenCalled();
    expect(api.listTasks).not.toHaveBeenCalled();
    expect(api.listArtifacts).not.toHaveBeenCalled();
    expect(api.listMemoryItems).not.toHaveBeenCalled();
    expect(useAppStore.getState().tasks.map((t) => t.id)).toEqual(['kept']);
    fireEvent.click(screen.getByTestId('discover-open-tasks'));
    expect(screen.getByTestId('location').textContent).toBe('/chats');
  });

  it('failed reads leave the neutral texts and hide the cards', async () => {
    for (const fn of Object.values(api)) fn.mockRejectedValue(new Error('down'));
    renderPage();
    await waitFor(() => expect(api.listMemoryItems).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(sub('discover-open-growth')).toBe('What each AI learned about you this week');
    expect(sub('discover-open-approvals')).toBe('Things AI is asking you to confirm');
    expect(screen.queryByTestId('discover-live-card')).toBeNull();
    expect(screen.queryByTestId('discover-recent-card')).toBeNull();
  });
});

describe('BossBriefPage', () => {
  it('lists the first three report titles whole, beside the fixed sections', async () => {
    api.reports.mockResolvedValue([report('1', { title: 'Weekly · 周报' }), report('2'), report('3'), report('4')]);
    const { client } = renderPage(<BossBriefPage />);
    await waitFor(() => expect(screen.getAllByTestId('native-brief-win')).toHaveLength(3));
    expect(screen.getAllByTestId('native-brief-win').map((w) => w.textContent)).toEqual([
      '· Weekly · 周报',
      '· Report 2',
      '· Report 3',
    ]);
    expect(client.getQueryData(['reports'])).toHaveLength(4);
    for (const text of [
      'Wins',
      'Waiting on you',
      'Check Needs your nod →',
      'Learned about you',
      '5 docs · 8 commits · 2 emails drafted',
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(screen.getByText('Coming soon — your AI team is still learning.')).toBeTruthy();
    expect(screen.getByTestId('native-brief-date').textContent).toContain(String(new Date().getFullYear()));
  });

  it('says it has been a quiet day without reports, in both languages', async () => {
    renderPage(<BossBriefPage />);
    expect(await screen.findByText('Quiet day so far.')).toBeTruthy();
    cleanup();
    useAppStore.setState({ locale: 'zh' });
    renderPage(<BossBriefPage />);
    expect(await screen.findByText('今天还没什么事。')).toBeTruthy();
    expect(screen.getByText('今日简报')).toBeTruthy();
  });
});

describe('TeamGrowthPage', () => {
  it('lists all 52 preset members with their profession and the board growth lines', async () => {
    api.agentBoard.mockResolvedValue([agent('intake', 'idle', { lastGrowth: 'Learned the payment terms' })]);
    renderPage(<TeamGrowthPage />);
    expect(screen.getByText('This week · 52 AI')).toBeTruthy();
    const rows = screen.getAllByTestId('native-growth-member');
    expect(rows).toHaveLength(52);
    expect(rows[0]!.getAttribute('data-member-id')).toBe('intake');
    expect(rows[0]!.textContent).toContain('Contract Review');
    await waitFor(() => expect(rows[0]!.textContent).toContain('✦ Learned the payment terms'));
    expect(rows[1]!.textContent).toContain('Still learning…');
    expect(api.agentBoard).toHaveBeenCalledWith(base, 's1');
    for (const points of screen.getAllByTestId('native-growth-points')) {
      expect(points.textContent).toMatch(/^\+[1-6]$/);
    }
  });

  it('without a session asks nothing and shows the Chinese profession labels', () => {
    useAppStore.setState({ currentSessionId: null, locale: 'zh' });
    renderPage(<TeamGrowthPage />);
    expect(api.agentBoard).not.toHaveBeenCalled();
    expect(screen.getByText('本周 · 52 位 AI')).toBeTruthy();
    expect(screen.getAllByTestId('native-growth-member')[0]!.textContent).toContain('合同审查');
  });

  it.each([
    [0, 1],
    [0.09, 1],
    [0.11, 2],
    [0.5, 4],
    [0.89, 5],
    [0.99, 6],
  ])('growth points for a random %d are %d', (value, points) => {
    expect(growthPoints(() => value)).toBe(points);
  });
});
