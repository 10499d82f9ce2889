import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { useAppStore } from '../store';
import { ChatPage } from './ChatPage';
import { message, renderWithApp, resetStore, session, testBase } from '../testing';

const api = vi.hoisted(() => ({
  workspaceHome: vi.fn(),
  sessionDetail: vi.fn(),
  listTasks: vi.fn(),
  agentBoard: vi.fn(),
}));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
vi.mock('./service', () => ({ backendApi: api, openUrl: vi.fn() }));
beforeEach(() => {
  resetStore({ backendUrl: testBase });
  api.workspaceHome.mockResolvedValue({
    projects: [{ id: 'p1' }],
    sessions: [session('g1', { projectId: 'p1', name: 'Launch' }), session('d1', { type: 'DIRECT', name: 'Ada' })],
  });
  api.sessionDetail.mockImplementation(async (_base: string, id: string) => ({
    session: session(id, { name: id === 'g1' ? 'Launch' : 'Ada' }),
    messages: [message(`${id}-m`)],
  }));
  api.listTasks.mockResolvedValue([]);
  api.agentBoard.mockResolvedValue([]);
});
afterEach(cleanup);

describe('ChatPage', () => {
  it('shows the list beside the thread of the picked chat, with what the route gives under the thread', async () => {
    renderWithApp(
      <ChatPage>
        <div data-testid="under-thread" />
      </ChatPage>,
    );
    await screen.findAllByTestId('native-chat-message');
    expect(useAppStore.getState().currentSessionId).toBe('g1');
    expect(screen.getByTestId('native-chat-title').textContent).toBe('Launch');
    const column = screen.getByTestId('native-chat-column');
    expect(column.lastElementChild).toBe(screen.getByTestId('under-thread'));
  });

  it('on narrow screens the sidebar replaces the column and closes when a chat is picked', async () => {
    renderWithApp(<ChatPage />);
    await screen.findAllByTestId('native-chat-row');
    const list = screen.getByTestId('native-chat-list');
    const column = screen.getByTestId('native-chat-column');
    expect(list.className).toMatch(/(^|\s)hidden(\s|$)/);
    expect(column.className).not.toMatch(/(^|\s)hidden(\s|$)/);
    fireEvent.click(screen.getByRole('button', { name: 'Open chats' }));
    expect(list.className).not.toMatch(/(^|\s)hidden(\s|$)/);
    expect(column.className).toMatch(/(^|\s)hidden(\s|$)/);
    await act(async () => {
      fireEvent.click(screen.getAllByTestId('native-chat-row')[1]);
    });
    expect(useAppStore.getState()).toMatchObject({ mobileSidebarOpen: false, currentSessionId: 'd1' });
    expect(list.className).toMatch(/(^|\s)hidden(\s|$)/);
    await screen.findByText('text d1-m');
  });
});
