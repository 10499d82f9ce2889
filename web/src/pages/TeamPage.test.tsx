import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import {
  ApiRequestError,
  backendApi,
  type CatalogAgent,
  type Session,
  type SessionAgent,
  type WorkspaceMember,
} from '../api';
import { useAppStore } from '../store';
import { composePrefillKey } from '../shared/composePrefill';
import { TeamPage } from './TeamPage';
import { renderRoutes, resetStore, session } from '../testing';

const base = 'http://127.0.0.1:8080';
const agent = (agentId: string, patch: Partial<SessionAgent> = {}): SessionAgent => ({
  agentId,
  sessionId: 'g1',
  name: agentId,
  avatar: '',
  state: 'idle',
  ...patch,
});
const entry = (id: string, patch: Partial<CatalogAgent> = {}): CatalogAgent => ({
  id,
  agentName: id,
  label: { en: `${id} label`, zh: `${id} 标签` },
  summary: { en: `${id} does things`, zh: `${id} 做事` },
  suggestedTeam: { en: 'Ops', zh: '运营' },
  category: 'sales',
  enabled: true,
  rolloutStage: 'v1',
  recommendedSkillPackageIds: [`${id}-skill`],
  ...patch,
});
const member = (id: string, patch: Partial<WorkspaceMember> = {}): WorkspaceMember => ({
  id,
  kind: 'AI_AGENT',
  name: id,
  role: 'Writer',
  archived: false,
  projectId: 'p2',
  sessionId: 'g9',
  sourceAgentId: `src-${id}`,
  ...patch,
});

interface Data {
  sessions: Session[];
  board: SessionAgent[];
  catalog: CatalogAgent[];
  members: WorkspaceMember[];
}

function mockService(data: Partial<Data> = {}) {
  const all: Data = {
    sessions: [
      session('d1', { type: 'DIRECT', projectId: 'p1' }),
      session('g1', { name: 'Launch · 发布', projectId: 'p1' }),
    ],
    board: [
      agent('sa-mira', { name: 'Mira', sourceAgentId: 'Cat-Planner', state: 'running', lastGrowth: 'Plans' }),
      agent('sa-otto', { name: 'Otto' }),
    ],
    catalog: [
      entry('cat-planner'),
      entry('cat-writer', { humanReviewRequired: true }),
      // An entry without label, summary or team reads them as empty.
      { id: 'cat-bare', agentName: 'bare', category: 'sales', rolloutStage: 'v1' },
    ],
    members: [member('m1', { name: 'Wren' })],
    ...data,
  };
  return {
    home: vi.spyOn(backendApi, 'workspaceHome').mockResolvedValue({ projects: [], sessions: all.sessions }),
    board: vi.spyOn(backendApi, 'agentBoard').mockResolvedValue(all.board),
    catalog: vi.spyOn(backendApi, 'agentCatalog').mockResolvedValue(all.catalog),
    members: vi.spyOn(backendApi, 'workspaceMembers').mockResolvedValue(all.members),
    summary: vi.spyOn(backendApi, 'agentLibrarySummary').mockResolvedValue({}),
    add: vi.spyOn(backendApi, 'addSessionAgent').mockResolvedValue(agent('sa-new')),
    direct: vi
      .spyOn(backendApi, 'openDirectSession')
      .mockResolvedValue({ session: session('dm-new', { type: 'DIRECT', projectId: 'p7' }), agent: null }),
    update: vi.spyOn(backendApi, 'updateSessionAgent').mockResolvedValue(agent('sa-otto')),
  };
}

const show = () =>
  renderRoutes(
    [
      { path: '/team', element: <TeamPage /> },
      { path: '/team/:memberId', element: <div data-testid="profile-route" /> },
    ],
    '/team',
  );
const location = () => screen.getByTestId('location').textContent;

beforeEach(() => {
  resetStore({ backendUrl: base, currentSessionId: 'd1', currentProjectId: 'p1', locale: 'en' });
  localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

describe('TeamPage', () => {
  it('shows the header, the board, the existing AI and the catalogue with their marks', async () => {
    const api = mockService();
    show();
    expect(await screen.findAllByTestId('native-current-agent')).toHaveLength(2);
    expect(screen.getByTestId('native-team-summary').textContent).toBe('52 joined · 3 addable · 2 in this chat');
    const bare = screen.getAllByTestId('native-catalog-agent')[2];
    expect(bare.getAttribute('data-agent-name')).toBe('bare');
    expect(within(bare).getAllByText('bare')).toHaveLength(2);
    expect(screen.getByTestId('native-team-target-group').textContent).toBe('Target group · Launch');
    expect(screen.queryByTestId('native-team-dedupe-state')).toBeNull();
    expect(api.summary).toHaveBeenCalledWith(base, 'g1');
    expect(api.board).toHaveBeenCalledWith(base, 'g1');
    const planner = screen.getAllByTestId('native-catalog-agent')[0];
    expect(within(planner).getAllByText('In chat')).toHaveLength(2);
    expect(within(planner).getByTestId('native-catalog-agent-add')).toHaveProperty('disabled', true);
    const writer = screen.getAllByTestId('native-catalog-agent')[1];
    expect(within(writer).getByText('Review')).toBeTruthy();
    expect(within(writer).getByTestId('native-catalog-agent-add').textContent).toBe('Add');
    const wren = screen.getByTestId('native-workspace-member');
    expect(wren.getAttribute('data-source-agent-id')).toBe('src-m1');
    expect(screen.getByText('Existing AI · 1')).toBeTruthy();
    expect(screen.queryByTestId('native-team-preset-boards')).toBeNull();
  });

  it('adds a catalogue entry with its draft, refreshes and toasts', async () => {
    const api = mockService();
    const { toasts } = show();
    const writer = (await screen.findAllByTestId('native-catalog-agent'))[1];
    fireEvent.click(within(writer).getByTestId('native-catalog-agent-add'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('cat-writer joined this chat'));
    expect(api.add).toHaveBeenCalledWith(base, 'g1', {
      name: 'cat-writer',
      roleTitle: 'cat-writer label',
      baseAgentId: 'cat-writer',
      responsibility: 'cat-writer does things',
      skillPackageIds: ['cat-writer-skill'],
    });
    expect(api.board.mock.calls.length).toBeGreaterThan(1);
    expect(api.members.mock.calls.length).toBeGreaterThan(1);
  });

  it('reports a failed add with the error and keeps the lists', async () => {
    const api = mockService();
    api.add.mockRejectedValue(new ApiRequestError({ error: 'boom' }, 'x', 500));
    const { toasts } = show();
    const wren = await screen.findByTestId('native-workspace-member');
    fireEvent.click(within(wren).getByTestId('native-workspace-member-add'));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Could not add AI: ApiRequestError: boom'));
    expect(api.add).toHaveBeenCalledWith(base, 'g1', {
      name: 'Wren',
      roleTitle: 'Writer',
      baseAgentId: 'src-m1',
      responsibility: 'Writer',
      skillPackageIds: [],
    });
    expect(screen.getByTestId('native-workspace-member')).toBeTruthy();
    expect(within(wren).getByTestId('native-workspace-member-add')).toHaveProperty('disabled', false);
  });

  it('hands a board agent a task without calling the service', async () => {
    const api = mockService();
    const { toasts } = show();
    const otto = (await screen.findAllByTestId('native-current-agent'))[1];
    fireEvent.click(within(otto).getByTestId('native-team-board-task'));
    expect(localStorage.getItem(composePrefillKey)).toBe('@Otto ');
    expect(useAppStore.getState()).toMatchObject({
      currentSessionId: 'g1',
      currentProjectId: 'p1',
      currentMemberId: null,
    });
    expect(location()).toBe('/chats');
    expect(toasts.info).toHaveBeenCalledWith('Message Otto in chat');
    expect(api.add).not.toHaveBeenCalled();
  });

  it('adds an entry already in the chat again before handing it a task', async () => {
    const api = mockService();
    show();
    const planner = (await screen.findAllByTestId('native-catalog-agent'))[0];
    fireEvent.click(within(planner).getByTestId('native-catalog-agent-task'));
    await waitFor(() => expect(location()).toBe('/chats'));
    expect(api.add).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem(composePrefillKey)).toBe('@cat-planner ');
  });

  it('opens a direct chat with an existing AI in its own project', async () => {
    const api = mockService();
    const { toasts } = show();
    const wren = await screen.findByTestId('native-workspace-member');
    fireEvent.click(within(wren).getByTestId('native-workspace-member-dm'));
    await waitFor(() => expect(location()).toBe('/chats'));
    expect(api.direct).toHaveBeenCalledWith(base, {
      name: 'Wren',
      roleTitle: 'Writer',
      memberId: 'src-m1',
      responsibility: 'Writer',
      projectId: 'p2',
    });
    expect(useAppStore.getState()).toMatchObject({
      currentSessionId: 'dm-new',
      currentProjectId: 'p7',
      currentMemberId: 'src-m1',
    });
    expect(toasts.success).toHaveBeenCalledWith('Opened chat with Wren');
  });

  it('opens a board agent direct chat under its profile id with its growth as role', async () => {
    const api = mockService();
    show();
    const mira = (await screen.findAllByTestId('native-current-agent'))[0];
    fireEvent.click(within(mira).getByTestId('native-team-board-dm'));
    await waitFor(() => expect(api.direct).toHaveBeenCalled());
    expect(api.direct.mock.calls[0][1]).toEqual({
      name: 'Mira',
      roleTitle: 'Plans',
      memberId: 'Cat-Planner',
      responsibility: 'Plans',
      projectId: 'p1',
    });
  });

  it('removes a board agent after confirmation and keeps the dialog open on failure', async () => {
    const api = mockService();
    api.update.mockRejectedValueOnce(new Error('nope'));
    const { toasts } = show();
    const otto = (await screen.findAllByTestId('native-current-agent'))[1];
    fireEvent.click(within(otto).getByTestId('native-team-board-remove'));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByTestId('native-team-remove-dialog')).toBeNull();
    fireEvent.click(within(otto).getByTestId('native-team-board-remove'));
    expect(screen.getByText('Remove Otto?')).toBeTruthy();
    fireEvent.click(screen.getByTestId('native-team-remove-confirm'));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Could not remove AI: Error: nope'));
    expect(screen.getByTestId('native-team-remove-dialog')).toBeTruthy();
    fireEvent.click(screen.getByTestId('native-team-remove-confirm'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Otto removed from this chat'));
    expect(api.update).toHaveBeenLastCalledWith(base, 'sa-otto', { status: 'ARCHIVED' });
    expect(screen.queryByTestId('native-team-remove-dialog')).toBeNull();
  });

  it('keeps the last board agent: its Remove is disabled', async () => {
    mockService({ board: [agent('sa-solo', { name: 'Solo' })] });
    show();
    const solo = await screen.findByTestId('native-current-agent');
    expect(within(solo).getByTestId('native-team-board-remove')).toHaveProperty('disabled', true);
  });

  it('without a group chat: no target line, Add asks for a group, the summary carries no session', async () => {
    const api = mockService({ sessions: [session('d1', { type: 'DIRECT', projectId: 'p1' })] });
    const { toasts } = show();
    const writer = (await screen.findAllByTestId('native-catalog-agent'))[1];
    expect(screen.queryByTestId('native-team-target-group')).toBeNull();
    expect(screen.queryByTestId('native-current-agent')).toBeNull();
    fireEvent.click(within(writer).getByTestId('native-catalog-agent-add'));
    fireEvent.click(within(writer).getByTestId('native-catalog-agent-task'));
    expect(toasts.info).toHaveBeenCalledTimes(2);
    expect(toasts.info).toHaveBeenCalledWith('Pick a group first');
    expect(api.add).not.toHaveBeenCalled();
    expect(api.summary).toHaveBeenCalledWith(base, undefined);
    expect(api.board).not.toHaveBeenCalled();
  });

  it('searches and pages the catalogue, resetting the pages when the query changes', async () => {
    const catalog = Array.from({ length: 30 }, (_, i) =>
      entry(`agent-${String(i).padStart(2, '0')}`, { category: i < 20 ? 'sales' : 'support' }),
    );
    mockService({ catalog, board: [], members: [] });
    show();
    await waitFor(() => expect(screen.getAllByTestId('native-catalog-agent')).toHaveLength(12));
    fireEvent.click(screen.getByTestId('native-team-catalog-load-more'));
    expect(screen.getAllByTestId('native-catalog-agent')).toHaveLength(24);
    expect(screen.getByTestId('native-team-catalog-load-more').textContent).toBe('Show more · 6 remaining');
    const search = screen.getByTestId('native-team-library-search');
    fireEvent.change(search, { target: { value: 'Support' } });
    expect(screen.getAllByTestId('native-catalog-agent')).toHaveLength(10);
    expect(screen.getByTestId('native-team-summary').textContent).toBe('10 matches · 52 joined · 30 addable');
    fireEvent.change(search, { target: { value: 'agent' } });
    expect(screen.getAllByTestId('native-catalog-agent')).toHaveLength(12);
    fireEvent.change(search, { target: { value: 'zzz' } });
    expect(screen.getByText('No AI matched')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Clear search'));
    expect((search as HTMLInputElement).value).toBe('');
  });

  it('shows the preset teams for an empty catalogue, with a board agent of the same name', async () => {
    mockService({
      catalog: [],
      board: [agent('sa-1', { name: ' iris ', state: 'running', currentTaskTitle: 'Reading' })],
    });
    show();
    const boards = await screen.findByTestId('native-team-preset-boards');
    const irisRows = () =>
      within(boards)
        .getAllByTestId('native-team-preset-member')
        .filter((row) => row.textContent?.includes('Iris'));
    await waitFor(() => expect(irisRows()[0].textContent).toContain('Reading'));
    fireEvent.click(within(boards).getAllByTestId('native-team-preset-member')[0]);
    expect(location()).toBe('/team/intake');
    expect(useAppStore.getState().currentSessionId).toBe('d1');
  });

  it('opens a board profile under an encoded address and makes the group current', async () => {
    mockService({ board: [agent('sa-1', { name: 'Q', sourceAgentId: 'a/b?c' }), agent('sa-2')] });
    show();
    const row = (await screen.findAllByTestId('native-current-agent'))[0];
    await act(async () => fireEvent.click(within(row).getByTestId('native-team-board-profile')));
    expect(location()).toBe('/team/a%2Fb%3Fc');
    expect(useAppStore.getState()).toMatchObject({ currentSessionId: 'g1', currentMemberId: 'a/b?c' });
  });
});
