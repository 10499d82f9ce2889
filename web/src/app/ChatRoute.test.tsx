import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, screen } from '@testing-library/react';
import { useAppStore } from '../store';
import { message, renderWithApp, resetStore, session, testBase } from '../testing';
import { ChatRoute } from './ChatRoute';

const api = vi.hoisted(() => ({
  workspaceHome: vi.fn(),
  sessionDetail: vi.fn(),
  listTasks: vi.fn(),
  agentBoard: vi.fn(),
}));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
vi.mock('../chat/service', () => ({ backendApi: api, openUrl: vi.fn() }));
vi.mock('../drop/service', () => ({
  backendApi: api,
  uploadDrop: vi.fn(),
  captureScreenshot: vi.fn(),
  listenNativeFileDrop: vi.fn(async () => () => {}),
  makeId: (prefix = 'd') => `${prefix}_x`,
  toDropItem: vi.fn(),
}));

beforeEach(() => {
  resetStore({ backendUrl: testBase });
  api.workspaceHome.mockResolvedValue({
    projects: [{ id: 'p1' }],
    sessions: [session('g1', { projectId: 'p1', name: 'Launch' })],
  });
  api.sessionDetail.mockImplementation(async (_base: string, id: string) => ({
    session: session(id, { name: 'Launch' }),
    messages: [message(`${id}-m`)],
  }));
  api.listTasks.mockResolvedValue([]);
  api.agentBoard.mockResolvedValue([]);
});
afterEach(cleanup);

describe('ChatRoute', () => {
  it('puts the drop zone, the tray and the composer under the thread of the picked chat', async () => {
    renderWithApp(<ChatRoute />);
    await screen.findAllByTestId('native-chat-message');
    expect(useAppStore.getState().currentSessionId).toBe('g1');
    expect(screen.getByTestId('native-chat-title').textContent).toBe('Launch');
    const column = screen.getByTestId('native-chat-column');
    const zone = screen.getByRole('region', { name: 'Drop or attach files' });
    const composer = screen.getByTestId('native-composer');
    expect(column.contains(zone) && column.contains(composer)).toBe(true);
    expect(zone.compareDocumentPosition(composer) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    expect(composer.contains(screen.getByTestId('native-chat-input'))).toBe(true);
  });
});
