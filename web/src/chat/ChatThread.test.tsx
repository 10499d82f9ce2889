import { Profiler } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import type { SessionDetail, Task } from '../api';
import { useAppStore } from '../store';
import { ChatThread } from './ChatThread';
import { message, renderWithApp, resetStore, session, task, testBase as base } from '../testing';

const api = vi.hoisted(() => ({ sessionDetail: vi.fn(), listTasks: vi.fn(), agentBoard: vi.fn() }));
vi.mock('../api/backendApi', () => ({ backendApi: api }));
vi.mock('./service', () => ({ backendApi: api, openUrl: vi.fn() }));

function detail(messages: SessionDetail['messages'], name = 'Launch room'): SessionDetail {
  return { session: session('s1', { name }), messages };
}

/** Runs the 5 s poll and lets its answers settle. */
async function poll() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(5_000);
  });
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers({
    toFake: [
      'setInterval',
      'clearInterval',
      'setTimeout',
      'clearTimeout',
      'Date',
      'requestAnimationFrame',
      'cancelAnimationFrame',
    ],
  });
  resetStore({ backendUrl: base, currentSessionId: 's1', currentProjectId: 'p1' });
  api.sessionDetail.mockReset();
  api.listTasks.mockReset().mockResolvedValue([]);
  api.agentBoard.mockReset().mockResolvedValue([]);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** Lets answers, the cache's batched notifications (zero-delay timers) and the next frame run. */
async function settle() {
  for (let i = 0; i < 5; i += 1) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
  }
  await act(async () => {
    await vi.advanceTimersByTimeAsync(20);
  });
}

describe('ChatThread polling', () => {
  it('a poll that brings one more message shows it and scrolls; an identical poll renders nothing', async () => {
    const first = [message('m1', { role: 'user', text: 'hello' }), message('m2', { text: 'hi there' })];
    api.sessionDetail.mockImplementation(async () => detail(first.map((m) => ({ ...m }))));
    const commits: string[] = [];
    const scrollTo = vi.fn();
    Object.defineProperty(HTMLElement.prototype, 'scrollTo', { value: scrollTo, configurable: true, writable: true });
    renderWithApp(
      <Profiler id="thread" onRender={(_id, phase) => commits.push(phase)}>
        <ChatThread />
      </Profiler>,
    );
    await settle();
    expect(api.sessionDetail).toHaveBeenCalledWith(base, 's1');
    expect(screen.getAllByTestId('native-chat-message').map((m) => m.dataset.messageRole)).toEqual([
      'user',
      'assistant',
    ]);
    expect(scrollTo).toHaveBeenCalledTimes(1);
    expect(scrollTo).toHaveBeenLastCalledWith(expect.objectContaining({ behavior: 'smooth' }));

    // Same events again: fresh objects with the same content must not redraw the thread.
    const before = commits.length;
    await poll();
    expect(api.sessionDetail).toHaveBeenCalledTimes(2);
    expect(commits.length).toBe(before);
    expect(scrollTo).toHaveBeenCalledTimes(1);

    api.sessionDetail.mockImplementation(async () => detail([...first, message('m3', { text: 'new one' })]));
    await poll();
    expect(screen.getAllByTestId('native-chat-message')).toHaveLength(3);
    expect(screen.getByText('new one')).toBeTruthy();
    expect(scrollTo).toHaveBeenCalledTimes(2);
  });

  it('keeps the rows of unchanged messages when a poll adds one', async () => {
    api.sessionDetail.mockResolvedValue(detail([message('m1')]));
    renderWithApp(<ChatThread />);
    await settle();
    const row = screen.getByTestId('native-chat-message');
    api.sessionDetail.mockResolvedValue(detail([message('m1'), message('m2')]));
    await poll();
    expect(screen.getAllByTestId('native-chat-message')[0]).toBe(row);
  });

  it('a failed read shows the alert instead of the messages, and the next poll brings them back', async () => {
    api.sessionDetail.mockResolvedValueOnce(detail([message('m1')]));
    renderWithApp(<ChatThread />);
    await settle();
    expect(screen.getAllByTestId('native-chat-message')).toHaveLength(1);
    api.sessionDetail.mockRejectedValueOnce(new Error('boom'));
    await poll();
    expect(screen.getByRole('alert').textContent).toContain('Could not load this chat. Check API login and network.');
    expect(screen.queryByTestId('native-chat-message')).toBeNull();
    api.sessionDetail.mockResolvedValue(detail([message('m1')]));
    await poll();
    expect(screen.getAllByTestId('native-chat-message')).toHaveLength(1);
  });

  it('an empty chat shows the drop-anything greeting', async () => {
    api.sessionDetail.mockResolvedValue(detail([]));
    renderWithApp(<ChatThread />);
    await settle();
    expect(screen.getByRole('heading', { name: 'Drop anything to start' })).toBeTruthy();
  });
});

describe('ChatThread task copy', () => {
  it('copies the tasks on a change of id, status or title only', async () => {
    api.sessionDetail.mockResolvedValue(detail([]));
    let tasks: Task[] = [task('t1', { status: 'RUNNING' }), task('t2')];
    api.listTasks.mockImplementation(async () => tasks);
    const setTasks = vi.fn(useAppStore.getState().setTasks);
    useAppStore.setState({ setTasks });
    renderWithApp(<ChatThread />);
    await settle();
    expect(api.listTasks).toHaveBeenCalledWith(base, 's1');
    expect(useAppStore.getState().tasks.map((t) => t.id)).toEqual(['t1', 't2']);
    const writes = setTasks.mock.calls.length;

    tasks = [task('t1', { status: 'RUNNING', outputText: 'more output' }), task('t2', { agent: 'Bob' })];
    await poll();
    expect(setTasks.mock.calls.length).toBe(writes);
    expect(useAppStore.getState().tasks[0].outputText).toBeNull();

    tasks = [task('t1', { status: 'SUCCESS' }), task('t2')];
    await poll();
    expect(setTasks.mock.calls.length).toBe(writes + 1);
    expect(useAppStore.getState().tasks[0].status).toBe('SUCCESS');
  });

  it('a failed task poll leaves the store list as it was', async () => {
    api.sessionDetail.mockResolvedValue(detail([]));
    api.listTasks.mockResolvedValueOnce([task('t1')]);
    renderWithApp(<ChatThread />);
    await settle();
    api.listTasks.mockRejectedValueOnce(new Error('down'));
    await poll();
    expect(useAppStore.getState().tasks.map((t) => t.id)).toEqual(['t1']);
  });

  it("a change of chat empties the strip until that chat's tasks arrive", async () => {
    api.sessionDetail.mockResolvedValue(detail([]));
    api.listTasks.mockImplementation(async (_base: string, id: string) =>
      id === 's1' ? [task('a')] : new Promise(() => {}),
    );
    renderWithApp(<ChatThread />);
    await settle();
    expect(useAppStore.getState().tasks.map((t) => t.id)).toEqual(['a']);
    act(() => useAppStore.getState().setCurrent({ sessionId: 's2' }));
    await settle();
    expect(useAppStore.getState().tasks).toEqual([]);
  });

  it('without a current chat: disabled info buttons, default title, loading tile, empty task list', async () => {
    resetStore({ currentSessionId: null, tasks: [task('left-by-another-page')] });
    renderWithApp(<ChatThread />);
    await settle();
    expect(screen.getByTestId('native-chat-title').textContent).toBe('Varnu workspace');
    expect(screen.getByRole('button', { name: 'Chat info unavailable until a session is selected' })).toHaveProperty(
      'disabled',
      true,
    );
    expect(screen.getByRole('button', { name: 'Chat info unavailable' })).toHaveProperty('disabled', true);
    expect(screen.getByTestId('native-chat-body').textContent).toContain('Loading workspace chat…');
    expect(screen.getByTestId('native-chat-body').getAttribute('aria-busy')).toBe('true');
    expect(useAppStore.getState().tasks).toEqual([]);
    expect(api.sessionDetail).not.toHaveBeenCalled();
  });
});

describe('ChatThread header', () => {
  it.each([
    {
      label: 'two running: the first in store order',
      tasks: [task('t1', { status: 'RUNNING', agent: 'Ada' }), task('t2', { status: 'RUNNING', agent: 'Bob' })],
      agents: 0,
      text: 'Ada · working',
    },
    { label: 'running without agent', tasks: [task('t1', { status: 'RUNNING' })], agents: 0, text: 'AI · working' },
    { label: 'one agent', tasks: [], agents: 1, text: '1 AI teammate in this chat' },
    { label: 'three agents', tasks: [], agents: 3, text: '3 AI teammates in this chat' },
    { label: 'no agents', tasks: [], agents: 0, text: 'AI team connected' },
  ])('presence: $label', async ({ tasks, agents, text }) => {
    api.sessionDetail.mockResolvedValue(detail([]));
    api.listTasks.mockResolvedValue(tasks);
    api.agentBoard.mockResolvedValue(
      Array.from({ length: agents }, (_, i) => ({ agentId: `a${i}`, name: `A${i}`, avatar: 'A', state: 'idle' })),
    );
    renderWithApp(<ChatThread />);
    await settle();
    expect(screen.getByTestId('native-chat-presence').textContent).toBe(text);
  });

  it('the info button opens the chat info page of the current chat', async () => {
    api.sessionDetail.mockResolvedValue(detail([], 'Launch room'));
    renderWithApp(<ChatThread />);
    await settle();
    expect(screen.getByTestId('native-chat-title').textContent).toBe('Launch room');
    fireEvent.click(screen.getByRole('button', { name: 'Open chat info for Launch room' }));
    expect(screen.getByTestId('location').textContent).toBe('/sessions/s1/info');
  });

  it('the narrow-screen menu button opens the chat list', async () => {
    api.sessionDetail.mockResolvedValue(detail([]));
    renderWithApp(<ChatThread />);
    fireEvent.click(screen.getByRole('button', { name: 'Open chats' }));
    expect(useAppStore.getState().mobileSidebarOpen).toBe(true);
  });
});

describe('ChatThread messages', () => {
  it('draws roles, names, avatars and the inline card', async () => {
    api.sessionDetail.mockResolvedValue(
      detail([
        message('u', { role: 'user', text: 'line one\nline two', agentId: 'me' }),
        message('a', {
          role: 'assistant',
          agentId: 'ada',
          text: '',
          card: { type: 'TASK', taskId: 'review-contract', title: 'Review' },
        }),
        message('s', { role: 'system', agentId: undefined, text: 'system note' }),
      ]),
    );
    renderWithApp(<ChatThread />);
    await settle();
    const [user, assistant, system] = screen.getAllByTestId('native-chat-message');
    expect(user.getAttribute('aria-label')).toMatch(/^You · /);
    expect(user.textContent).toContain('line one\nline two');
    expect(assistant.getAttribute('aria-label')).toMatch(/^ada · /);
    expect(assistant.textContent).toContain('A');
    expect(assistant.querySelector('[data-testid="native-inline-card"]')).not.toBeNull();
    expect(system.dataset.messageRole).toBe('system');
    expect(system.getAttribute('aria-label')).toMatch(/^AI · /);
    expect(system.querySelector('time')?.getAttribute('datetime')).toBe('2026-12-15T10:00:00.000Z');
  });
});
