import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import { backendApi, type NotificationItem, type SessionAgent, type WorkspaceHome } from '../api';
import { MembersDrawer } from './MembersDrawer';
import { NotificationsDrawer } from './NotificationsDrawer';
import { TeamActivityDrawer } from './TeamActivityDrawer';
import { renderDrawer, resetDrawerStore, testBase } from '../testing';

afterEach(() => vi.restoreAllMocks());

function note(id: string, patch: Partial<NotificationItem> = {}): NotificationItem {
  return {
    id,
    title: `Approve ${id}`,
    body: `Why ${id}`,
    read: false,
    createdAt: '2026-03-04T10:05:00.000Z',
    kind: 'APPROVAL',
    ...patch,
  };
}

describe('NotificationsDrawer', () => {
  beforeEach(() => resetDrawerStore({ openDrawer: 'notifications' }));

  it('says it is a quiet day without items', async () => {
    const list = vi.spyOn(backendApi, 'notifications').mockResolvedValue([]);
    renderDrawer(<NotificationsDrawer />);
    await waitFor(() => expect(list).toHaveBeenCalledWith(testBase));
    expect(screen.getByTestId('native-notifications-drawer').textContent).toBe('Nothing here. Quiet day.');
  });

  it('lists every item tinted as unread, with body and time when present', async () => {
    vi.spyOn(backendApi, 'notifications').mockResolvedValue([
      note('a'),
      note('b', { body: undefined, createdAt: 'not a time' }),
      note('c', { body: { html: '<b>x</b>' } }),
    ]);
    renderDrawer(<NotificationsDrawer />);
    const rows = await screen.findAllByTestId('native-notification-item');
    expect(rows).toHaveLength(3);
    expect(rows.every((row) => row.className.includes('bg-brand-tint'))).toBe(true);
    expect(within(rows[0]).getByText('Approve a')).toBeTruthy();
    expect(within(rows[0]).getByText('Why a')).toBeTruthy();
    expect(within(rows[0]).getByText(new Date('2026-03-04T10:05:00.000Z').toLocaleString())).toBeTruthy();
    expect(rows[1].textContent).toBe('Approve b');
    expect(rows[2].textContent).not.toContain('[object Object]');
  });

  it('shares the navigation badge key', async () => {
    vi.spyOn(backendApi, 'notifications').mockResolvedValue([note('a')]);
    const { client } = renderDrawer(<NotificationsDrawer />);
    await screen.findByTestId('native-notification-item');
    expect(client.getQueryData(['notifications'])).toHaveLength(1);
  });
});

describe('TeamActivityDrawer', () => {
  beforeEach(() => resetDrawerStore({ openDrawer: 'neural' }));

  it('shows the pulse as subtitle and the three figures', async () => {
    vi.spyOn(backendApi, 'neuralOverview').mockResolvedValue({
      bossPulse: 'Drafting the Q3 brief',
      unreadSignals: 2,
      signalsToday: 5,
      pulseMemoryCount: 0,
    });
    renderDrawer(<TeamActivityDrawer />);
    const dialog = screen.getByTestId('native-neural-drawer-shell');
    expect(document.getElementById('native-neural-drawer-title')?.textContent).toBe('Team activity');
    await within(dialog).findByText('Drafting the Q3 brief');
    const figure = (label: string) => within(dialog).getByText(label).nextElementSibling;
    expect(figure('Today')?.textContent).toBe('5');
    expect(figure('Unread')?.textContent).toBe('2');
    expect(figure('Unread')?.className).toContain('text-brand');
    expect(figure('Pinned')?.textContent).toBe('0');
    expect(
      within(dialog).getByText(
        'Signals are how your AI team flags things across chats. Pinned items shape every reply.',
      ),
    ).toBeTruthy();
  });

  it('falls back to the fixed subtitle and zeros, in Chinese', async () => {
    resetDrawerStore({ openDrawer: 'neural', locale: 'zh' });
    const overview = vi.spyOn(backendApi, 'neuralOverview').mockRejectedValue(new Error('down'));
    renderDrawer(<TeamActivityDrawer />);
    await waitFor(() => expect(overview).toHaveBeenCalled());
    expect(screen.getByText('AI 团队在感知什么')).toBeTruthy();
    expect(screen.getByText('"动态" 是 AI 跨聊天的提示。"收藏" 影响每条回复。')).toBeTruthy();
    expect(['今日', '未读', '收藏'].map((label) => screen.getByText(label).nextElementSibling?.textContent)).toEqual([
      '0',
      '0',
      '0',
    ]);
  });
});

describe('MembersDrawer', () => {
  const home: WorkspaceHome = {
    projects: [{ id: 'p1', professionId: 'contract-review', name: 'Legal', createdAt: '' }],
    sessions: [],
  };
  const agent = (agentId: string, state: SessionAgent['state']): SessionAgent => ({
    agentId,
    name: agentId,
    avatar: agentId[0],
    state,
  });

  it('lists the profession team with a dot on members working in this chat', async () => {
    resetDrawerStore({ openDrawer: 'members', currentProjectId: 'p1', currentSessionId: 's1' });
    vi.spyOn(backendApi, 'workspaceHome').mockResolvedValue(home);
    const board = vi
      .spyOn(backendApi, 'agentBoard')
      .mockResolvedValue([agent('risk', 'running'), agent('summary', 'idle'), agent('other', 'running')]);
    renderDrawer(<MembersDrawer />);
    await screen.findByText('Contract Review');
    const rows = screen.getAllByTestId('native-member-item');
    expect(rows.map((row) => row.textContent)).toEqual([
      'IIrisIntake',
      'RRexRisk',
      'SSanaSummary',
      'CConnieConfirmation',
    ]);
    await waitFor(() => expect(rows[1].querySelector('[role="img"]')?.getAttribute('aria-label')).toBe('Working'));
    expect(rows.filter((row) => row.querySelector('[role="img"]'))).toHaveLength(1);
    expect(board).toHaveBeenCalledWith(testBase, 's1');
  });

  it('speaks Chinese roles and label', async () => {
    resetDrawerStore({ openDrawer: 'members', currentProjectId: 'p1', locale: 'zh' });
    vi.spyOn(backendApi, 'workspaceHome').mockResolvedValue(home);
    const board = vi.spyOn(backendApi, 'agentBoard').mockResolvedValue([]);
    renderDrawer(<MembersDrawer />);
    expect(await screen.findByText('合同审查')).toBeTruthy();
    expect(screen.getByText('风险')).toBeTruthy();
    expect(board).not.toHaveBeenCalled();
  });

  it.each([
    ['no project is current', null],
    ['the project is not in the home result', 'p-missing'],
  ])('asks to pick a chat when %s', async (_name, projectId) => {
    resetDrawerStore({ openDrawer: 'members', currentProjectId: projectId });
    const load = vi.spyOn(backendApi, 'workspaceHome').mockResolvedValue(home);
    renderDrawer(<MembersDrawer />);
    await waitFor(() => expect(load).toHaveBeenCalled());
    expect(screen.getByTestId('native-members-drawer').textContent).toBe('Pick a chat first');
    expect(screen.getByText('—')).toBeTruthy();
  });
});
