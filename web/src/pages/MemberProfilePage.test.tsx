import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { backendApi, type MemoryItem, type SessionAgent, type SessionMemory, type Task } from '../api';
import { useAppStore } from '../store';
import { composePrefillKey } from '../shared/composePrefill';
// The serialised writer reads and writes through the sessions resource itself.
import { sessionsApi } from '../api/resources/sessions';
import { MemberProfilePage } from './MemberProfilePage';
import { memoryItem, renderRoutes, resetStore, task } from '../testing';

const base = 'http://127.0.0.1:8080';
const agent = (agentId: string, patch: Partial<SessionAgent> = {}): SessionAgent => ({
  agentId,
  name: agentId,
  avatar: '',
  state: 'idle',
  ...patch,
});
function mockService(
  options: { board?: SessionAgent[]; memory?: SessionMemory; tasks?: Task[]; items?: MemoryItem[] } = {},
) {
  let stored: SessionMemory = options.memory ?? {};
  const patches: SessionMemory[] = [];
  return {
    patches,
    board: vi.spyOn(backendApi, 'agentBoard').mockResolvedValue(options.board ?? []),
    read: vi.spyOn(sessionsApi, 'sessionMemory').mockImplementation(async () => structuredClone(stored)),
    query: vi.spyOn(backendApi, 'sessionMemory').mockImplementation(async () => structuredClone(stored)),
    patch: vi.spyOn(sessionsApi, 'patchSessionMemory').mockImplementation(async (_b, _s, next) => {
      // A slow write, so a second save started meanwhile would read the old document if not queued.
      await new Promise((resolve) => setTimeout(resolve, 20));
      stored = structuredClone(next);
      patches.push(structuredClone(next));
      return next;
    }),
    receipt: vi.spyOn(backendApi, 'postSessionToolResult').mockResolvedValue({}),
    tasks: vi.spyOn(backendApi, 'listTasks').mockResolvedValue(options.tasks ?? []),
    items: vi.spyOn(backendApi, 'listMemoryItems').mockResolvedValue({ items: options.items ?? [] }),
    artifacts: vi.spyOn(backendApi, 'listArtifacts').mockResolvedValue([]),
    direct: vi.spyOn(backendApi, 'openDirectSession').mockResolvedValue({
      session: { id: 'dm-1', projectId: 'p1', type: 'DIRECT', name: 'DM', lastMessageAt: '', unreadCount: 0 },
      agent: null,
    }),
    add: vi.spyOn(backendApi, 'addSessionAgent').mockResolvedValue(agent('sa-new')),
  };
}

const show = (path: string) => renderRoutes([{ path: '/team/:memberId', element: <MemberProfilePage /> }], path);

beforeEach(() => {
  resetStore({ backendUrl: base, currentSessionId: 's1', currentProjectId: 'p1', locale: 'en' });
  localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

describe('MemberProfilePage', () => {
  it('shows a preset member without a board agent from its preset and team', async () => {
    mockService();
    show('/team/risk');
    expect(screen.getByTestId('member-profile-name').textContent).toBe('Rex');
    expect(screen.getByTestId('member-profile-role').textContent).toBe('Risk · Contract Review');
    expect(screen.getByText('0%')).toBeTruthy();
    expect(screen.getByText('Idle')).toBeTruthy();
    expect(screen.queryByText(/running/)).toBeNull();
    expect(
      within(screen.getByTestId('member-growth-training-record')).getByText('No dedicated training yet'),
    ).toBeTruthy();
    const paths = screen.getAllByTestId('member-skill-manifest-path').map((node) => node.textContent);
    expect(paths[0]).toBe('native/skills/contract review/risk/SKILL.md');
    expect(within(screen.getByTestId('member-evolution-summary')).getByText('Lv.3')).toBeTruthy();
  });

  it('says "AI not found" for an id nobody knows', async () => {
    mockService({ board: [agent('sa-1')] });
    show('/team/nobody');
    expect(await screen.findByText('AI not found')).toBeTruthy();
  });

  it('opens an encoded id as its own profile, with its training record and dossier', async () => {
    const api = mockService({
      board: [
        agent('sa-1', {
          sourceAgentId: 'a/b?c',
          name: 'Quill',
          state: 'running',
          currentTaskTitle: 'Drafting',
          lastGrowth: 'Editor',
        }),
      ],
      memory: {
        summaryText: 'chat summary',
        preferredStyle: {
          agentTraining: {
            'a/b?c': {
              summaryText: 'Likes bullet points',
              confirmedFacts: ['f1', 'f2', 'f3', 'f4'],
              updatedAt: 'garbage',
            },
          },
        },
      },
      tasks: [
        task('t1', { agentId: 'a/b?c', status: 'SUCCESS', title: 'Edit the memo' }),
        task('t2', { status: 'FAILED' }),
      ],
    });
    show('/team/a%2Fb%3Fc');
    expect(await screen.findByTestId('member-profile-name')).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId('member-training-text').textContent).toBe('Likes bullet points'));
    const record = screen.getByTestId('member-growth-training-record');
    expect(within(record).getByText('Latest training note')).toBeTruthy();
    expect(record.textContent).not.toContain('Invalid Date');
    expect(within(record).getAllByText(/^· f/)).toHaveLength(3);
    expect(screen.getByText(/running · Drafting/)).toBeTruthy();
    await waitFor(() => expect(screen.getAllByTestId('member-growth-execution-task')).toHaveLength(1));
    fireEvent.click(screen.getByTestId('member-growth-execution-task'));
    expect(useAppStore.getState().taskAuditId).toBe('t1');
    fireEvent.click(screen.getByTestId('member-growth-open-task-panel'));
    expect(useAppStore.getState().openDrawer).toBe('artifacts');
    expect(screen.getByTestId('member-growth-training-candidate').textContent).toContain(
      'Use Edit the memo as a training note',
    );
    fireEvent.click(screen.getByTestId('member-growth-training-candidate-action'));
    expect(localStorage.getItem(composePrefillKey)).toBe(
      'Train Quill: remember my preferences, boundaries, and delivery standards for future work.',
    );
    expect(useAppStore.getState().openDrawer).toBe('memory');
    expect(api.board).toHaveBeenCalledWith(base, 's1');
  });

  it('narrows priority memories to pinned ones when the Pinned chip is on', async () => {
    mockService({
      items: [memoryItem('m1', { title: 'Risk rule' }), memoryItem('m2', { title: 'Risk pin', pinned: true })],
    });
    show('/team/risk');
    await waitFor(() => expect(screen.getAllByTestId('member-growth-dossier-memory')).toHaveLength(2));
    fireEvent.click(screen.getByTestId('member-growth-pinned-toggle'));
    expect(screen.getAllByTestId('member-growth-dossier-memory')).toHaveLength(1);
    expect(screen.getByTestId('member-growth-dossier-memory').textContent).toContain('Risk pin');
  });

  it('saves the growth profile, keeping the rest of the memory, even when the receipt is refused', async () => {
    const api = mockService({
      memory: { summaryText: '', preferredStyle: { agentTraining: { risk: { summaryText: 'kept' } } } },
    });
    api.receipt.mockRejectedValue(new Error('refused'));
    const { toasts } = show('/team/risk');
    fireEvent.change(screen.getByTestId('member-growth-tags'), { target: { value: 'tone,, risk ,' } });
    fireEvent.change(screen.getByTestId('member-growth-depth'), { target: { value: '10' } });
    fireEvent.click(screen.getByTestId('member-growth-save'));
    expect(screen.getByTestId('member-growth-save').textContent).toBe('Saving growth profile...');
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Growth profile saved'));
    const sent = api.patches[0];
    expect(sent.summaryText).toBe('Rex has a growth profile.');
    expect(sent.preferredStyle?.agentTraining).toEqual({ risk: { summaryText: 'kept' } });
    expect(sent.preferredStyle?.agentGrowthProfiles).toEqual({
      risk: expect.objectContaining({
        agentId: 'risk',
        perspectiveLabel: 'Rex remembers how to work with me',
        preferredTags: ['tone', 'risk'],
        maxProjectMemoryItems: 10,
        source: 'native-member-profile',
      }),
    });
    expect(api.receipt.mock.calls[0][2]).toMatchObject({
      title: "Rex's growth profile was saved",
      workPackageKind: 'memory_training',
      sessionAgentId: 'risk',
      targetAgentName: 'Rex',
      toolName: 'varnu-agent-growth-profile',
      source: 'varnu-native-member-profile',
      status: 'SUCCESS',
    });
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('serialises a growth save and a contract save started together, keeping both', async () => {
    const api = mockService();
    const { toasts } = show('/team/risk');
    const save = screen.getByTestId('member-skill-contract-save');
    expect(save).toHaveProperty('disabled', true);
    fireEvent.change(screen.getByTestId('member-skill-contract-note'), { target: { value: '  cite clauses  ' } });
    fireEvent.click(screen.getByTestId('member-growth-save'));
    fireEvent.click(save);
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Skill contract tuned'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Growth profile saved'));
    const last = api.patches[api.patches.length - 1];
    expect(Object.keys(last.preferredStyle?.agentGrowthProfiles ?? {})).toEqual(['risk']);
    expect(last.preferredStyle?.agentSkillContracts).toEqual({
      risk: expect.objectContaining({ note: 'cite clauses', skillPackageId: 'contract review-role-contract' }),
    });
    const contractReceipt = api.receipt.mock.calls.find(
      (call) => call[2].toolName === 'varnu-agent-skill-contract-edit',
    );
    expect(contractReceipt?.[2]).toMatchObject({
      text: "Rex's skill contract was tuned: cite clauses. Future routing and decision basis will use this edit.",
      activatedSkillPackageIds: ['contract review-role-contract'],
      skillPackageIds: [
        'contract review-role-contract',
        'contract review-memory-training',
        'contract review-execution-feedback',
      ],
    });
    expect((screen.getByTestId('member-skill-contract-note') as HTMLTextAreaElement).value).toBe('cite clauses');
  });

  it('reports a failed save with its error', async () => {
    const api = mockService();
    api.read.mockRejectedValue(new Error('down'));
    const { toasts } = show('/team/risk');
    fireEvent.click(screen.getByTestId('member-growth-save'));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith('Could not save growth profile: Error: down'));
    expect(screen.getByTestId('member-growth-save')).toHaveProperty('disabled', false);
  });

  it('without a current chat: Train and Add answer with errors, Chat 1:1 still opens', async () => {
    resetStore({ backendUrl: base, currentSessionId: null, currentProjectId: null, locale: 'en' });
    const api = mockService();
    const { toasts } = show('/team/summary');
    fireEvent.click(screen.getByTestId('member-train-action'));
    expect(toasts.error).toHaveBeenCalledWith('Open a chat first');
    fireEvent.click(screen.getByTestId('native-profile-add-group'));
    expect(toasts.error).toHaveBeenCalledWith('Open a group chat first');
    expect(api.add).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('native-profile-direct-chat'));
    await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/chats'));
    expect(api.direct).toHaveBeenCalledWith(base, {
      projectId: undefined,
      memberId: 'summary',
      name: 'Sana',
      roleTitle: 'Summary',
      responsibility: 'Summary',
    });
    expect(useAppStore.getState()).toMatchObject({ currentSessionId: 'dm-1', currentMemberId: 'summary' });
    expect(toasts.success).toHaveBeenCalledWith('Opened chat with Sana');
  });

  it('adds the member to the current chat', async () => {
    const api = mockService();
    const { toasts } = show('/team/risk');
    fireEvent.click(screen.getByTestId('native-profile-add-group'));
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith('Added to current group'));
    expect(api.add).toHaveBeenCalledWith(base, 's1', {
      name: 'Rex',
      roleTitle: 'Risk',
      baseAgentId: 'risk',
      responsibility: 'Risk',
    });
  });
});
