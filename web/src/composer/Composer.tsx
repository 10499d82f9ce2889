// The message input of the chats page: one user turn (text, tray items, quote, routed AI and
// workpack) becomes one message for the AI team.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useQuery, useQueryClient, type QueryKey } from '@tanstack/react-query';
import {
  agentQueries,
  backendApi,
  describeError,
  invalidateRoots,
  queryRoots,
  sessionQueries,
  type SessionAgent,
} from '../api';
import {
  announce,
  draftOf,
  holdTypedAhead,
  takeTypedAhead,
  toast,
  useAppStore,
  useTexts,
  type ComposerDraft,
  type DropItem,
} from '../store';
import { attachmentHint, composerTexts as T } from '../store/texts';
import { ReplyQuoteTile } from '../shared/ReplyQuoteTile';
import { subscribeToPrefill, takeStoredPrefill } from '../shared/composePrefill';
import { focusComposerEvent, useFocusRequest } from '../shared/windowEvents';
import { BrowserQaPanel } from './BrowserQaPanel';
import { SuggestionBar } from './SuggestionBar';
import { VoiceButton } from './VoiceButton';
import { WorkpackChip, WorkpackPicker } from './WorkpackPicker';
import { useBrowserQa } from './useBrowserQa';
import {
  appendTranscript,
  detectMention,
  detectMobile,
  detectTouchFirst,
  insertMention,
  maxInputHeightPx,
  mentionCandidates,
  messageText,
  minInputHeightPx,
  mobileQuery,
  textAfterSend,
  visibleItems,
} from './composerLogic';

const agentBoardStaleMs = 10_000;
const valuePollMs = 250;
const noAgents: SessionAgent[] = [];

function useIsMobile(): boolean {
  const [mobile, setMobile] = useState(detectMobile);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return undefined;
    let media: MediaQueryList;
    try {
      media = window.matchMedia(mobileQuery);
    } catch {
      return undefined;
    }
    const onChange = () => setMobile(detectMobile());
    media.addEventListener?.('change', onChange);
    return () => media.removeEventListener?.('change', onChange);
  }, []);
  return mobile;
}

/** Focuses the input with the caret at the end of the whole text. */
function focusAtEnd(el: HTMLTextAreaElement): void {
  el.focus();
  const end = el.value.length;
  try {
    el.setSelectionRange(end, end);
  } catch {
    // Some inputs refuse a selection; focus is what matters.
  }
}

export function Composer() {
  const t = useTexts();
  const queryClient = useQueryClient();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const items = useAppStore((s) => s.items);
  const setCurrent = useAppStore((s) => s.setCurrent);
  const clearItems = useAppStore((s) => s.clearItems);
  const setReplyingTo = useAppStore((s) => s.setReplyingTo);
  const isMobile = useIsMobile();

  // The unsent turn of the open chat is kept in the store: a renewed sign-in remounts this component.
  const { text, routedAgent, workpack } = useAppStore((s) => draftOf(s.drafts, s.currentSessionId));
  const patchDraft = useAppStore((s) => s.patchDraft);
  // Written to the draft of the chat open now, whatever this render saw.
  const patchOpenDraft = useCallback(
    (patch: Partial<ComposerDraft>) => patchDraft(useAppStore.getState().currentSessionId, patch),
    [patchDraft],
  );
  const setText = useCallback((next: string) => patchOpenDraft({ text: next }), [patchOpenDraft]);
  const setRoutedAgent = useCallback(
    (agent: SessionAgent | null) => patchOpenDraft({ routedAgent: agent }),
    [patchOpenDraft],
  );
  const setWorkpack = useCallback((kind: string | null) => patchOpenDraft({ workpack: kind }), [patchOpenDraft]);
  const [sending, setSending] = useState(false);
  const [mentionQuery, setMentionQuery] = useState<string | null>(null);
  const [workpackMenuOpen, setWorkpackMenuOpen] = useState(false);
  const [browserPanelOpen, setBrowserPanelOpen] = useState(false);
  const [newlineSendRequested, setNewlineSendRequested] = useState(false);

  const inputRef = useRef<HTMLTextAreaElement | null>(null);
  const footerRef = useRef<HTMLElement | null>(null);
  const textRef = useRef(text);
  textRef.current = text;
  // Set before the first await of a send, so a second start in the same tick is dropped.
  const sendGuard = useRef(false);

  const agents = useQuery({
    ...agentQueries.board(backendUrl, sessionId),
    enabled: sessionId !== null,
    staleTime: agentBoardStaleMs,
  });
  const agentList = sessionId !== null && agents.data ? agents.data : noAgents;
  const candidates = useMemo(() => mentionCandidates(agentList, mentionQuery), [agentList, mentionQuery]);
  const shownItems = useMemo(() => visibleItems(items, sessionId), [items, sessionId]);
  const canSend = (text.trim() !== '' || shownItems.length > 0) && !sending;

  const focusInput = useCallback(() => {
    window.requestAnimationFrame(() => {
      if (inputRef.current) focusAtEnd(inputRef.current);
    });
  }, []);

  const replaceText = useCallback(
    (next: string) => {
      const el = inputRef.current;
      if (el) el.value = next;
      setText(next);
      setMentionQuery(detectMention(next, next.length));
      focusInput();
    },
    [focusInput, setText],
  );

  // ---- Text changes ----
  // Set by a Shift+Enter on a phone for the rest of its task, in which the input events of its change come.
  const keyedNewline = useRef(false);
  const takeValue = useCallback(
    (raw: string) => {
      let value = raw;
      const el = inputRef.current;
      if (isMobile && !keyedNewline.current && /\n+$/u.test(value)) {
        value = value.replace(/\n+$/u, '');
        if (el) el.value = value;
        setNewlineSendRequested(true);
      }
      setText(value);
      const caret = el && el.value === value ? el.selectionStart : null;
      setMentionQuery(detectMention(value, caret));
    },
    [isMobile, setText],
  );

  // Some input paths (dictation, assistive tools) change the value without an event. They write into the
  // focused field, so the poll runs only while the input has the focus and the window is shown: an idle
  // window wakes for nothing.
  const [polling, setPolling] = useState(false);
  useEffect(() => {
    const el = inputRef.current;
    if (!el) return undefined;
    const update = () => setPolling(document.activeElement === el && document.visibilityState !== 'hidden');
    update();
    el.addEventListener('focus', update);
    el.addEventListener('blur', update);
    document.addEventListener('visibilitychange', update);
    return () => {
      el.removeEventListener('focus', update);
      el.removeEventListener('blur', update);
      document.removeEventListener('visibilitychange', update);
    };
  }, []);
  useEffect(() => {
    if (!polling) return undefined;
    const timer = window.setInterval(() => {
      const el = inputRef.current;
      if (el && el.value !== textRef.current) takeValue(el.value);
    }, valuePollMs);
    return () => window.clearInterval(timer);
  }, [polling, text, takeValue]);

  // Growing input: one row at rest, up to 160 px.
  useEffect(() => {
    const el = inputRef.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.max(minInputHeightPx, Math.min(el.scrollHeight, maxInputHeightPx))}px`;
  }, [text]);

  // ---- Prefill and focus requests ----
  // Taken before the first paint: from a passive effect the text reached the state one render later, and a render
  // or a keystroke in between (a busy machine's first second) wrote over it with the empty input.
  useLayoutEffect(() => {
    const stored = takeStoredPrefill();
    if (stored) replaceText(stored);
    return subscribeToPrefill(replaceText);
  }, [replaceText]);
  useFocusRequest(focusComposerEvent, focusInput);

  // ---- Keys typed before it was there ----
  // A window invites typing before this input exists (a first start's sign-in, a renewed sign-in's check view):
  // what was typed at nothing meanwhile comes first, and on a desktop the input takes the focus before the first
  // paint, so the keys after it land here too. A focus somewhere else (a field, a drawer) is left alone.
  useLayoutEffect(() => {
    const release = holdTypedAhead();
    const typed = takeTypedAhead();
    const el = inputRef.current;
    if (typed && el) {
      const next = el.value + typed;
      el.value = next;
      setText(next);
      setMentionQuery(detectMention(next, next.length));
    }
    const active = document.activeElement;
    const free = active === null || active === document.body || active === document.documentElement;
    if (el && free && !detectTouchFirst()) focusAtEnd(el);
    return release;
  }, [setText]);

  // ---- A change of chat ----
  // Each chat has its own draft (text, mention, workpack; the store keeps the quote's chat itself); the picker
  // was open on the text of the chat before.
  const lastSession = useRef(sessionId);
  useEffect(() => {
    if (lastSession.current === sessionId) return;
    lastSession.current = sessionId;
    setMentionQuery(null);
  }, [sessionId]);

  // ---- Another chat's attachments ----
  useEffect(() => {
    if (!sessionId) return;
    if (items.some((item) => item.sessionId && item.sessionId !== sessionId)) {
      clearItems();
      toast.info(t(T.clearedOtherChat));
    }
  }, [sessionId, items, clearItems, t]);

  // ---- Sending ----
  const obtainSession = useCallback(async (): Promise<string> => {
    const current = useAppStore.getState().currentSessionId;
    if (current) return current;
    const found = await backendApi.ensureQuickdropSession(backendUrl);
    // With its project too: otherwise drops and project memory still look at the previous project.
    setCurrent(
      found.projectId ? { sessionId: found.sessionId, projectId: found.projectId } : { sessionId: found.sessionId },
    );
    return found.sessionId;
  }, [backendUrl, setCurrent]);

  const refreshChat = useCallback(
    (id: string, extra: readonly QueryKey[] = []) =>
      invalidateRoots(
        queryClient,
        sessionQueries.detail(backendUrl, id).queryKey,
        sessionQueries.tasks(backendUrl, id).queryKey,
        ...extra,
      ),
    [queryClient, backendUrl],
  );

  // ---- Browser QA ----
  const browserQa = useBrowserQa({ obtainSession, refreshChat, onLaunched: () => setWorkpack('browser_qa') });

  const send = useCallback(async () => {
    const el = inputRef.current;
    const value = el ? el.value : textRef.current;
    const state = useAppStore.getState();
    const taken: DropItem[] = visibleItems(state.items, state.currentSessionId);
    if ((value.trim() === '' && taken.length === 0) || sendGuard.current) return;
    sendGuard.current = true;
    setSending(true);
    announce(t(T.handingOff));
    try {
      const id = await obtainSession();
      const reply = useAppStore.getState().replyingTo;
      const routed = routedAgent;
      await backendApi.sendQuickMessage(backendUrl, id, {
        text: messageText(value, reply, t(T.dropOnly)),
        itemIds: taken.map((item) => item.serverId).filter((serverId): serverId is string => Boolean(serverId)),
        ...(routed ? { sessionAgentId: routed.agentId, targetAgentName: routed.name } : {}),
        recipientMode: routed ? 'MENTIONED' : 'ALL',
        chatScope: routed ? 'DIRECT' : 'SESSION',
        ...(workpack ? { workPackageKind: workpack, requireConfirmation: workpack === 'human_confirm' } : {}),
      });
      // Empty only what was sent: text typed and items added during a slow send stay. The draft is the one of
      // the chat sent into (a draft typed with no chat open moved there with it), open now or not.
      const input = inputRef.current;
      const after = useAppStore.getState();
      const shown = after.currentSessionId === id && input !== null;
      const left = textAfterSend(shown ? input.value : draftOf(after.drafts, id).text, value);
      if (shown) input.value = left;
      patchDraft(id, { text: left, routedAgent: null, workpack: null });
      if (shown) setMentionQuery(left === '' ? null : detectMention(left, left.length));
      const takenIds = new Set(taken.map((item) => item.id));
      useAppStore.setState((s) => ({ items: s.items.filter((item) => !takenIds.has(item.id)) }));
      setReplyingTo(null);
      if (isMobile) inputRef.current?.blur();
      else focusInput();
      await refreshChat(id, [queryRoots.workspaceHome]);
      announce(t(T.handedOff));
      toast.success(t(T.handedOff));
    } catch (error) {
      const message = `${t(T.sendFailed)}${describeError(error)}`;
      announce(message);
      toast.error(message);
    } finally {
      sendGuard.current = false;
      setSending(false);
    }
  }, [
    t,
    obtainSession,
    routedAgent,
    backendUrl,
    workpack,
    patchDraft,
    setReplyingTo,
    isMobile,
    focusInput,
    refreshChat,
  ]);

  // A trailing newline typed on a phone asks for a send once there is something to send.
  useEffect(() => {
    if (!newlineSendRequested || sending) return undefined;
    if (text.trim() === '' && shownItems.length === 0) return undefined;
    // The request is cleared with the send itself: clearing it here would re-render and cancel the timer.
    const timer = window.setTimeout(() => {
      setNewlineSendRequested(false);
      void send();
    }, 0);
    return () => window.clearTimeout(timer);
  }, [newlineSendRequested, sending, text, shownItems.length, send]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter') return;
    // The Enter that ends an input-method composition only commits the composed text.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if ((isMobile && !event.shiftKey) || event.metaKey || event.ctrlKey) {
      event.preventDefault();
      void send();
      return;
    }
    // Shift+Enter (and a desktop's Enter) is a newline even at the end of the text: the change it makes
    // must not pass for a keyboard app's trailing newline, which sends.
    if (isMobile) {
      keyedNewline.current = true;
      window.setTimeout(() => (keyedNewline.current = false), 0);
    }
  };

  const chooseMention = (agent: SessionAgent) => {
    const el = inputRef.current;
    const current = el ? el.value : text;
    const caret = el ? el.selectionStart : null;
    const next = insertMention(current, caret, agent.name);
    if (el) el.value = next;
    patchOpenDraft({ text: next, routedAgent: agent });
    setMentionQuery(null);
    focusInput();
  };

  const onTranscript = (phrase: string, isFinal: boolean) => {
    if (!isFinal || !phrase.trim()) return;
    const el = inputRef.current;
    replaceText(appendTranscript(el ? el.value : textRef.current, phrase));
  };

  // In a window too short for the thread, the panel and the input, the column scrolls; opening the panel
  // brings the input back into view instead of leaving it cut off under the column's lower edge.
  useEffect(() => {
    if (browserPanelOpen) footerRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [browserPanelOpen]);

  const showPicker = mentionQuery !== null && candidates.length > 0;
  const sendLabel = t(sending ? T.sending : T.send);
  const hint = shownItems.length > 0 ? t(attachmentHint(shownItems.length, isMobile)) : '';

  return (
    <div className="mx-3 mb-3 flex min-h-0 shrink flex-col [&>*]:shrink-0">
      <ReplyQuoteTile />
      <SuggestionBar />
      {browserPanelOpen ? (
        <BrowserQaPanel
          fields={browserQa.fields}
          onChange={browserQa.update}
          writingBack={browserQa.writingBack}
          onClose={() => setBrowserPanelOpen(false)}
          onLaunch={(mode) => void browserQa.launch(mode)}
          onWriteBack={(status) => void browserQa.writeBack(status)}
        />
      ) : null}
      <footer
        ref={footerRef}
        aria-label={t(T.composerLabel)}
        className="relative rounded-xl border border-line bg-surface px-3 py-2"
      >
        <div data-testid="native-composer" aria-busy={sending} className="relative flex items-end gap-2">
          {showPicker ? (
            <div
              data-testid="native-mention-picker"
              role="listbox"
              aria-label={t(T.mentionHeader)}
              className="absolute bottom-full left-0 z-30 mb-2 w-72 rounded-lg border border-line bg-surface p-1 shadow-elev"
            >
              <div className="px-2 py-1 text-[11px] font-semibold text-ink-mute">{t(T.mentionHeader)}</div>
              {candidates.map((agent) => (
                <div
                  key={agent.agentId}
                  role="option"
                  aria-selected={false}
                  data-testid="native-mention-picker-item"
                  onMouseDown={(event) => {
                    event.preventDefault();
                    chooseMention(agent);
                  }}
                  className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-xs hover:bg-surface-soft"
                >
                  <span
                    aria-hidden="true"
                    className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-surface-soft text-[11px] font-bold"
                  >
                    {agent.avatar || agent.name.charAt(0)}
                  </span>
                  <span className="font-medium text-ink">{agent.name}</span>
                  <span className="ml-auto truncate text-[11px] text-ink-mute">
                    {agent.currentTaskTitle || t(T.available)}
                  </span>
                </div>
              ))}
            </div>
          ) : null}
          <textarea
            ref={inputRef}
            id="native-chat-input"
            data-testid="native-chat-input"
            rows={1}
            value={text}
            aria-label={t(T.inputLabel)}
            aria-describedby={hint ? 'native-composer-attachment-hint' : undefined}
            aria-keyshortcuts="Meta+Enter Control+Enter"
            enterKeyHint="send"
            placeholder={t(isMobile ? T.placeholderMobile : T.placeholderDesktop)}
            onChange={(event) => takeValue(event.target.value)}
            onInput={(event) => takeValue(event.currentTarget.value)}
            onSelect={(event) => {
              const el = event.currentTarget;
              setMentionQuery(detectMention(el.value, el.selectionStart));
            }}
            onKeyDown={onKeyDown}
            style={{ minHeight: minInputHeightPx, maxHeight: maxInputHeightPx }}
            className="min-w-0 flex-1 resize-none bg-transparent py-2 text-sm text-ink outline-none placeholder:text-ink-mute"
          />
          <button
            type="button"
            data-testid="native-composer-send"
            disabled={sending}
            aria-disabled={!canSend}
            aria-label={sendLabel}
            aria-keyshortcuts="Meta+Enter Control+Enter"
            onMouseDown={(event) => {
              if (!canSend) return;
              event.preventDefault();
              void send();
            }}
            onClick={() => {
              if (canSend) void send();
            }}
            className={`shrink-0 rounded-lg px-4 py-2 text-sm font-semibold ${
              canSend ? 'bg-brand text-white hover:bg-brand-dark' : 'cursor-default bg-surface-soft text-ink-mute'
            }`}
          >
            {sendLabel}
          </button>
        </div>
        <div className="mt-1 flex flex-wrap items-center gap-1.5">
          <VoiceButton onTranscript={onTranscript} />
          <button
            type="button"
            data-testid="native-browser-button"
            aria-expanded={browserPanelOpen}
            onClick={() => setBrowserPanelOpen((open) => !open)}
            className="flex items-center gap-1 rounded-md px-2 py-1 text-xs text-ink-soft hover:bg-surface-soft"
          >
            <span aria-hidden="true">🖱</span>
            <span>{t(T.browser)}</span>
          </button>
          <WorkpackPicker
            chosen={workpack}
            open={workpackMenuOpen}
            onToggle={() => setWorkpackMenuOpen((open) => !open)}
            onChoose={(kind) => {
              setWorkpack(kind);
              setWorkpackMenuOpen(false);
              focusInput();
            }}
          />
          {routedAgent ? (
            <button
              type="button"
              data-testid="native-route-agent-chip"
              aria-label={`${t(T.clearRoutePrefix)}${routedAgent.name}`}
              onClick={() => setRoutedAgent(null)}
              className="flex items-center gap-1 rounded-full bg-info-tint px-2 py-0.5 text-[11px] text-info"
            >
              <span>{`@${routedAgent.name}`}</span>
              <span aria-hidden="true">×</span>
            </button>
          ) : null}
          {workpack ? <WorkpackChip kind={workpack} onClear={() => setWorkpack(null)} /> : null}
          {routedAgent || workpack ? (
            <button
              type="button"
              onClick={() => patchOpenDraft({ routedAgent: null, workpack: null })}
              className="rounded-md px-2 py-0.5 text-[11px] text-ink-mute hover:text-ink"
            >
              {t(T.clearRoute)}
            </button>
          ) : null}
        </div>
        {hint ? (
          <p
            id="native-composer-attachment-hint"
            data-testid="native-composer-attachment-hint"
            role="status"
            aria-live="polite"
            className="mt-1 text-[11px] text-ink-mute"
          >
            {hint}
          </p>
        ) : null}
      </footer>
    </div>
  );
}
