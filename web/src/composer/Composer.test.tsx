import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Profiler, type ReactElement, type ReactNode } from 'react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { backendApi, type SendResult, type SessionAgent } from '../api';
import { installTypedAhead, registerToast, takeTypedAhead, useAppStore, type AppState, type DropItem } from '../store';
import { composePrefillKey, prefillComposer } from '../shared/composePrefill';
import { cancelFocusRequests, focusComposerEvent, isFocusRequested, requestFocus } from '../shared/windowEvents';
import { Composer } from './Composer';

const pristine: AppState = useAppStore.getState();
const toasts: { tone: string; text: string }[] = [];

function mount(ui: ReactElement = <Composer />) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: 60_000 } } });
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return { client, ...render(ui, { wrapper }) };
}

function item(id: string, patch: Partial<DropItem> = {}): DropItem {
  return { id, kind: 'file', name: `${id}.txt`, uploadedAt: '', status: 'uploaded', serverId: `srv-${id}`, ...patch };
}

const agents: SessionAgent[] = [
  { agentId: 'sa-ada', name: 'Ada', avatar: 'A', state: 'idle', currentTaskTitle: 'Drafting' } as SessionAgent,
  { agentId: 'sa-bob', name: 'Bob', avatar: '', state: 'idle' } as SessionAgent,
];

const input = () => screen.getByTestId('native-chat-input') as HTMLTextAreaElement;
const type = (value: string) => fireEvent.change(input(), { target: { value, selectionStart: value.length } });
const ctrlEnter = () => fireEvent.keyDown(input(), { key: 'Enter', ctrlKey: true });

let send: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  useAppStore.setState({ ...pristine, currentSessionId: 's1', currentProjectId: 'p1', locale: 'en' }, true);
  toasts.length = 0;
  registerToast({
    info: (text) => toasts.push({ tone: 'info', text }),
    success: (text) => toasts.push({ tone: 'success', text }),
    warn: (text) => toasts.push({ tone: 'warn', text }),
    error: (text) => toasts.push({ tone: 'error', text }),
  });
  send = vi.spyOn(backendApi, 'sendQuickMessage').mockResolvedValue({ ok: true, taskId: 't1' } as SendResult);
  vi.spyOn(backendApi, 'agentBoard').mockResolvedValue(agents);
});

afterEach(() => vi.restoreAllMocks());

describe('Composer send', () => {
  it('Ctrl+Enter sends the trimmed text to the whole chat and empties the input', async () => {
    mount();
    type('  Plan the launch  ');
    ctrlEnter();
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Handed off to your AI team' }));
    expect(send).toHaveBeenCalledTimes(1);
    expect(send.mock.calls[0]).toEqual([
      pristine.backendUrl,
      's1',
      { text: 'Plan the launch', itemIds: [], recipientMode: 'ALL', chatScope: 'SESSION' },
    ]);
    expect(input().value).toBe('');
  });

  it.each([
    ['plain Enter', { key: 'Enter' }],
    ['Shift+Enter', { key: 'Enter', shiftKey: true }],
    ['an Enter that ends a composition', { key: 'Enter', ctrlKey: true, isComposing: true }],
    ['key code 229', { key: 'Enter', metaKey: true, keyCode: 229 }],
  ])('%s never sends on a desktop', async (_name, init) => {
    mount();
    type('hello');
    fireEvent.keyDown(input(), init);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(send).not.toHaveBeenCalled();
  });

  it('an empty input with tray items sends the drop-only text with server ids, and clears those items', async () => {
    useAppStore.setState({
      items: [item('a'), item('up', { status: 'uploading', serverId: undefined }), item('b', { sessionId: 's1' })],
    });
    mount();
    expect(screen.getByTestId('native-composer-attachment-hint').textContent).toBe('⌘+Enter to hand off 3 items');
    fireEvent.click(screen.getByTestId('native-composer-send'));
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({ text: 'Handle what I just dropped.', itemIds: ['srv-a', 'srv-b'] });
    await waitFor(() => expect(useAppStore.getState().items).toEqual([]));
  });

  it('a reply sends the quote, a blank line and the text, then clears the reply target', async () => {
    useAppStore.setState({ replyingTo: { id: 'm1', text: 'Earlier answer' } });
    mount();
    expect(screen.getByTestId('native-quote-tile')).toBeTruthy();
    expect(screen.queryByTestId('native-suggestion-bar')).toBeNull();
    type('Yes, do that');
    ctrlEnter();
    await waitFor(() => expect(useAppStore.getState().replyingTo).toBeNull());
    expect(send.mock.calls[0][2]).toMatchObject({ text: '> Earlier answer\n\nYes, do that' });
    expect(screen.getByTestId('native-suggestion-bar')).toBeTruthy();
  });

  it('a reply with an empty input and no items sends nothing', async () => {
    useAppStore.setState({ replyingTo: { id: 'm1', text: 'q' } });
    mount();
    ctrlEnter();
    fireEvent.click(screen.getByTestId('native-composer-send'));
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(send).not.toHaveBeenCalled();
    expect(screen.getByTestId('native-composer-send').getAttribute('aria-disabled')).toBe('true');
  });

  it('a press and its click during a slow send make one request; what arrives meanwhile is kept, the sent text not', async () => {
    let finish: (value: SendResult) => void = () => {};
    send.mockImplementation(() => new Promise<SendResult>((resolve) => (finish = resolve)));
    useAppStore.setState({ items: [item('a')] });
    mount();
    type('first');
    const button = screen.getByTestId('native-composer-send');
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(screen.getByTestId('native-composer').getAttribute('aria-busy')).toBe('true');
    expect(button.textContent).toBe('Sending');
    act(() => useAppStore.getState().addItem(item('late')));
    type('first and more');
    await act(async () => finish({ ok: true, taskId: 't1' } as SendResult));
    await waitFor(() => expect(button.textContent).toBe('Send'));
    expect(useAppStore.getState().items.map((i) => i.id)).toEqual(['late']);
    expect(input().value).toBe(' and more');
  });

  it('a failed send keeps text, workpack, tray and quote and says why', async () => {
    send.mockRejectedValue(Object.assign(new Error('boom'), { name: 'ApiRequestError' }));
    useAppStore.setState({ items: [item('a')], replyingTo: { id: 'm1', text: 'q' } });
    mount();
    type('keep me');
    fireEvent.click(screen.getByRole('button', { name: 'Choose workpack' }));
    fireEvent.click(screen.getByTestId('native-workpack-code'));
    ctrlEnter();
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'error', text: 'Send failed: ApiRequestError: boom' }));
    expect(input().value).toBe('keep me');
    expect(screen.getByTestId('native-workpack-chip').textContent).toContain('Code task');
    expect(useAppStore.getState().items).toHaveLength(1);
    expect(useAppStore.getState().replyingTo).toEqual({ id: 'm1', text: 'q' });
  });

  it('without a chat it opens the quick-drop chat with its project and sends into it', async () => {
    useAppStore.setState({ currentSessionId: null, currentProjectId: 'p-old' });
    const ensure = vi
      .spyOn(backendApi, 'ensureQuickdropSession')
      .mockResolvedValue({ sessionId: 'q1', projectId: 'pq' });
    mount();
    type('hello');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(ensure).toHaveBeenCalledTimes(1);
    expect(send.mock.calls[0][1]).toBe('q1');
    expect(useAppStore.getState()).toMatchObject({ currentSessionId: 'q1', currentProjectId: 'pq' });
  });

  it('a human-confirm workpack asks for confirmation and is cleared after the send', async () => {
    mount();
    fireEvent.click(screen.getByRole('button', { name: 'Choose workpack' }));
    fireEvent.click(screen.getByTestId('native-workpack-human_confirm'));
    expect(screen.queryByTestId('native-workpack-web')).toBeNull();
    type('ship it');
    ctrlEnter();
    await waitFor(() => expect(screen.queryByTestId('native-workpack-chip')).toBeNull());
    expect(send.mock.calls[0][2]).toMatchObject({ workPackageKind: 'human_confirm', requireConfirmation: true });
  });
});

describe('Composer keys', () => {
  /** Lets the members' answer and the cache's notifications land. */
  const settle = () =>
    act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });

  it('a key copies the text to the draft and nothing else; the composer renders only when the text turns blank or not', async () => {
    const commits: string[] = [];
    mount(
      <Profiler id="composer" onRender={(_id, phase) => commits.push(phase)}>
        <Composer />
      </Profiler>,
    );
    await settle();
    const writes: string[][] = [];
    const stop = useAppStore.subscribe((state, previous) =>
      writes.push(
        Object.keys(state).filter((name) => state[name as keyof AppState] !== previous[name as keyof AppState]),
      ),
    );
    const before = commits.length;
    type('h');
    expect(commits.length).toBe(before + 1);
    for (const value of ['he', 'hel', 'hello', 'hello there']) type(value);
    expect(commits.length).toBe(before + 1);
    expect(writes).toEqual([['draft'], ['draft'], ['draft'], ['draft'], ['draft']]);
    expect(useAppStore.getState().draft.text).toBe('hello there');
    type('');
    expect(commits.length).toBe(before + 2);
    expect(screen.getByTestId('native-composer-send').getAttribute('aria-disabled')).toBe('true');
    stop();
  });

  it("a resized window refits the input to its text when the input's width changes", async () => {
    const observed: Array<() => void> = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(private readonly callback: () => void) {}
        observe() {
          observed.push(this.callback);
        }
        disconnect() {}
      },
    );
    try {
      mount();
      await settle();
      const el = input();
      let width = 600;
      let lines = 2;
      Object.defineProperty(el, 'clientWidth', { configurable: true, get: () => width });
      Object.defineProperty(el, 'scrollHeight', { configurable: true, get: () => 16 + lines * 20 });
      type('a line long enough to wrap twice');
      expect(el.style.height).toBe('56px');
      // Narrower: the same text wraps onto a third line.
      width = 300;
      lines = 3;
      act(() => observed.forEach((callback) => callback()));
      expect(el.style.height).toBe('76px');
      // A height change of its own (same width) leaves it be.
      lines = 5;
      act(() => observed.forEach((callback) => callback()));
      expect(el.style.height).toBe('76px');
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('a value changed without an event is taken while the window has the focus; without it nothing looks until it returns', async () => {
    mount();
    await settle();
    let windowFocused = true;
    vi.spyOn(document, 'hasFocus').mockImplementation(() => windowFocused);
    vi.useFakeTimers();
    try {
      const el = input();
      // The poll that started at mount is the real clock's: start it anew on the fake one.
      act(() => el.blur());
      act(() => el.focus());
      // Dictation writes into the field without an input event.
      el.value = 'spoken';
      await act(() => vi.advanceTimersByTimeAsync(300));
      expect(useAppStore.getState().draft.text).toBe('spoken');

      // Another window has the focus; the input keeps its own.
      windowFocused = false;
      act(() => {
        window.dispatchEvent(new FocusEvent('blur'));
      });
      expect(document.activeElement).toBe(el);
      el.value = 'spoken while away';
      await act(() => vi.advanceTimersByTimeAsync(2_000));
      expect(useAppStore.getState().draft.text).toBe('spoken');
      expect(vi.getTimerCount()).toBe(0);

      // Back: the change is taken at once, and the poll runs again.
      windowFocused = true;
      act(() => {
        window.dispatchEvent(new FocusEvent('focus'));
      });
      expect(useAppStore.getState().draft.text).toBe('spoken while away');
      el.value = 'spoken again';
      await act(() => vi.advanceTimersByTimeAsync(300));
      expect(useAppStore.getState().draft.text).toBe('spoken again');
    } finally {
      vi.useRealTimers();
    }
  });

  it('text the draft gets from elsewhere shows in the input, and a sign-out empties it', async () => {
    mount();
    await settle();
    type('mine');
    act(() => useAppStore.getState().patchDraft({ text: 'from elsewhere' }));
    expect(input().value).toBe('from elsewhere');
    act(() => useAppStore.getState().forgetAccount());
    expect(input().value).toBe('');
    expect(screen.getByTestId('native-composer-send').getAttribute('aria-disabled')).toBe('true');
  });

  it('a press on Send right after keys sends once the keys typed before it are in: the whole line, once', async () => {
    mount();
    await settle();
    const keyStamped = (stamp?: number) => {
      const event = new KeyboardEvent('keydown', { key: 'x', bubbles: true, cancelable: true });
      if (stamp !== undefined) Object.defineProperty(event, 'timeStamp', { value: stamp });
      fireEvent(input(), event);
    };
    keyStamped();
    type('line one th');
    const button = screen.getByTestId('native-composer-send');
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    fireEvent(button, press);
    fireEvent.click(button);
    // The rest of the line was typed before the press and reaches the input after it.
    keyStamped(press.timeStamp - 1);
    type('line one the rest');
    expect(send).not.toHaveBeenCalled();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({ text: 'line one the rest' });
    await waitFor(() => expect(input().value).toBe(''));
    expect(send).toHaveBeenCalledTimes(1);
  });

  it('a press on Send with nothing typed lately sends at once, in the press', async () => {
    mount();
    await settle();
    type('typed a while ago');
    fireEvent.mouseDown(screen.getByTestId('native-composer-send'));
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({ text: 'typed a while ago' });
  });
});

describe('Composer: a press sends what it saw', () => {
  const settle = () =>
    act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
  const keyStamped = (stamp?: number) => {
    const event = new KeyboardEvent('keydown', { key: 'x', bubbles: true, cancelable: true });
    if (stamp !== undefined) Object.defineProperty(event, 'timeStamp', { value: stamp });
    fireEvent(input(), event);
  };

  // A press right after keys waits for them; meanwhile the view changes. The send goes where the press saw,
  // with the quote, member, workpack and tray the press saw.
  it.each<[string, (unmount: () => void) => void]>([
    ['another chat is opened', () => useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' })],
    ['Escape clears the quote', () => useAppStore.getState().setReplyingTo(null)],
    ['the tray is emptied', () => useAppStore.getState().clearItems()],
    ['another page takes the composer away', (unmount) => unmount()],
  ])('%s during the wait: one request, as the press saw it', async (_name, change) => {
    useAppStore.setState({
      replyingTo: { id: 'm1', text: 'Earlier answer' },
      items: [item('a', { sessionId: 's1' })],
      draft: { text: '', routedAgent: agents[0], workpack: 'code' },
    });
    const { unmount } = mount();
    await settle();
    keyStamped();
    type('the whole line');
    const button = screen.getByTestId('native-composer-send');
    fireEvent.mouseDown(button);
    expect(send).not.toHaveBeenCalled();
    act(() => change(unmount));
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    await settle();
    expect(send).toHaveBeenCalledTimes(1);
    expect(send.mock.calls[0][1]).toBe('s1');
    expect(send.mock.calls[0][2]).toMatchObject({
      text: '> Earlier answer\n\nthe whole line',
      itemIds: ['srv-a'],
      sessionAgentId: 'sa-ada',
      workPackageKind: 'code',
    });
  });

  it('a press whose account signed out during the wait sends nothing', async () => {
    const { endAccountScope } = await import('../api');
    mount();
    await settle();
    keyStamped();
    type('for the account that leaves');
    fireEvent.mouseDown(screen.getByTestId('native-composer-send'));
    act(() => {
      endAccountScope();
      useAppStore.getState().forgetAccount();
    });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 400));
    });
    expect(send).not.toHaveBeenCalled();
  });
});

describe('Composer: an answer empties only what its send carried', () => {
  function holdSend() {
    let finish: (value: SendResult) => void = () => {};
    send.mockImplementation(() => new Promise<SendResult>((resolve) => (finish = resolve)));
    return () => act(async () => finish({ ok: true, taskId: 't1' } as SendResult));
  }

  it.each<[string, () => void, Partial<AppState>]>([
    [
      'a quote and a workpack chosen in another chat',
      () => {
        useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' });
        useAppStore.getState().setReplyingTo({ id: 'm2', text: 'Quoted in s2' });
        useAppStore.getState().patchDraft({ workpack: 'doc', routedAgent: agents[1] });
      },
      { replyingTo: { id: 'm2', text: 'Quoted in s2' } },
    ],
    [
      'a new quote in the same chat',
      () => useAppStore.getState().setReplyingTo({ id: 'm3', text: 'Another answer' }),
      { replyingTo: { id: 'm3', text: 'Another answer' } },
    ],
    ['nothing new: the sent quote and workpack go', () => undefined, { replyingTo: null }],
  ])('%s stays when the answer comes', async (_name, meanwhile, expected) => {
    const finish = holdSend();
    useAppStore.setState({ replyingTo: { id: 'm1', text: 'Earlier answer' } });
    useAppStore.getState().patchDraft({ workpack: 'code', routedAgent: agents[0] });
    mount();
    type('reply');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    act(meanwhile);
    const before = useAppStore.getState().draft;
    const moved = useAppStore.getState().currentSessionId !== 's1';
    await finish();
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Handed off to your AI team' }));
    expect(useAppStore.getState()).toMatchObject(expected);
    expect(useAppStore.getState().draft).toMatchObject(
      moved ? { workpack: before.workpack, routedAgent: before.routedAgent } : { workpack: null, routedAgent: null },
    );
  });

  it.each([
    ['a field the user went on to type in keeps the focus', true],
    ['the focus left in the input row comes back to the input', false],
  ])('%s when the answer comes', async (_name, elsewhere) => {
    const finish = holdSend();
    mount();
    const search = document.body.appendChild(document.createElement('input'));
    type('on its way');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    if (elsewhere) search.focus();
    else screen.getByTestId('native-composer-send').focus();
    await finish();
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Handed off to your AI team' }));
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    expect(document.activeElement).toBe(elsewhere ? search : input());
    search.remove();
  });

  it('a send answered after a sign-out leaves the next account alone: no toast, nothing cleared', async () => {
    const { endAccountScope } = await import('../api');
    const finish = holdSend();
    useAppStore.setState({ replyingTo: { id: 'm1', text: 'Earlier answer' }, items: [item('a')] });
    mount();
    type('for the account that leaves');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    act(() => {
      endAccountScope();
      useAppStore.getState().forgetAccount();
      // The next account begins: a chat, a quote, a tray item and a line of its own.
      useAppStore.getState().setCurrent({ sessionId: 's7', projectId: 'p7' });
      useAppStore.getState().setReplyingTo({ id: 'n1', text: 'The next account quotes' });
      useAppStore.getState().addItem(item('next'));
      useAppStore.getState().patchDraft({ text: 'next account typing', workpack: 'doc' });
    });
    await finish();
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(toasts).toEqual([]);
    expect(useAppStore.getState()).toMatchObject({
      currentSessionId: 's7',
      replyingTo: { id: 'n1', text: 'The next account quotes' },
      items: [item('next')],
      draft: { text: 'next account typing', workpack: 'doc' },
    });
  });

  it('a write-back empties only the fields still holding what it wrote', async () => {
    let finish: () => void = () => {};
    vi.spyOn(backendApi, 'postSessionToolResult').mockImplementation(
      () => new Promise((resolve) => (finish = () => resolve({}))),
    );
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.change(screen.getByTestId('browser-result-summary'), { target: { value: 'first finding' } });
    fireEvent.change(screen.getByTestId('browser-result-sources'), { target: { value: 'https://a.test' } });
    fireEvent.click(screen.getByTestId('browser-result-writeback'));
    await waitFor(() => expect(backendApi.postSessionToolResult).toHaveBeenCalledTimes(1));
    fireEvent.change(screen.getByTestId('browser-result-summary'), { target: { value: 'second finding' } });
    await act(async () => finish());
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Browser result written back' }));
    expect(useAppStore.getState().browserQa).toMatchObject({ summary: 'second finding', sources: '' });
  });

  it("a launch answered after another chat was opened leaves that chat's workpack alone", async () => {
    const finish = holdSend();
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.click(screen.getByTestId('browser-launch-ai-collect'));
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    act(() => useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' }));
    await finish();
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'AI browser collection queued' }));
    expect(useAppStore.getState().draft.workpack).toBeNull();
  });
});

describe('Composer mentions', () => {
  it('"@" opens the picker; choosing routes the message to that AI', async () => {
    mount();
    type('hi @a');
    const rows = await screen.findAllByTestId('native-mention-picker-item');
    expect(rows.map((row) => row.textContent)).toEqual(['AAdaDrafting']);
    fireEvent.mouseDown(rows[0]);
    expect(input().value).toBe('hi @Ada ');
    expect(screen.queryByTestId('native-mention-picker')).toBeNull();
    expect(screen.getByTestId('native-route-agent-chip').getAttribute('aria-label')).toBe('Clear Ada');
    type('hi  please');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toEqual({
      text: 'hi  please',
      itemIds: [],
      sessionAgentId: 'sa-ada',
      targetAgentName: 'Ada',
      recipientMode: 'MENTIONED',
      chatScope: 'DIRECT',
    });
  });

  it('the route chip and "Clear route" clear the routing', async () => {
    mount();
    type('@b');
    fireEvent.mouseDown(await screen.findByTestId('native-mention-picker-item'));
    fireEvent.click(screen.getByText('Clear route'));
    expect(screen.queryByTestId('native-route-agent-chip')).toBeNull();
  });
});

describe('Composer on a change of chat', () => {
  it('drops the mention, the workpack and the quote chosen in the chat before', async () => {
    useAppStore.setState({ replyingTo: { id: 'm1', text: 'Earlier answer' } });
    mount();
    type('@a');
    fireEvent.mouseDown(await screen.findByTestId('native-mention-picker-item'));
    fireEvent.click(screen.getByRole('button', { name: 'Choose workpack' }));
    fireEvent.click(screen.getByTestId('native-workpack-code'));
    expect(screen.getByTestId('native-route-agent-chip')).toBeTruthy();
    act(() => useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' }));
    expect(screen.queryByTestId('native-route-agent-chip')).toBeNull();
    expect(screen.queryByTestId('native-workpack-chip')).toBeNull();
    expect(screen.queryByTestId('native-quote-tile')).toBeNull();
    type('for the new chat');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][1]).toBe('s2');
    expect(send.mock.calls[0][2]).toEqual({
      text: 'for the new chat',
      itemIds: [],
      recipientMode: 'ALL',
      chatScope: 'SESSION',
    });
  });

  it('keeps them when the same chat is made current again', async () => {
    mount();
    type('@a');
    fireEvent.mouseDown(await screen.findByTestId('native-mention-picker-item'));
    act(() => useAppStore.getState().setCurrent({ sessionId: 's1', projectId: 'p1' }));
    expect(screen.getByTestId('native-route-agent-chip')).toBeTruthy();
  });
});

describe('Composer focus requests', () => {
  // A control outside the composer holding the focus: the composer then takes it only when asked.
  function focusElsewhere(): HTMLButtonElement {
    const other = document.createElement('button');
    document.body.append(other);
    other.focus();
    return other;
  }

  afterEach(() => {
    document.querySelectorAll('body > button').forEach((el) => el.remove());
    vi.unstubAllGlobals();
  });

  it('a request raised before the composer mounted focuses its input once it is there', async () => {
    focusElsewhere();
    requestFocus(focusComposerEvent);
    mount();
    await waitFor(() => expect(document.activeElement).toBe(input()));
    expect(isFocusRequested(focusComposerEvent)).toBe(false);
  });

  it('a request while mounted focuses the input; a cancelled one does nothing later', async () => {
    const { unmount } = mount();
    const other = focusElsewhere();
    act(() => requestFocus(focusComposerEvent));
    await waitFor(() => expect(document.activeElement).toBe(input()));
    unmount();
    other.focus();
    requestFocus(focusComposerEvent);
    cancelFocusRequests();
    mount();
    await act(async () => {
      await new Promise((resolve) => requestAnimationFrame(resolve));
    });
    expect(document.activeElement).toBe(other);
  });

  it('takes the focus at mount on a desktop when nothing has it, and leaves a focused control alone', () => {
    (document.activeElement as HTMLElement | null)?.blur();
    const first = mount();
    expect(document.activeElement).toBe(input());
    first.unmount();
    const other = focusElsewhere();
    mount();
    expect(document.activeElement).toBe(other);
  });

  it('on a touch screen it waits to be asked', () => {
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: query.includes('coarse'),
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
    }));
    (document.activeElement as HTMLElement | null)?.blur();
    mount();
    expect(document.activeElement).not.toBe(input());
  });
});

describe('Composer draft across a remount', () => {
  // A renewed sign-in remounts the routed tree: the composer goes and a new one comes, the store stays.
  async function chooseAdaAndCode() {
    type('@a');
    fireEvent.mouseDown(await screen.findByTestId('native-mention-picker-item'));
    fireEvent.click(screen.getByRole('button', { name: 'Choose workpack' }));
    fireEvent.click(screen.getByTestId('native-workpack-code'));
  }

  it('keeps the text, the mention, the workpack, the quote and the tray', async () => {
    useAppStore.setState({ items: [item('a', { sessionId: 's1' })], replyingTo: { id: 'm1', text: 'q' } });
    const first = mount();
    await chooseAdaAndCode();
    fireEvent.change(input(), { target: { value: '@Ada check the draft\nsecond line' } });
    first.unmount();
    mount();
    expect(input().value).toBe('@Ada check the draft\nsecond line');
    expect(screen.getByTestId('native-route-agent-chip').textContent).toContain('@Ada');
    expect(screen.getByTestId('native-workpack-chip').textContent).toContain('Code task');
    expect(screen.getByTestId('native-quote-tile')).toBeTruthy();
    expect(screen.getByTestId('native-composer-attachment-hint').textContent).toBe('⌘+Enter to hand off 1 item');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({
      text: '> q\n\n@Ada check the draft\nsecond line',
      itemIds: ['srv-a'],
      sessionAgentId: 'sa-ada',
      workPackageKind: 'code',
    });
  });

  it('keeps what a failed send left, and a successful send empties it for the next mount', async () => {
    send.mockRejectedValueOnce(new Error('offline'));
    const first = mount();
    type('try again later');
    ctrlEnter();
    await waitFor(() => expect(toasts.some((entry) => entry.tone === 'error')).toBe(true));
    first.unmount();
    const second = mount();
    expect(input().value).toBe('try again later');
    ctrlEnter();
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Handed off to your AI team' }));
    second.unmount();
    mount();
    expect(input().value).toBe('');
    expect(useAppStore.getState().draft).toEqual({ text: '', routedAgent: null, workpack: null });
  });

  it('keeps one text across a change of chat and a remount; mention and workpack stay with the chat left', async () => {
    const first = mount();
    await chooseAdaAndCode();
    fireEvent.change(input(), { target: { value: '@Ada for s1' } });
    act(() => useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' }));
    expect(input().value).toBe('@Ada for s1');
    expect(screen.queryByTestId('native-route-agent-chip')).toBeNull();
    expect(screen.queryByTestId('native-workpack-chip')).toBeNull();
    type('@Ada for s1, then s2');
    first.unmount();
    mount();
    expect(input().value).toBe('@Ada for s1, then s2');
    act(() => useAppStore.getState().setCurrent({ sessionId: 's1', projectId: 'p1' }));
    expect(input().value).toBe('@Ada for s1, then s2');
    expect(screen.queryByTestId('native-route-agent-chip')).toBeNull();
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][1]).toBe('s1');
    expect(send.mock.calls[0][2]).toMatchObject({ text: '@Ada for s1, then s2', recipientMode: 'ALL' });
  });

  it('a send empties only what it sent, even when another chat was opened meanwhile', async () => {
    let finish: (value: SendResult) => void = () => {};
    send.mockImplementation(() => new Promise<SendResult>((resolve) => (finish = resolve)));
    mount();
    type('to s1');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    type('to s1, and more');
    act(() => useAppStore.getState().setCurrent({ sessionId: 's2', projectId: 'p2' }));
    expect(input().value).toBe('to s1, and more');
    await act(async () => finish({ ok: true, taskId: 't1' } as SendResult));
    await waitFor(() => expect(screen.getByTestId('native-composer-send').textContent).toBe('Send'));
    expect(send.mock.calls[0][1]).toBe('s1');
    expect(input().value).toBe(', and more');
    expect(useAppStore.getState().draft.text).toBe(', and more');
  });

  it('the text and workpack chosen before any chat was open stay when the first chat opens', () => {
    useAppStore.setState({ currentSessionId: null });
    mount();
    type('typed at once');
    fireEvent.click(screen.getByRole('button', { name: 'Choose workpack' }));
    fireEvent.click(screen.getByTestId('native-workpack-code'));
    act(() => useAppStore.getState().setCurrent({ sessionId: 's9', projectId: 'p9' }));
    expect(input().value).toBe('typed at once');
    expect(screen.getByTestId('native-workpack-chip').textContent).toContain('Code task');
  });

  it('a remount while a send is on its way shows it running, sends nothing twice, and its end empties what it sent', async () => {
    let finish: (value: SendResult) => void = () => {};
    send.mockImplementation(() => new Promise<SendResult>((resolve) => (finish = resolve)));
    const first = mount();
    type('only once');
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    // As a renewed sign-in does it: the cache is cleared and the routed tree remounted.
    first.client.clear();
    first.unmount();
    mount();
    const button = screen.getByTestId('native-composer-send') as HTMLButtonElement;
    expect(input().value).toBe('only once');
    expect(button.textContent).toBe('Sending');
    expect(button.disabled).toBe(true);
    expect(screen.getByTestId('native-composer').getAttribute('aria-busy')).toBe('true');
    ctrlEnter();
    fireEvent.click(button);
    type('only once, and this');
    ctrlEnter();
    await act(async () => finish({ ok: true, taskId: 't1' } as SendResult));
    await waitFor(() => expect(button.textContent).toBe('Send'));
    // A second send started above would have gone out by now, and would still hold the composer busy.
    expect(send).toHaveBeenCalledTimes(1);
    expect(input().value).toBe(', and this');
    expect(toasts).toContainEqual({ tone: 'success', text: 'Handed off to your AI team' });
    ctrlEnter();
    await waitFor(() => expect(send).toHaveBeenCalledTimes(2));
    expect(send.mock.calls[1][2]).toMatchObject({ text: ', and this' });
  });

  it('the browser-QA fields outlive the remount too', () => {
    const first = mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.change(screen.getByTestId('browser-launch-url'), { target: { value: 'https://shop.test/cart' } });
    fireEvent.change(screen.getByTestId('browser-result-summary'), { target: { value: 'Checkout works' } });
    first.unmount();
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    expect((screen.getByTestId('browser-launch-url') as HTMLInputElement).value).toBe('https://shop.test/cart');
    expect((screen.getByTestId('browser-result-summary') as HTMLTextAreaElement).value).toBe('Checkout works');
  });
});

describe('Composer and keys typed before it mounted', () => {
  let stop: () => void = () => undefined;
  beforeEach(() => {
    window.location.hash = '#/chats';
    (document.activeElement as HTMLElement | null)?.blur();
    stop = installTypedAhead();
  });
  afterEach(() => stop());

  const press = (key: string) => fireEvent.keyDown(document.body, { key });

  it('puts what was typed at nothing after the draft, and takes the focus for the keys after it', () => {
    useAppStore.getState().patchDraft({ text: 'Draft: ' });
    for (const key of ['H', 'i', 'x', 'Backspace', ' ', 'y', 'o', 'u', 'Shift', 'Enter']) press(key);
    mount();
    expect(input().value).toBe('Draft: Hi you');
    expect(document.activeElement).toBe(input());
    // While a composer is mounted nothing is kept for the next one.
    input().blur();
    press('z');
    expect(takeTypedAhead()).toBe('');
  });
});

describe('Composer prefill', () => {
  it('takes a stored prefill once at mount', async () => {
    window.localStorage.setItem(composePrefillKey, 'from the drawer');
    mount();
    await waitFor(() => expect(input().value).toBe('from the drawer'));
    expect(window.localStorage.getItem(composePrefillKey)).toBeNull();
  });

  it('a prefill announced while mounted replaces the text and leaves nothing stored', async () => {
    mount();
    type('old');
    act(() => prefillComposer('Continue from this task result:\nx'));
    expect(input().value).toBe('Continue from this task result:\nx');
    expect(window.localStorage.getItem(composePrefillKey)).toBeNull();
  });

  it('a suggestion chip fills its prompt in the locale', () => {
    useAppStore.setState({ locale: 'zh' });
    mount();
    fireEvent.click(screen.getByRole('button', { name: '使用建议:写 PRD' }));
    expect(input().value).toBe('帮我起草一份 PRD。');
  });
});

describe('Composer attachments of another chat', () => {
  it('clears the whole tray once with a notice', async () => {
    useAppStore.setState({ items: [item('mine', { sessionId: 's1' }), item('old', { sessionId: 's0' }), item('x')] });
    mount();
    await waitFor(() => expect(useAppStore.getState().items).toEqual([]));
    expect(toasts.filter((entry) => entry.text === 'Cleared attachments from the previous chat')).toHaveLength(1);
  });
});

describe('VoiceButton in the composer', () => {
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>).webkitSpeechRecognition;
  });

  it('warns where the web view has no speech recognition', () => {
    mount();
    fireEvent.click(screen.getByTestId('native-voice-button'));
    expect(toasts).toEqual([
      {
        tone: 'warn',
        text: 'This system WebView does not support voice transcription. Use dictation or type text.',
      },
    ]);
  });

  it('appends final phrases only, shows errors except "aborted", and stops on a second press', () => {
    const made: Record<string, unknown>[] = [];
    class FakeRecognizer {
      continuous = false;
      interimResults = false;
      lang = '';
      onresult: ((event: unknown) => void) | null = null;
      onerror: ((event: unknown) => void) | null = null;
      onend: (() => void) | null = null;
      stopped = 0;
      constructor() {
        made.push(this as unknown as Record<string, unknown>);
      }
      start() {}
      stop() {
        this.stopped += 1;
      }
    }
    (window as unknown as Record<string, unknown>).webkitSpeechRecognition = FakeRecognizer;
    mount();
    type('draft   ');
    const button = screen.getByTestId('native-voice-button');
    fireEvent.click(button);
    const rec = made[0] as unknown as FakeRecognizer;
    expect([rec.continuous, rec.interimResults, rec.lang]).toEqual([true, true, 'en-US']);
    expect(button.getAttribute('aria-pressed')).toBe('true');
    expect(button.getAttribute('aria-label')).toBe('Stop voice input');
    const results = (entries: [string, boolean][]) =>
      Object.assign(
        entries.map(([transcript, isFinal]) => Object.assign([{ transcript }], { isFinal })),
        {},
      );
    act(() => rec.onresult?.({ resultIndex: 0, results: results([['inter', false]]) }));
    expect(input().value).toBe('draft   ');
    act(() =>
      rec.onresult?.({
        resultIndex: 0,
        results: results([
          [' more words ', true],
          ['x', false],
        ]),
      }),
    );
    expect(input().value).toBe('draft more words');
    act(() => rec.onerror?.({ error: 'aborted' }));
    expect(toasts).toEqual([]);
    expect(button.getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(button);
    const second = made[1] as unknown as FakeRecognizer;
    fireEvent.click(button);
    expect(second.stopped).toBe(1);
    expect(toasts).toEqual([]);
    expect(button.getAttribute('aria-label')).toBe('Voice input');
    fireEvent.click(button);
    act(() => (made[2] as unknown as FakeRecognizer).onerror?.({ error: 'no-speech' }));
    expect(toasts).toEqual([{ tone: 'error', text: 'No speech was detected. Try again.' }]);
    expect(button.getAttribute('aria-pressed')).toBe('false');
  });
});

describe('Browser QA panel', () => {
  it('a visible launch opens the page, queues the check, tags the workpack and keeps a replay hint', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.change(screen.getByTestId('browser-launch-url'), { target: { value: ' https://site.test/a ' } });
    fireEvent.click(screen.getByTestId('browser-launch-open-and-assign'));
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Visible browser task queued' }));
    expect(open).toHaveBeenCalledWith('https://site.test/a', '_blank', 'noopener,noreferrer');
    const text =
      '/browser_qa Verify page access, key actions, and outcome\nPage: https://site.test/a\nMode: visible browser';
    expect(send.mock.calls[0][2]).toEqual({
      text,
      workPackageKind: 'browser_qa',
      requireConfirmation: true,
      recipientMode: 'ALL',
      chatScope: 'SESSION',
    });
    expect(screen.getByTestId('native-workpack-chip').textContent).toContain('Browser QA');
    expect(JSON.parse(window.localStorage.getItem('varnu_replay_task_hint:t1') ?? 'null')).toEqual({
      title: text,
      status: 'QUEUED',
      workPackageKind: 'browser_qa',
    });
  });

  it('a failed launch says why and leaves the workpack alone', async () => {
    send.mockRejectedValue(new Error('down'));
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.click(screen.getByTestId('browser-launch-ai-collect'));
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'error', text: 'Send failed: Error: down' }));
    expect(screen.queryByTestId('native-workpack-chip')).toBeNull();
    expect(window.localStorage.length).toBe(0);
  });

  it('write-back needs a finding, posts the receipt, and clears only the result fields', async () => {
    const post = vi.spyOn(backendApi, 'postSessionToolResult').mockResolvedValue({});
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.click(screen.getByTestId('browser-result-writeback'));
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'warn', text: 'Add a finding or failure reason first' }));
    expect(post).not.toHaveBeenCalled();
    fireEvent.change(screen.getByTestId('browser-launch-url'), { target: { value: 'https://p.test' } });
    fireEvent.change(screen.getByTestId('browser-result-failure'), { target: { value: 'login broken' } });
    expect(screen.getByTestId('browser-result-status-hint').textContent).toBe(
      'This will be written as a failed run and kept in task replay.',
    );
    fireEvent.click(screen.getByTestId('browser-result-writeback-failed'));
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'success', text: 'Browser result written back' }));
    expect(post.mock.calls[0][1]).toBe('s1');
    expect(post.mock.calls[0][2]).toMatchObject({
      title: 'Browser QA failure receipt',
      status: 'FAILED',
      text: 'login broken',
      failureReason: 'login broken',
      targetUrl: 'https://p.test',
    });
    expect((screen.getByTestId('browser-result-failure') as HTMLInputElement).value).toBe('');
    expect((screen.getByTestId('browser-launch-url') as HTMLInputElement).value).toBe('https://p.test');
  });

  it('a failed write-back keeps every field', async () => {
    vi.spyOn(backendApi, 'postSessionToolResult').mockRejectedValue(new Error('no'));
    mount();
    fireEvent.click(screen.getByTestId('native-browser-button'));
    fireEvent.change(screen.getByTestId('browser-result-summary'), { target: { value: 'fine' } });
    fireEvent.click(screen.getByTestId('browser-result-writeback'));
    await waitFor(() => expect(toasts).toContainEqual({ tone: 'error', text: 'Could not write browser result back' }));
    expect((screen.getByTestId('browser-result-summary') as HTMLTextAreaElement).value).toBe('fine');
    expect((screen.getByTestId('browser-result-writeback') as HTMLButtonElement).disabled).toBe(false);
  });
});

describe('Composer on a phone', () => {
  afterEach(() => vi.unstubAllGlobals());
  beforeEach(() => {
    vi.stubGlobal(
      'matchMedia',
      (query: string) =>
        ({
          matches: true,
          media: query,
          addEventListener: () => {},
          removeEventListener: () => {},
        }) as unknown as MediaQueryList,
    );
  });

  it('Enter sends, Shift+Enter does not, and the placeholder and hint speak of tapping', async () => {
    useAppStore.setState({ items: [item('a')] });
    mount();
    expect(input().placeholder).toBe('Say something, or hand attachments to AI…');
    expect(screen.getByTestId('native-composer-attachment-hint').textContent).toBe('Tap Send to hand off 1 item');
    type('hello');
    fireEvent.keyDown(input(), { key: 'Enter', shiftKey: true });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(send).not.toHaveBeenCalled();
    fireEvent.keyDown(input(), { key: 'Enter' });
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({ text: 'hello', itemIds: ['srv-a'] });
  });

  it('Shift+Enter at the end of the text inserts a newline and sends nothing', async () => {
    mount();
    type('first line');
    fireEvent.keyDown(input(), { key: 'Enter', shiftKey: true });
    // The engine's change that follows the key, seen through both of React's handlers.
    type('first line\n');
    fireEvent.input(input(), { target: { value: 'first line\n' } });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(send).not.toHaveBeenCalled();
    expect(input().value).toBe('first line\n');
    // A newline that arrives later without the key is the keyboard app's send again.
    type('first line\nsecond\n');
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({ text: 'first line\nsecond' });
  });

  it('a trailing newline that arrives without a key press is removed and sends', async () => {
    mount();
    type('from the keyboard app\n\n');
    expect(input().value).toBe('from the keyboard app');
    await waitFor(() => expect(send).toHaveBeenCalledTimes(1));
    expect(send.mock.calls[0][2]).toMatchObject({ text: 'from the keyboard app' });
  });

  it('a trailing newline with nothing to send sends nothing', async () => {
    mount();
    type('\n');
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(send).not.toHaveBeenCalled();
    expect(input().value).toBe('');
  });
});
