import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { QueryClient } from '@tanstack/react-query';
import type { SessionSettings } from '../api';
import { useAppStore } from '../store';
import type { AppState } from '../store';
import { renderRoutes, testBase as base } from '../testing';
import { GroupInfoPage } from './GroupInfoPage';
import { governanceLabel, nextGovernanceLevel, nextReportPolicy, reportPolicyLabel } from './groupInfo/cycles';

const api = vi.hoisted(() => ({
  sessionSettings: vi.fn(),
  agentBoard: vi.fn(),
  workspaceHome: vi.fn(),
  listMemoryItems: vi.fn(),
  listArtifacts: vi.fn(),
  updateSession: vi.fn(),
}));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn(), warn: vi.fn() }));
vi.mock('../store/toast', async (original) => ({ ...(await original<object>()), toast: toasts }));

const pristine: AppState = useAppStore.getState();

function settings(patch: Partial<SessionSettings> = {}): SessionSettings {
  return {
    sessionId: 's1',
    projectId: 'p1',
    name: 'Launch room',
    type: 'GROUP',
    pinned: false,
    memberCount: 3,
    createdAt: '2026-12-01T10:00:00.000Z',
    reportPolicy: 'on_complete',
    governanceLevel: 'normal',
    ...patch,
  };
}

function renderPage(client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
  renderRoutes([{ path: 'sessions/:id/info', element: <GroupInfoPage /> }], '/sessions/s1/info', client);
  return client;
}

const value = (testId: string) => screen.getByTestId(testId).textContent ?? '';

beforeEach(() => {
  useAppStore.setState({ ...pristine, backendUrl: base, currentProjectId: 'p1' }, true);
  for (const fn of Object.values(api)) fn.mockReset();
  for (const fn of Object.values(toasts)) fn.mockReset();
  api.sessionSettings.mockResolvedValue(settings());
  api.agentBoard.mockResolvedValue([{ agentId: 'intake', name: 'Iris', avatar: 'I', state: 'running' }]);
  api.workspaceHome.mockResolvedValue({
    projects: [{ id: 'p1', professionId: 'contract-review', name: 'Legal', createdAt: '' }],
    sessions: [],
  });
  api.listMemoryItems.mockResolvedValue({ items: [], summary: { total: 12 } });
  api.listArtifacts.mockResolvedValue([{ id: 'a1' }, { id: 'a2' }]);
  api.updateSession.mockResolvedValue(settings());
});
afterEach(cleanup);

describe('group info cycles', () => {
  it.each([
    [undefined, 'always'],
    ['on_complete', 'always'],
    ['always', 'silent'],
    ['silent', 'on_complete'],
  ])('report policy %s moves to %s', (current, next) => {
    expect(nextReportPolicy(current)).toBe(next);
  });

  it.each([
    [undefined, 'strict'],
    ['normal', 'strict'],
    ['strict', 'relaxed'],
    ['relaxed', 'normal'],
    ['PARANOID', 'normal'],
  ])('governance level %s moves to %s', (current, next) => {
    expect(nextGovernanceLevel(current)).toBe(next);
  });

  it.each([
    ['always', 'Anytime'],
    ['silent', 'Only when asked'],
    ['on_complete', 'When done'],
    [undefined, 'When done'],
  ])('report policy %s reads %s', (policy, label) => {
    expect(reportPolicyLabel(policy).en).toBe(label);
  });

  it.each([
    ['strict', 'Often'],
    ['relaxed', 'Rarely'],
    ['normal', 'Important things'],
    ['whatever', 'Important things'],
  ])('governance level %s reads %s', (level, label) => {
    expect(governanceLabel(level).en).toBe(label);
  });
});

describe('GroupInfoPage', () => {
  it('shows the settings, members, counts and creation date from its queries', async () => {
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    expect(screen.getByText('3 AI members')).toBeTruthy();
    await waitFor(() => expect(value('group-info-memory')).toContain('12 items'));
    await waitFor(() => expect(value('group-info-artifacts')).toContain('2 outputs'));
    expect(value('group-info-report-policy')).toContain('When done');
    expect(value('group-info-governance-level')).toContain('Important things');
    expect(value('group-info-pin')).toContain('Off');
    const members = await screen.findAllByTestId('group-info-member');
    expect(members.map((m) => m.getAttribute('data-member-id'))).toEqual(['intake', 'risk', 'summary', 'confirm']);
    expect(members[0]!.querySelector('[data-testid="group-info-member-running"]')).not.toBeNull();
    expect(members[1]!.querySelector('[data-testid="group-info-member-running"]')).toBeNull();
    expect(value('group-info-created')).not.toContain('—');
    expect(api.sessionSettings).toHaveBeenCalledWith(base, 's1');
    expect(api.listMemoryItems).toHaveBeenCalledWith(base, 'p1', { limit: 1 });
    expect(api.listArtifacts).toHaveBeenCalledWith(base, { limit: 100, sessionId: 's1', projectId: 'p1' });
  });

  it('keeps its counts under keys of their own, so the drawers never see them, and prefix invalidation reaches them', async () => {
    const client = renderPage();
    await waitFor(() => expect(value('group-info-artifacts')).toContain('2 outputs'));
    expect(client.getQueryData(['native-memory-items', base, 'p1'])).toBeUndefined();
    expect(client.getQueryData(['native-artifacts', base, 's1', 'p1'])).toBeUndefined();
    expect(client.getQueryData(['native-memory-items', base, 'p1', 'total'])).toMatchObject({ summary: { total: 12 } });
    expect(client.getQueryData(['native-artifacts', base, 's1', 'p1', 'count'])).toHaveLength(2);
    api.listArtifacts.mockResolvedValue([{ id: 'a1' }, { id: 'a2' }, { id: 'a3' }]);
    await act(() => client.invalidateQueries({ queryKey: ['native-artifacts'] }));
    await waitFor(() => expect(value('group-info-artifacts')).toContain('3 outputs'));
  });

  it('falls back to its neutral values when every read fails', async () => {
    for (const fn of [api.sessionSettings, api.agentBoard, api.workspaceHome, api.listMemoryItems, api.listArtifacts]) {
      fn.mockRejectedValue(new Error('down'));
    }
    renderPage();
    await waitFor(() => expect(api.listArtifacts).toHaveBeenCalled());
    expect(value('group-info-title')).toBe('Group');
    expect(screen.getByText('Direct message')).toBeTruthy();
    expect(value('group-info-memory')).toContain('0 items');
    expect(value('group-info-artifacts')).toContain('0 outputs');
    expect(value('group-info-pin')).toContain('Off');
    expect(value('group-info-created')).toBe('Created on —');
    expect(screen.queryAllByTestId('group-info-member')).toHaveLength(0);
    expect(screen.getByTestId('group-info-add-ai')).toBeTruthy();
  });

  it('a direct chat says "Direct message"; a project without preset shows only "Add"', async () => {
    api.sessionSettings.mockResolvedValue(settings({ name: 'DM · Iris', type: 'DIRECT' }));
    api.workspaceHome.mockResolvedValue({
      projects: [{ id: 'p1', professionId: 'no-such', name: '', createdAt: '' }],
      sessions: [],
    });
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('DM · Iris'));
    expect(screen.getByText('Direct message')).toBeTruthy();
    expect(screen.queryAllByTestId('group-info-member')).toHaveLength(0);
  });

  it.each([
    ['group-info-memory', 'memory'],
    ['group-info-artifacts', 'artifacts'],
    ['group-info-workflow', 'workflow'],
    ['group-info-notifications', 'notifications'],
    ['group-info-add-ai', 'members'],
  ])('%s makes this chat and its project current, opens %s and goes to /chats', async (testId, drawer) => {
    useAppStore.setState({ currentProjectId: null, currentSessionId: 'other' });
    api.sessionSettings.mockResolvedValue(settings({ projectId: 'p9' }));
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    fireEvent.click(screen.getByTestId(testId));
    expect(useAppStore.getState()).toMatchObject({
      currentProjectId: 'p9',
      currentSessionId: 's1',
      openDrawer: drawer,
    });
    expect(value('location')).toBe('/chats');
  });

  it('a member tile opens its profile', async () => {
    renderPage();
    fireEvent.click((await screen.findAllByTestId('group-info-member'))[1]!);
    expect(value('location')).toBe('/team/risk');
  });

  it('cycles the report policy through three presses, each from the reloaded settings', async () => {
    let current: SessionSettings = settings();
    api.sessionSettings.mockImplementation(async () => current);
    api.updateSession.mockImplementation(async (_b: string, _id: string, patch: Partial<SessionSettings>) => {
      current = { ...current, ...patch };
      return current;
    });
    renderPage();
    const expected = ['always', 'silent', 'on_complete'];
    const labels = ['Anytime', 'Only when asked', 'When done'];
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    for (const [index, policy] of expected.entries()) {
      fireEvent.click(screen.getByTestId('group-info-report-policy'));
      await waitFor(() => expect(api.updateSession).toHaveBeenCalledTimes(index + 1));
      expect(api.updateSession).toHaveBeenLastCalledWith(base, 's1', { reportPolicy: policy });
      await waitFor(() => expect(value('group-info-report-policy')).toContain(labels[index]));
    }
    expect(toasts.success).toHaveBeenCalledWith('Report style updated');
  });

  it.each([
    ['strict', 'Often', 'relaxed'],
    ['mystery', 'Important things', 'normal'],
  ])('governance %s reads %s and the next press sends %s', async (level, label, next) => {
    api.sessionSettings.mockResolvedValue(settings({ governanceLevel: level }));
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    expect(value('group-info-governance-level')).toContain(label);
    fireEvent.click(screen.getByTestId('group-info-governance-level'));
    await waitFor(() => expect(api.updateSession).toHaveBeenCalledWith(base, 's1', { governanceLevel: next }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Approval style updated'));
  });

  it('pins and unpins with their own toasts; a failed change shows the error toast and stays', async () => {
    api.sessionSettings.mockResolvedValue(settings({ pinned: true }));
    renderPage();
    await waitFor(() => expect(value('group-info-pin')).toContain('On'));
    fireEvent.click(screen.getByTestId('group-info-pin'));
    await waitFor(() => expect(api.updateSession).toHaveBeenCalledWith(base, 's1', { pinned: false }));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Chat unpinned'));
    api.updateSession.mockRejectedValueOnce(new Error('refused'));
    fireEvent.click(screen.getByTestId('group-info-pin'));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Could not update group'));
    expect(value('location')).toBe('/sessions/s1/info');
  });

  it('renames with the trimmed text; unchanged or blank names send nothing', async () => {
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    for (const text of ['Launch room', '   ', '  Launch room ']) {
      fireEvent.click(screen.getByTestId('group-info-rename'));
      const input = screen.getByTestId<HTMLInputElement>('group-info-rename-input');
      expect(document.activeElement).toBe(input);
      fireEvent.change(input, { target: { value: text } });
      fireEvent.click(screen.getByTestId('group-info-rename-confirm'));
      expect(screen.queryByTestId('group-info-rename-input')).toBeNull();
    }
    expect(api.updateSession).not.toHaveBeenCalled();

    fireEvent.click(screen.getByTestId('group-info-rename'));
    expect(screen.getByTestId<HTMLInputElement>('group-info-rename-input').value).toBe('Launch room');
    fireEvent.change(screen.getByTestId('group-info-rename-input'), { target: { value: '  Go-live  ' } });
    fireEvent.keyDown(screen.getByTestId('group-info-rename-input'), { key: 'Enter' });
    await waitFor(() => expect(api.updateSession).toHaveBeenCalledWith(base, 's1', { title: 'Go-live' }));
    await waitFor(() => expect(screen.queryByTestId('group-info-rename-input')).toBeNull());
    expect(toasts.success).toHaveBeenCalledWith('Group renamed');
  });

  it('the rename field ignores an Enter that ends an input-method composition; Escape closes it', async () => {
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    fireEvent.click(screen.getByTestId('group-info-rename'));
    const input = screen.getByTestId('group-info-rename-input');
    fireEvent.change(input, { target: { value: '新群名' } });
    fireEvent.keyDown(input, { key: 'Enter', isComposing: true });
    fireEvent.keyDown(input, { key: 'Enter', keyCode: 229 });
    expect(api.updateSession).not.toHaveBeenCalled();
    expect(screen.getByTestId('group-info-rename-input')).toBeTruthy();
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(screen.queryByTestId('group-info-rename-input')).toBeNull();
    expect(api.updateSession).not.toHaveBeenCalled();
  });

  it('Save reads "Saving…" and is disabled while the rename runs; a failed rename still closes the dialog', async () => {
    let fail: (error: Error) => void = () => undefined;
    api.updateSession.mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)));
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    fireEvent.click(screen.getByTestId('group-info-rename'));
    fireEvent.change(screen.getByTestId('group-info-rename-input'), { target: { value: 'New' } });
    fireEvent.click(screen.getByTestId('group-info-rename-confirm'));
    await waitFor(() => expect(value('group-info-rename-confirm')).toBe('Saving…'));
    expect(screen.getByTestId<HTMLButtonElement>('group-info-rename-confirm').disabled).toBe(true);
    await act(async () => fail(new Error('nope')));
    await waitFor(() => expect(screen.queryByTestId('group-info-rename-input')).toBeNull());
    expect(toasts.error).toHaveBeenCalledWith('Could not update group');
  });

  it.each([
    ['group-info-archive', 'Archive this group?', { status: 'ARCHIVED' }, 'Group archived'],
    ['group-info-leave', 'Leave this group?', { status: 'DELETED' }, 'Left group'],
  ])('%s asks first, then sends %s and returns to /chats', async (testId, question, patch, success) => {
    renderPage();
    await waitFor(() => expect(value('group-info-title')).toBe('Launch room'));
    fireEvent.click(screen.getByTestId(testId));
    expect(screen.getByText(question)).toBeTruthy();
    fireEvent.click(screen.getByTestId('group-info-action-cancel'));
    expect(screen.queryByText(question)).toBeNull();
    expect(api.updateSession).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId(testId));
    fireEvent.click(screen.getByTestId('group-info-action-confirm'));
    expect(screen.queryByText(question)).toBeNull();
    await waitFor(() => expect(value('location')).toBe('/chats'));
    expect(api.updateSession).toHaveBeenCalledWith(base, 's1', patch);
    expect(toasts.success).toHaveBeenCalledWith(success);
    // The current chat is not changed by archive or leave.
    expect(useAppStore.getState().currentSessionId).toBeNull();
  });

  it('shows its texts in Chinese', async () => {
    useAppStore.setState({ locale: 'zh' });
    renderPage();
    await waitFor(() => expect(screen.getByText('3 位 AI 成员')).toBeTruthy());
    expect(screen.getByText('群信息')).toBeTruthy();
    expect(value('group-info-report-policy')).toContain('做完就说');
    await waitFor(() => expect(value('group-info-memory')).toContain('12 条'));
  });
});
