import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactElement } from 'react';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import type { WorkflowConfig } from '../api';
import { useAppStore } from '../store';
import { resetDrawerStore as resetStore, testBase as base } from '../testing';
import { WorkflowDrawer } from './WorkflowDrawer';

const api = vi.hoisted(() => ({
  workspaceHome: vi.fn(),
  sessionWorkflow: vi.fn(),
  agentBoard: vi.fn(),
  workspaceMembers: vi.fn(),
  saveSessionWorkflow: vi.fn(),
  applyRecommendedWorkflow: vi.fn(),
}));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warn: vi.fn() }));
vi.mock('../store/toast', async (original) => ({ ...(await original<object>()), toast: toasts }));

const stored: WorkflowConfig = {
  sessionId: 's1',
  entryNodeKey: 'plan',
  workflowRules: [],
  approvalPolicy: { mode: 'HIGH_RISK_ONLY' },
  workflowNodes: [
    { key: 'plan', type: 'AI', label: 'Plan · 规划', agentKey: 'k1' },
    {
      key: 'review',
      type: 'HUMAN_GATE',
      label: 'Review',
      targetUserIds: ['u1'],
      targetLabels: ['Lee'],
      approvalTitle: 'Lee reviews',
    },
  ],
  workflowEdges: [{ fromNodeKey: 'plan', toNodeKey: 'review', instruction: 'go' }],
  agentKeyMap: { k1: 'sa-mira' },
};

function client() {
  return new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 30_000 } } });
}

function renderInShell(ui: ReactElement, { client: queryClient = client() }: { client?: QueryClient } = {}) {
  return render(<QueryClientProvider client={queryClient}>{ui}</QueryClientProvider>);
}

const nodes = () => screen.queryAllByTestId('native-workflow-node');
const saveButton = () => screen.getByTestId<HTMLButtonElement>('native-workflow-save');
const route = () => screen.getByTestId('native-workflow-default-route').textContent;

beforeEach(() => {
  resetStore({ backendUrl: base, currentSessionId: 's1', currentProjectId: 'p1', openDrawer: 'workflow' });
  for (const fn of Object.values(api)) fn.mockReset();
  for (const fn of Object.values(toasts)) fn.mockReset();
  api.workspaceHome.mockResolvedValue({
    projects: [{ id: 'p1', professionId: 'developer', name: 'Dev', createdAt: '' }],
    sessions: [{ id: 's1', projectId: 'p1', type: 'GROUP', name: 'Chat', lastMessageAt: '', unreadCount: 0 }],
  });
  api.sessionWorkflow.mockResolvedValue(stored);
  api.agentBoard.mockResolvedValue([
    { agentId: 'sa-mira', name: 'Mira', avatar: 'M', state: 'idle', lastGrowth: 'Planner' },
    { agentId: 'sa-otto', name: 'Otto', avatar: 'O', state: 'idle' },
  ]);
  api.workspaceMembers.mockResolvedValue([
    { id: 'u1', kind: 'HUMAN', name: 'Lee', role: 'Approver' },
    { id: 'u2', kind: 'HUMAN', name: 'Kim' },
  ]);
  api.saveSessionWorkflow.mockResolvedValue({});
  api.applyRecommendedWorkflow.mockResolvedValue(stored);
});
afterEach(cleanup);

describe('WorkflowDrawer', () => {
  it('without a current chat shows only the notice', () => {
    resetStore({ backendUrl: base, openDrawer: 'workflow' });
    renderInShell(<WorkflowDrawer />);
    const body = screen.getByTestId('native-workflow-drawer');
    expect(body.getAttribute('data-session-id')).toBe('');
    expect(body.textContent).toBe('Open a chat before editing its workflow.');
    expect(api.sessionWorkflow).not.toHaveBeenCalled();
  });

  it('closed, it starts no request', () => {
    resetStore({ backendUrl: base, currentSessionId: 's1' });
    renderInShell(<WorkflowDrawer />);
    expect(screen.queryByTestId('native-workflow-drawer')).toBeNull();
    for (const fn of Object.values(api)) expect(fn).not.toHaveBeenCalled();
  });

  it('shows the stored workflow with its routing line, AI choice and ticked humans', async () => {
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    expect(screen.getByTestId('native-workflow-drawer').getAttribute('data-session-id')).toBe('s1');
    expect(nodes().map((n) => [n.getAttribute('data-node-key'), n.getAttribute('data-node-type')])).toEqual([
      ['plan', 'AI'],
      ['review', 'HUMAN_GATE'],
    ]);
    const [plan, review] = nodes();
    expect(within(plan!).getByTestId<HTMLInputElement>('native-workflow-node-label').value).toBe('Plan · 规划');
    const select = within(plan!).getByTestId<HTMLSelectElement>('native-workflow-node-ai-select');
    expect(select.value).toBe('sa-mira');
    expect(Array.from(select.options).map((o) => o.textContent)).toEqual([
      'Pick AI assignee',
      'Mira · Planner',
      'Otto · AI teammate',
    ]);
    const ticks = within(review!).getAllByTestId('native-workflow-human-assignee');
    expect(ticks.map((tick) => [tick.textContent, tick.querySelector('input')?.checked])).toEqual([
      ['LeeApprover', true],
      ['Kim', false],
    ]);
    expect(screen.getByTestId('native-workflow-init').textContent).toBe('Use recommended workflow · sales-strike-team');
    expect(saveButton().disabled).toBe(false);
    expect(screen.queryByTestId('native-workflow-save-warning')).toBeNull();
    expect(api.sessionWorkflow).toHaveBeenCalledWith(base, 's1');
  });

  it('holds Save back until the stored workflow has been read, and after a failed read', async () => {
    let finish: (config: WorkflowConfig) => void = () => undefined;
    api.sessionWorkflow.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    renderInShell(<WorkflowDrawer />, { client: client() });
    await screen.findByText('Loading workflow...');
    await waitFor(() => expect(route()).toBe('Mira · AI first pass'));
    expect(nodes()).toHaveLength(2);
    expect(saveButton().disabled).toBe(true);
    await act(async () => finish(stored));
    await waitFor(() => expect(saveButton().disabled).toBe(false));
    expect(screen.queryByText('Loading workflow...')).toBeNull();

    cleanup();
    api.sessionWorkflow.mockRejectedValue(new Error('down'));
    renderInShell(<WorkflowDrawer />, { client: client() });
    await screen.findByText('Workflow request failed.');
    expect(nodes().map((n) => n.getAttribute('data-node-key'))).toEqual(['native_starter_ai', 'native_starter_human']);
    expect(saveButton().disabled).toBe(true);
    fireEvent.click(saveButton());
    expect(api.saveSessionWorkflow).not.toHaveBeenCalled();
  });

  it('saves the whole configuration, then invalidates, toasts and closes', async () => {
    const queryClient = client();
    queryClient.setQueryData(['approvals'], []);
    queryClient.setQueryData(['notifications'], []);
    renderInShell(<WorkflowDrawer />, { client: queryClient });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    const [plan] = nodes();
    fireEvent.change(within(plan!).getByTestId('native-workflow-node-ai-select'), { target: { value: 'sa-otto' } });
    await waitFor(() => expect(route()).toBe('Otto · Plan'));
    fireEvent.click(saveButton());
    await waitFor(() => expect(api.saveSessionWorkflow).toHaveBeenCalledTimes(1));
    const [calledBase, calledSession, body] = api.saveSessionWorkflow.mock.calls[0]!;
    expect([calledBase, calledSession]).toEqual([base, 's1']);
    expect(body).toEqual({
      entryNodeKey: 'plan',
      workflowRules: [],
      workflowNodes: [{ ...stored.workflowNodes![0], agentKey: 'native_plan_sa-otto' }, stored.workflowNodes![1]],
      workflowEdges: stored.workflowEdges,
      agentKeyMap: { k1: 'sa-mira', 'native_plan_sa-otto': 'sa-otto' },
      approvalPolicy: { mode: 'HIGH_RISK_ONLY' },
    });
    await waitFor(() => expect(useAppStore.getState().openDrawer).toBeNull());
    expect(toasts.success).toHaveBeenCalledWith('Workflow saved');
    expect(queryClient.getQueryState(['approvals'])?.isInvalidated).toBe(true);
    expect(queryClient.getQueryState(['notifications'])?.isInvalidated).toBe(true);
  });

  it('a failed save keeps the drawer open with the edits and shows the error toast', async () => {
    api.saveSessionWorkflow.mockRejectedValue(new Error('refused'));
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    fireEvent.change(within(nodes()[0]!).getByTestId('native-workflow-node-label'), { target: { value: 'Draft' } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Workflow save failed: Error: refused'));
    expect(useAppStore.getState().openDrawer).toBe('workflow');
    expect(within(nodes()[0]!).getByTestId<HTMLInputElement>('native-workflow-node-label').value).toBe('Draft');
  });

  it('after the entry node is removed, the save sends the first node key', async () => {
    api.sessionWorkflow.mockResolvedValue({ ...stored, entryNodeKey: 'review' });
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Wait for Lee · Review'));
    fireEvent.click(within(nodes()[1]!).getByTestId('native-workflow-node-remove'));
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    expect(within(nodes()[0]!).getByTestId<HTMLButtonElement>('native-workflow-node-remove').disabled).toBe(true);
    fireEvent.click(saveButton());
    await waitFor(() => expect(api.saveSessionWorkflow).toHaveBeenCalled());
    expect(api.saveSessionWorkflow.mock.calls[0]![2]).toMatchObject({ entryNodeKey: 'plan', workflowEdges: [] });
  });

  it('an AI node without an agent shows the warning and disables Save', async () => {
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    fireEvent.change(within(nodes()[0]!).getByTestId('native-workflow-node-ai-select'), { target: { value: '' } });
    expect(route()).toBe('Pick an AI for the entry node');
    expect(screen.getByTestId('native-workflow-save-warning').textContent).toBe('"Plan" needs an AI assignee.');
    expect(saveButton().disabled).toBe(true);
  });

  it('adds AI and human nodes and switches a node type', async () => {
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    fireEvent.click(screen.getByTestId('native-workflow-add-ai'));
    fireEvent.click(screen.getByTestId('native-workflow-add-human'));
    expect(nodes().map((n) => n.getAttribute('data-node-type'))).toEqual(['AI', 'HUMAN_GATE', 'AI', 'HUMAN_GATE']);
    expect(within(nodes()[2]!).getByTestId<HTMLInputElement>('native-workflow-node-label').value).toBe('AI node 3');
    expect(within(nodes()[2]!).getByTestId<HTMLSelectElement>('native-workflow-node-ai-select').value).toBe('sa-mira');
    expect(within(nodes()[3]!).getByTestId<HTMLInputElement>('native-workflow-node-label').value).toBe('Human node 4');
    fireEvent.change(within(nodes()[0]!).getByTestId('native-workflow-node-type'), { target: { value: 'HUMAN_GATE' } });
    expect(nodes()[0]!.getAttribute('data-node-type')).toBe('HUMAN_GATE');
    expect(route()).toBe('Wait for Lee · Plan');
  });

  it('edits survive an arriving refetch but not closing and reopening', async () => {
    const queryClient = client();
    renderInShell(<WorkflowDrawer />, { client: queryClient });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    fireEvent.click(screen.getByTestId('native-workflow-add-ai'));
    expect(nodes()).toHaveLength(3);
    await act(() => queryClient.invalidateQueries({ queryKey: ['native-workflow'] }));
    await waitFor(() => expect(api.sessionWorkflow).toHaveBeenCalledTimes(2));
    expect(nodes()).toHaveLength(3);
    act(() => useAppStore.getState().setOpenDrawer(null));
    act(() => useAppStore.getState().setOpenDrawer('workflow'));
    await waitFor(() => expect(nodes()).toHaveLength(2));
  });

  it('initialises the recommended workflow, discarding edits, or reports the failure', async () => {
    const queryClient = client();
    renderInShell(<WorkflowDrawer />, { client: queryClient });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    fireEvent.click(screen.getByTestId('native-workflow-add-ai'));
    api.sessionWorkflow.mockResolvedValue({
      ...stored,
      entryNodeKey: 'x',
      workflowNodes: [{ key: 'x', type: 'AI', label: 'Prospect', agentKey: 'kx' }],
      workflowEdges: [],
      agentKeyMap: { kx: 'sa-otto' },
    });
    fireEvent.click(screen.getByTestId('native-workflow-init'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Workflow initialized'));
    expect(api.applyRecommendedWorkflow).toHaveBeenCalledWith(base, 's1', 'sales-strike-team');
    await waitFor(() => expect(route()).toBe('Otto · Prospect'));
    expect(nodes()).toHaveLength(1);
    expect(useAppStore.getState().openDrawer).toBe('workflow');

    api.applyRecommendedWorkflow.mockRejectedValue(new Error('no template'));
    fireEvent.click(screen.getByTestId('native-workflow-init'));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Workflow init failed: Error: no template'));
    expect(nodes()).toHaveLength(1);
  });

  it('shows the initialising text while the template applies', async () => {
    api.applyRecommendedWorkflow.mockImplementation(() => new Promise(() => undefined));
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Mira · Plan'));
    fireEvent.click(screen.getByTestId('native-workflow-init'));
    const init = screen.getByTestId<HTMLButtonElement>('native-workflow-init');
    expect(init.textContent).toBe('Initializing recommended workflow...');
    expect(init.disabled).toBe(true);
  });

  it('a workspace without human members assigns gates to the stand-by "Me" / "我"', async () => {
    api.workspaceMembers.mockResolvedValue([]);
    api.sessionWorkflow.mockResolvedValue({ workflowNodes: [] });
    useAppStore.setState({ locale: 'zh' });
    renderInShell(<WorkflowDrawer />, { client: client() });
    await waitFor(() => expect(route()).toBe('Mira · AI 初筛'));
    const gate = nodes()[1]!;
    expect(
      within(gate)
        .getAllByTestId('native-workflow-human-assignee')
        .map((t) => t.textContent),
    ).toEqual(['我负责人']);
    expect(screen.getByText('待真人处理')).toBeTruthy();
  });
});
