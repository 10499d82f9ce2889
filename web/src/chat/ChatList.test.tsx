import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import type { WorkspaceHome } from '../api';
import { useAppStore } from '../store';
import { ChatList } from './ChatList';
import { focusChatSearchEvent } from '../shared/windowEvents';
import { renderWithApp, resetStore, session, testBase } from '../testing';

const api = vi.hoisted(() => ({ workspaceHome: vi.fn() }));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
vi.mock('./service', () => ({ backendApi: api, openUrl: vi.fn() }));

function home(sessions: WorkspaceHome['sessions']): WorkspaceHome {
  return { projects: [], sessions };
}

beforeEach(() => {
  resetStore({ backendUrl: testBase });
  api.workspaceHome.mockReset();
});
afterEach(cleanup);

async function rowsShown() {
  return (await screen.findAllByTestId('native-chat-row')).map((row) => row.getAttribute('data-session-id'));
}

describe('ChatList', () => {
  it('reads the workspace home of the store base and makes the first group chat current', async () => {
    api.workspaceHome.mockResolvedValue(
      home([
        session('d1', { type: 'DIRECT', projectId: 'p1' }),
        session('d2', { type: 'DIRECT', projectId: 'p1' }),
        session('g1', { type: 'GROUP', projectId: 'p2' }),
      ]),
    );
    renderWithApp(<ChatList />);
    expect(await rowsShown()).toEqual(['d1', 'd2', 'g1']);
    expect(api.workspaceHome).toHaveBeenCalledWith(testBase);
    expect(useAppStore.getState()).toMatchObject({ currentSessionId: 'g1', currentProjectId: 'p2' });
    const active = screen.getAllByTestId('native-chat-row')[2];
    expect(active.getAttribute('aria-current')).toBe('page');
    expect(active.getAttribute('aria-label')).toBe('Chat g1, Group chat, Current chat');
  });

  it('with direct chats only the first becomes current', async () => {
    api.workspaceHome.mockResolvedValue(home([session('d1', { type: 'DIRECT' }), session('d2', { type: 'DIRECT' })]));
    renderWithApp(<ChatList />);
    await rowsShown();
    expect(useAppStore.getState().currentSessionId).toBe('d1');
  });

  it('never replaces a chat that is already current', async () => {
    resetStore({ currentSessionId: 'other', currentProjectId: 'px' });
    api.workspaceHome.mockResolvedValue(home([session('g1')]));
    renderWithApp(<ChatList />);
    await rowsShown();
    expect(useAppStore.getState()).toMatchObject({ currentSessionId: 'other', currentProjectId: 'px' });
  });

  it('pressing a row makes it current and reports it', async () => {
    api.workspaceHome.mockResolvedValue(home([session('g1'), session('d1', { type: 'DIRECT', projectId: '' })]));
    const onSelect = vi.fn();
    renderWithApp(<ChatList onSelectChat={onSelect} />);
    await rowsShown();
    fireEvent.click(screen.getAllByTestId('native-chat-row')[1]);
    expect(useAppStore.getState()).toMatchObject({ currentSessionId: 'd1', currentProjectId: null });
    expect(onSelect).toHaveBeenCalledWith('d1');
  });

  it('search filters by name and kind keywords; Escape and the clear button empty it', async () => {
    api.workspaceHome.mockResolvedValue(
      home([
        session('d1', { type: 'DIRECT', name: 'Ada' }),
        session('g1', { name: 'Launch' }),
        session('d2', { type: 'DIRECT', name: 'Bob' }),
      ]),
    );
    renderWithApp(<ChatList />);
    await rowsShown();
    const field = screen.getByTestId('native-chat-search');
    fireEvent.change(field, { target: { value: 'private' } });
    expect(screen.getAllByTestId('native-chat-row').map((r) => r.dataset.sessionId)).toEqual(['d1', 'd2']);
    fireEvent.change(field, { target: { value: 'nothing like this' } });
    expect(screen.getByRole('status').textContent).toBe('No matching chats');

    const filled = fireEvent.keyDown(field, { key: 'Escape' });
    expect(filled).toBe(false); // default cancelled
    expect((field as HTMLInputElement).value).toBe('');
    const empty = fireEvent.keyDown(field, { key: 'Escape' });
    expect(empty).toBe(true);

    fireEvent.change(field, { target: { value: 'bob' } });
    fireEvent.click(screen.getByTestId('native-chat-search-clear'));
    expect((field as HTMLInputElement).value).toBe('');
    expect(document.activeElement).toBe(field);
    expect(screen.queryByTestId('native-chat-search-clear')).toBeNull();
  });

  it('Chinese locale: texts and the group keyword', async () => {
    resetStore({ locale: 'zh' });
    api.workspaceHome.mockResolvedValue(home([session('d1', { type: 'DIRECT' }), session('g1')]));
    renderWithApp(<ChatList />);
    await rowsShown();
    expect(screen.getByRole('complementary', { name: '会话列表' })).toBeTruthy();
    fireEvent.change(screen.getByLabelText('搜索会话'), { target: { value: '群聊' } });
    expect(screen.getAllByTestId('native-chat-row').map((r) => r.dataset.sessionId)).toEqual(['g1']);
  });

  it('unread badge caps at 99+ and adds unseen activity to the current chat', async () => {
    resetStore({ currentSessionId: 'g2', unseenActivityCount: 3 });
    api.workspaceHome.mockResolvedValue(home([session('g1', { unreadCount: 120 }), session('g2', { unreadCount: 1 })]));
    renderWithApp(<ChatList />);
    await rowsShown();
    expect(screen.getByLabelText('120 unread').textContent).toBe('99+');
    expect(screen.getByLabelText('4 unread').textContent).toBe('4');
  });

  it.each([
    {
      outcome: 'failure',
      setup: () => api.workspaceHome.mockRejectedValue(new Error('401')),
      role: 'alert',
      text: 'Could not load chats. Check API auth.',
    },
    {
      outcome: 'empty',
      setup: () => api.workspaceHome.mockResolvedValue(home([])),
      role: 'status',
      text: 'No chats yet. Send a first message to create one.',
    },
  ])('status line on $outcome', async ({ setup, role, text }) => {
    setup();
    renderWithApp(<ChatList />);
    expect((await screen.findByText(text)).getAttribute('role')).toBe(role);
    expect(useAppStore.getState().currentSessionId).toBeNull();
  });

  it('shows the loading line while the first read runs', () => {
    api.workspaceHome.mockReturnValue(new Promise(() => {}));
    renderWithApp(<ChatList />);
    const list = screen.getByTestId('native-chat-list');
    expect(within(list).getByRole('status').textContent).toBe('Loading chats…');
  });

  it('the focus request focuses and selects the search field on the next frame', async () => {
    api.workspaceHome.mockResolvedValue(home([session('g1')]));
    renderWithApp(<ChatList />);
    await rowsShown();
    const field = screen.getByTestId('native-chat-search') as HTMLInputElement;
    fireEvent.change(field, { target: { value: 'abc' } });
    (document.activeElement as HTMLElement | null)?.blur();
    await act(async () => {
      window.dispatchEvent(new Event(focusChatSearchEvent));
      await new Promise((resolve) => requestAnimationFrame(() => resolve(null)));
    });
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 3]);
  });
});
