import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { backendApi, type ChatMessage, type SessionMemory } from '../api';
import { registerToast, useAppStore, type AppState } from '../store';
import { MessageContextMenu, placeMenu, type MessageContextMenuProps } from './MessageContextMenu';
import { messageMenuRows, type MessageMenuContext } from './messageMenuRows';

const pristine: AppState = useAppStore.getState();
const toasts: { tone: string; text: string }[] = [];

function msg(patch: Partial<ChatMessage> = {}): ChatMessage {
  return { id: 'm1', role: 'assistant', agentId: 'Ada', text: 'The launch is on Friday', createdAt: '', ...patch };
}

function mount(props: Partial<MessageContextMenuProps> = {}) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const utils = render(
    <MessageContextMenu msg={msg()} {...props}>
      <p>message body</p>
    </MessageContextMenu>,
    { wrapper },
  );
  return { client, ...utils };
}

const openMenu = (x = 10, y = 10) =>
  fireEvent.contextMenu(screen.getByText('message body'), { clientX: x, clientY: y });
const press = (id: string) => fireEvent.mouseDown(screen.getByTestId(`message-context-${id}`));
const ids = (ctx: Partial<MessageMenuContext>) =>
  messageMenuRows({ msg: msg(), hasSession: true, hasDelete: false, ...ctx }).map((row) => row.id);

/** A loopback-free stand-in for the service's memory and tool-result routes, recording the order. */
function fakeMemoryService(
  initial: SessionMemory = {},
  options: { failRead?: Promise<never>; failReceipt?: boolean } = {},
) {
  const state = {
    doc: structuredClone(initial),
    order: [] as string[],
    patches: [] as SessionMemory[],
    receipts: [] as unknown[],
  };
  vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    const method = (init?.method ?? 'GET').toUpperCase();
    const body = typeof init?.body === 'string' ? JSON.parse(init.body) : undefined;
    const reply = (json: unknown, status = 200) =>
      new Response(JSON.stringify(json), { status, headers: { 'Content-Type': 'application/json' } });
    if (url.pathname === '/workspace/sessions/s1/memory' && method === 'GET') {
      state.order.push('read');
      if (options.failRead) await options.failRead;
      return reply({ success: true, data: structuredClone(state.doc) });
    }
    if (url.pathname === '/workspace/sessions/s1/memory' && method === 'PATCH') {
      state.order.push('write');
      await new Promise((resolve) => setTimeout(resolve, 5));
      state.doc = body;
      state.patches.push(body);
      return reply({ success: true, data: body });
    }
    if (url.pathname === '/workspace/sessions/s1/tool-result' && method === 'POST') {
      state.receipts.push(body);
      return options.failReceipt ? reply({ error: 'nope' }, 500) : reply({ success: true, data: {} });
    }
    return reply({ error: 'unexpected' }, 404);
  });
  return state;
}

beforeEach(() => {
  useAppStore.setState(
    {
      ...pristine,
      currentSessionId: 's1',
      currentProjectId: 'p1',
      locale: 'en',
      backendUrl: 'https://api.example.test',
    },
    true,
  );
  toasts.length = 0;
  registerToast({
    info: (text) => toasts.push({ tone: 'info', text }),
    success: (text) => toasts.push({ tone: 'success', text }),
    warn: (text) => toasts.push({ tone: 'warn', text }),
    error: (text) => toasts.push({ tone: 'error', text }),
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('messageMenuRows', () => {
  const base = ['reply', 'forward', 'copy', 'remember'];
  const follow = ['plan', 'confirm', 'continue'];
  const source = ['sep_source', 'summarize', 'compare', 'extract', 'translate', 'critique', 'cite', 'save'];
  it.each([
    ['an AI message', {}, [...base, 'correct', 'forget', ...follow]],
    ['without a chat', { hasSession: false }, [...base, ...follow]],
    ['a blank text', { msg: msg({ text: '  ' }) }, [...base, ...follow]],
    [
      'a user message without actor in a group',
      { msg: msg({ role: 'user', agentId: undefined }) },
      [...base, ...follow],
    ],
    ['a user message with an actor', { msg: msg({ role: 'user' }) }, [...base, 'correct', 'forget', ...follow]],
    [
      'a task card',
      { msg: msg({ card: { type: 'TASK', taskId: 't1' } }) },
      [...base, 'correct', 'forget', ...follow, 'replay'],
    ],
    [
      'a source card',
      { msg: msg({ card: { type: 'SOURCE', sourceId: 'src', sourceTitle: 'Doc' } }) },
      [...base, 'correct', 'forget', ...follow, ...source],
    ],
    [
      'a user message with delete',
      { msg: msg({ role: 'user' }), hasDelete: true },
      [...base, 'correct', 'forget', ...follow, 'delete'],
    ],
  ] as const)('%s', (_name, ctx, expected) => {
    expect(ids(ctx as Partial<MessageMenuContext>)).toEqual(expected);
  });

  it.each([
    [{ chatScope: 'GROUP' }, 'Save to memory', 'Correct Ada', 'Make Ada forget this'],
    [{ chatScope: 'DIRECT', directAgentName: 'Iris' }, 'Remember for Iris', 'Correct Iris', 'Make Iris forget this'],
    [
      { chatScope: 'DIRECT', msg: msg({ agentId: undefined }) },
      'Remember for this AI',
      'Correct this AI',
      'Make AI forget this',
    ],
  ] as const)('labels for %j', (ctx, remember, correct, forget) => {
    const rows = messageMenuRows({ msg: msg(), hasSession: true, hasDelete: false, ...(ctx as object) });
    const label = (id: string) => rows.find((row) => row.id === id)?.label.en;
    expect([label('remember'), label('correct'), label('forget')]).toEqual([remember, correct, forget]);
  });
});

describe('MessageContextMenu', () => {
  it('a right click opens the page menu at the pointer, moved inside the window by its measured size', () => {
    // jsdom lays nothing out: the menu measures 240 by 300 here.
    const width = vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(240);
    const height = vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(300);
    try {
      mount();
      expect(screen.queryByTestId('message-context-menu')).toBeNull();
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5000, clientY: 20 });
      act(() => {
        screen.getByText('message body').dispatchEvent(event);
      });
      expect(event.defaultPrevented).toBe(true);
      const box = screen.getByTestId('message-context-menu');
      expect(box.style.left).toBe(`${window.innerWidth - 240 - 8}px`);
      expect(box.style.top).toBe('20px');
      expect(box.style.visibility).toBe('');
    } finally {
      width.mockRestore();
      height.mockRestore();
    }
  });

  it.each([
    ['fits at the pointer', { x: 100, y: 50 }, { width: 220, height: 300 }, { left: 100, top: 50 }],
    ['near the right edge', { x: 1090, y: 50 }, { width: 220, height: 300 }, { left: 872, top: 50 }],
    ['near the bottom edge', { x: 100, y: 700 }, { width: 220, height: 300 }, { left: 100, top: 412 }],
    ['near the top-left corner', { x: 0, y: 0 }, { width: 220, height: 300 }, { left: 8, top: 8 }],
    ['taller than the window', { x: 100, y: 400 }, { width: 220, height: 900 }, { left: 100, top: 8, maxHeight: 704 }],
    ['wider than the window', { x: 300, y: 10 }, { width: 1200, height: 100 }, { left: 8, top: 10 }],
  ])('placeMenu: %s', (_name, pointer, size, expected) => {
    expect(placeMenu(pointer, size, { width: 1100, height: 720 })).toEqual(expected);
  });

  it('an outside press or Escape closes it; a press inside does not', () => {
    mount();
    openMenu();
    fireEvent.mouseDown(screen.getByTestId('message-context-menu'));
    expect(screen.getByTestId('message-context-menu')).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByTestId('message-context-menu')).toBeNull();
    openMenu();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByTestId('message-context-menu')).toBeNull();
  });

  it('a long press opens the sheet; a touch that moves opens nothing', () => {
    vi.useFakeTimers();
    try {
      mount();
      const body = screen.getByText('message body');
      fireEvent.touchStart(body);
      fireEvent.touchMove(body);
      act(() => vi.advanceTimersByTime(700));
      expect(screen.queryByTestId('message-context-sheet')).toBeNull();
      fireEvent.touchStart(body);
      act(() => vi.advanceTimersByTime(600));
      expect(screen.getByTestId('message-context-sheet')).toBeTruthy();
      fireEvent.click(screen.getByText('Cancel'));
      expect(screen.queryByTestId('message-context-sheet')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('Reply hands the message over and closes', async () => {
    const onReply = vi.fn();
    mount({ onReply });
    openMenu();
    press('reply');
    await waitFor(() => expect(screen.queryByTestId('message-context-menu')).toBeNull());
    expect(onReply).toHaveBeenCalledWith(msg());
  });

  it('Copy writes the text inside the press and reports', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    mount();
    openMenu();
    press('copy');
    expect(writeText).toHaveBeenCalledWith('The launch is on Friday');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Copied' }]));
    writeText.mockRejectedValue(new Error('denied'));
    openMenu();
    press('copy');
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'error', text: 'Copy failed' }));
    expect(screen.queryByTestId('message-context-menu')).toBeNull();
  });

  it('Save to memory in a group chat writes a project memory item', async () => {
    const action = vi
      .spyOn(backendApi, 'messageAction')
      .mockResolvedValue({ ok: true, messageId: 'm1', action: 'write-memory' });
    mount({ chatScope: 'GROUP' });
    openMenu();
    press('remember');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Saved as memory' }]));
    expect(action).toHaveBeenCalledWith('https://api.example.test', 'm1', 'write-memory', {
      projectId: 'p1',
      sessionId: 's1',
      agentId: 'Ada',
      agentName: undefined,
      text: 'The launch is on Friday',
      scope: 'PROJECT',
    });
  });

  it('Save to memory without a project says so and writes nothing', async () => {
    useAppStore.setState({ currentProjectId: null });
    const action = vi.spyOn(backendApi, 'messageAction');
    mount({ chatScope: 'GROUP' });
    openMenu();
    press('remember');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Open a project chat first' }]));
    expect(action).not.toHaveBeenCalled();
  });

  it('Remember in a direct chat trains the chat AI and posts its receipt', async () => {
    const service = fakeMemoryService({ summaryText: '', preferredStyle: { tone: 'calm' } });
    mount({ chatScope: 'DIRECT', directAgentId: 'sa-iris', directAgentName: 'Iris' });
    openMenu();
    press('remember');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: "Saved to Iris's private memory" }]));
    const sent = service.patches[0];
    expect(sent.summaryText).toBe('Iris has a dedicated memory.');
    expect(sent.preferredStyle?.tone).toBe('calm');
    const training = sent.preferredStyle?.agentTraining as Record<string, { confirmedFacts: string[] }>;
    expect(training['sa-iris'].confirmedFacts).toEqual(['用户要求长期记住：The launch is on Friday']);
    expect(service.receipts).toEqual([
      {
        title: 'Iris remembered this',
        text: "This was saved only to Iris's private training record.",
        workPackageKind: 'memory_training',
        sessionAgentId: 'sa-iris',
        targetAgentName: 'Iris',
        chatScope: 'DIRECT',
        toolName: 'varnu-agent-memory-domain',
        source: 'varnu-agent-memory-domain',
        status: 'SUCCESS',
      },
    ]);
  });

  it('a failing receipt alone is not reported', async () => {
    const service = fakeMemoryService({}, { failReceipt: true });
    mount({ chatScope: 'GROUP' });
    openMenu();
    press('forget');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'success', text: 'Ada will forget this as basis' }]));
    expect(service.patches).toHaveLength(1);
  });

  it('a failing write keeps the menu open with the failure notice; rows are disabled while it runs', async () => {
    let fail: (error: Error) => void = () => {};
    const failRead = new Promise<never>((_resolve, reject) => (fail = reject));
    const service = fakeMemoryService({}, { failRead });
    mount({ chatScope: 'GROUP' });
    openMenu();
    press('correct');
    await waitFor(() => expect(screen.getByTestId('message-context-correct').getAttribute('aria-busy')).toBe('true'));
    expect((screen.getByTestId('message-context-plan') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fail(new TypeError('Failed to fetch')));
    await waitFor(() => expect(toasts).toEqual([{ tone: 'error', text: 'Action failed. Please try again.' }]));
    expect(screen.getByTestId('message-context-menu')).toBeTruthy();
    expect((screen.getByTestId('message-context-plan') as HTMLButtonElement).disabled).toBe(false);
    expect(service.patches).toHaveLength(0);
  });

  it('two quick trainings of one chat are serialised and both kept', async () => {
    const service = fakeMemoryService();
    const client = new QueryClient();
    const wrapper = ({ children }: { children?: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    render(
      <>
        <MessageContextMenu msg={msg({ id: 'm1', text: 'first fact' })} chatScope="GROUP">
          <p>one</p>
        </MessageContextMenu>
        <MessageContextMenu msg={msg({ id: 'm2', text: 'second fact' })} chatScope="GROUP">
          <p>two</p>
        </MessageContextMenu>
      </>,
      { wrapper },
    );
    fireEvent.contextMenu(screen.getByText('one'));
    press('correct');
    fireEvent.contextMenu(screen.getByText('two'));
    fireEvent.mouseDown(screen.getAllByTestId('message-context-correct').at(-1)!);
    await waitFor(() => expect(toasts.filter((entry) => entry.tone === 'success')).toHaveLength(2));
    expect(service.order).toEqual(['read', 'write', 'read', 'write']);
    const record = (service.doc.preferredStyle?.agentTraining as Record<string, { sourceMessageIds: string[] }>).Ada;
    expect(record.sourceMessageIds).toEqual(['m1', 'm2']);
  });

  it.each([
    ['plan', 'advance', { intent: 'turn_into_plan' }, { tone: 'success', text: 'Turning this into a plan…' }],
    [
      'confirm',
      'handle-block',
      { intent: 'needs_confirmation' },
      { tone: 'success', text: 'Flagged for your confirmation' },
    ],
    ['continue', 'continue-training', {}, { tone: 'info', text: 'Continuing…' }],
  ])('%s asks for a follow-up task', async (row, action, extra, notice) => {
    const spy = vi.spyOn(backendApi, 'messageAction').mockResolvedValue({ ok: true, messageId: 'm1', action });
    mount();
    openMenu();
    press(row);
    await waitFor(() => expect(toasts).toEqual([notice]));
    expect(spy).toHaveBeenCalledWith('https://api.example.test', 'm1', action, {
      sessionId: 's1',
      text: 'The launch is on Friday',
      ...extra,
    });
  });

  it.each([
    ['plan', { tone: 'error', text: 'Open a chat first' }],
    ['continue', { tone: 'info', text: 'This needs a live session' }],
  ])('%s without a chat only says so', async (row, notice) => {
    useAppStore.setState({ currentSessionId: null });
    const spy = vi.spyOn(backendApi, 'messageAction');
    mount();
    openMenu();
    press(row);
    await waitFor(() => expect(toasts).toEqual([notice]));
    expect(spy).not.toHaveBeenCalled();
  });

  it('Open task replay opens the audit of the card task', async () => {
    mount({ msg: msg({ card: { type: 'TASK', taskId: 'task-9' } }) });
    openMenu();
    press('replay');
    await waitFor(() => expect(useAppStore.getState().taskAuditId).toBe('task-9'));
  });

  it('a source row asks for that source action', async () => {
    const spy = vi
      .spyOn(backendApi, 'sourceAction')
      .mockResolvedValue({ ok: true, sourceId: 'src', action: 'translate' });
    mount({ msg: msg({ card: { type: 'SOURCE', sourceId: 'src', sourceTitle: 'Doc', sourceUrl: 'https://d.test' } }) });
    openMenu();
    expect(screen.getByText('— Do more with this source —')).toBeTruthy();
    press('translate');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'info', text: 'translate requested' }]));
    expect(spy).toHaveBeenCalledWith('https://api.example.test', 'src', 'translate', {
      sessionId: 's1',
      projectId: 'p1',
      title: 'Doc',
      url: 'https://d.test',
    });
  });

  it('Forward only announces what is coming', async () => {
    mount();
    openMenu();
    press('forward');
    await waitFor(() => expect(toasts).toEqual([{ tone: 'info', text: 'Pick a chat to forward to (coming)' }]));
  });
});

describe('refresh after a menu action', () => {
  it('invalidates the open chat, its tasks, its AI members and the project memory lists', async () => {
    vi.spyOn(backendApi, 'messageAction').mockResolvedValue({ ok: true, messageId: 'm1', action: 'advance' });
    const { client } = mount();
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    openMenu();
    press('plan');
    await waitFor(() => expect(toasts).toHaveLength(1));
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([
      ['session-detail', 'https://api.example.test', 's1'],
      ['session-tasks', 'https://api.example.test', 's1'],
      ['agent-board', 'https://api.example.test', 's1'],
      ['native-memory-items'],
    ]);
  });
});
