// The current chat: header, message log refreshed every 5 s, and the copy of its tasks to the store.
import { memo, useCallback, useEffect, useRef } from 'react';
import { useNavigate } from 'react-router-dom';
import { useQuery } from '@tanstack/react-query';
import { shareMessagesById } from './shareMessages';
import { agentQueries, sessionQueries, type ChatMessage, type SessionType, type Task } from '../api';
import { useAppStore, useTexts, type TextOf } from '../store';
import { InlineCard } from './InlineCard';
import { MessageContextMenu } from './MessageContextMenu';
import { chatPollMs } from './polling';
import { replyTargetOf, taskSignature } from './taskCopy';
import { chatThreadTexts as T, openInfoText, teammatesText, workingText } from '../store/texts';

/** A message as the thread draws it; `streaming` is never set by the event mapper. */
export type ThreadMessage = ChatMessage & { streaming?: boolean };

const noTasks: Task[] = [];

interface MessageRowProps {
  msg: ThreadMessage;
  t: TextOf;
  onReply: (msg: ChatMessage) => void;
  chatScope?: SessionType;
  directAgentId?: string;
  directAgentName?: string;
}

/** Memoised so that a poll bringing the same messages (same objects, kept by the cache) redraws nothing. */
const MessageRow = memo(function MessageRow({
  msg,
  t,
  onReply,
  chatScope,
  directAgentId,
  directAgentName,
}: MessageRowProps) {
  const mine = msg.role === 'user';
  const who = mine ? t(T.you) : msg.agentId || 'AI';
  const shownTime = (() => {
    const date = new Date(msg.createdAt);
    return Number.isNaN(date.getTime()) ? msg.createdAt : date.toLocaleTimeString();
  })();
  return (
    <MessageContextMenu
      msg={msg}
      onReply={onReply}
      chatScope={chatScope}
      directAgentId={directAgentId}
      directAgentName={directAgentName}
    >
      <article
        data-testid="native-chat-message"
        data-message-role={msg.role}
        aria-label={`${who} · ${shownTime}`}
        className={`flex gap-2 ${mine ? 'justify-end' : 'justify-start'}`}
      >
        {!mine ? (
          <span
            aria-hidden="true"
            className="flex h-7 w-7 shrink-0 items-center justify-center rounded-full bg-surface-soft text-xs font-bold text-ink"
          >
            {(msg.agentId || 'AI').charAt(0).toUpperCase()}
          </span>
        ) : null}
        {/* min-w-0 and breaks anywhere: a long word or address wraps inside the bubble instead of widening it
            past the thread (pre-wrap alone never breaks inside a word). */}
        <div className={`flex min-w-0 max-w-[82%] flex-col ${mine ? 'items-end' : 'items-start'}`}>
          <div className={`flex items-center gap-2 text-[11px] text-ink-mute ${mine ? 'justify-end' : ''}`}>
            {!mine ? <span className="font-semibold text-ink-soft">{msg.agentId || 'AI'}</span> : null}
            <time dateTime={msg.createdAt}>{shownTime}</time>
            {msg.streaming ? (
              <span aria-label={t(T.streaming)} className="pulse-soft text-brand">
                ●
              </span>
            ) : null}
          </div>
          <div
            className={`max-w-full whitespace-pre-wrap px-3 py-2 text-sm [overflow-wrap:anywhere] ${
              mine
                ? `rounded-[14px_4px_14px_14px] bg-brand text-white ${msg.card ? 'w-full' : ''}`
                : 'w-full rounded-[4px_14px_14px_14px] bg-surface text-ink'
            }`}
          >
            {msg.text ? <div>{msg.text}</div> : null}
            {msg.card ? <InlineCard card={msg.card} compact /> : null}
          </div>
        </div>
      </article>
    </MessageContextMenu>
  );
});

export function ChatThread() {
  const backendUrl = useAppStore((s) => s.backendUrl);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const storeTasks = useAppStore((s) => s.tasks);
  const setTasks = useAppStore((s) => s.setTasks);
  const setReplyingTo = useAppStore((s) => s.setReplyingTo);
  const setMobileSidebarOpen = useAppStore((s) => s.setMobileSidebarOpen);
  const navigate = useNavigate();
  const t = useTexts();

  const sessionKey = sessionId ?? '';
  const detail = useQuery({
    ...sessionQueries.detail(backendUrl, sessionKey),
    enabled: sessionId !== null,
    refetchInterval: chatPollMs,
    structuralSharing: shareMessagesById,
  });
  const tasks = useQuery({
    ...sessionQueries.tasks(backendUrl, sessionKey),
    enabled: sessionId !== null,
    refetchInterval: chatPollMs,
  });
  const agents = useQuery({
    ...agentQueries.board(backendUrl, sessionKey, 'chat'),
    enabled: sessionId !== null,
  });

  // Task copy: write the store only when ids, statuses or titles changed. Null means nothing copied
  // yet, so a thread opened without a chat still empties a list another page left behind.
  const lastSignature = useRef<string | null>(null);
  const chatTasks = sessionId === null ? noTasks : (tasks.data ?? noTasks);
  useEffect(() => {
    const signature = taskSignature(chatTasks);
    if (signature === lastSignature.current) return;
    lastSignature.current = signature;
    setTasks(chatTasks);
  }, [chatTasks, setTasks]);

  const session = detail.data?.session;
  const messages = (detail.data?.messages ?? []) as ThreadMessage[];
  const count = sessionId === null ? 0 : messages.length;

  const body = useRef<HTMLDivElement>(null);
  // Whether the log follows its bottom: set by the scroll below, cleared when the reader scrolls up.
  const pinned = useRef(false);
  useEffect(() => {
    if (count === 0) return;
    pinned.current = true;
    // After layout, so that the bottom is where the new rows end.
    const frame = requestAnimationFrame(() => {
      const el = body.current;
      if (!el) return;
      if (typeof el.scrollTo === 'function') el.scrollTo({ top: el.scrollHeight, behavior: 'smooth' });
      else el.scrollTop = el.scrollHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [count]);

  useEffect(() => {
    const el = body.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    // Chrome that appears above the thread later (task strip, banners) shrinks the log; keep the
    // newest message in view while the log follows its bottom.
    let last = el.scrollTop;
    const onScroll = () => {
      if (el.scrollTop < last - 2) pinned.current = false;
      else if (el.scrollTop + el.clientHeight >= el.scrollHeight - 4) pinned.current = true;
      last = el.scrollTop;
    };
    const observer = new ResizeObserver(() => {
      if (pinned.current) el.scrollTop = el.scrollHeight;
    });
    el.addEventListener('scroll', onScroll, { passive: true });
    observer.observe(el);
    return () => {
      el.removeEventListener('scroll', onScroll);
      observer.disconnect();
    };
  }, []);

  const onReply = useCallback((msg: ChatMessage) => setReplyingTo(replyTargetOf(msg)), [setReplyingTo]);

  const title = session?.name || t(T.defaultTitle);
  const running = storeTasks.find((task) => task.status === 'RUNNING');
  const agentCount = agents.data?.length ?? 0;
  const presence = running
    ? t(workingText(running.agent || 'AI'))
    : agentCount > 0
      ? t(teammatesText(agentCount))
      : t(T.teamConnected);

  const hasChat = sessionId !== null;
  const openInfo = () => {
    if (sessionId) navigate(`/sessions/${encodeURIComponent(sessionId)}/info`);
  };

  const loading = !hasChat || detail.isPending;
  const streaming = messages.some((msg) => msg.streaming === true);
  const chatScope = session?.type;
  const direct = session?.type === 'DIRECT';

  let content;
  if (loading) {
    content = (
      <div role="status" className="m-auto flex flex-col items-center gap-2 text-sm text-ink-mute">
        <span
          aria-hidden="true"
          className="flex h-10 w-10 items-center justify-center rounded-xl bg-brand font-bold text-white"
        >
          V
        </span>
        {t(T.loading)}
      </div>
    );
  } else if (detail.isError) {
    content = (
      <div role="alert" className="m-auto flex flex-col items-center gap-2 text-sm text-danger">
        <span
          aria-hidden="true"
          className="flex h-10 w-10 items-center justify-center rounded-xl bg-danger font-bold text-white"
        >
          !
        </span>
        {t(T.failed)}
      </div>
    );
  } else if (messages.length === 0) {
    content = (
      <div role="status" className="m-auto max-w-sm text-center text-sm text-ink-mute">
        <div aria-hidden="true" className="text-3xl">
          👋
        </div>
        <h3 className="text-base font-semibold text-ink">{t(T.emptyHeading)}</h3>
        <p>{t(T.emptyBody)}</p>
      </div>
    );
  } else {
    content = messages.map((msg) => (
      <MessageRow
        key={msg.id}
        msg={msg}
        t={t}
        onReply={onReply}
        chatScope={chatScope}
        directAgentId={direct ? session?.memberId : undefined}
        directAgentName={direct ? session?.name : undefined}
      />
    ));
  }

  return (
    <div data-testid="native-chat-thread" className="flex min-h-[max(10rem,40%)] flex-1 flex-col">
      <header
        data-testid="native-chat-header"
        className="flex shrink-0 items-center gap-2 border-b border-line px-3 py-2"
      >
        <button
          type="button"
          aria-label={t(T.openChats)}
          onClick={() => setMobileSidebarOpen(true)}
          className="rounded-lg px-2 py-1 text-ink md:hidden"
        >
          ☰
        </button>
        <button
          type="button"
          disabled={!hasChat}
          onClick={openInfo}
          aria-label={hasChat ? t(openInfoText(title)) : t(T.infoUnavailableName)}
          title={hasChat ? t(T.infoTooltip) : t(T.infoUnavailable)}
          className="flex min-w-0 flex-1 items-center gap-2 text-left disabled:cursor-default"
        >
          <span
            aria-hidden="true"
            className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl bg-brand-tint text-brand"
          >
            ⚡
          </span>
          <span className="min-w-0">
            <h2 data-testid="native-chat-title" className="truncate text-sm font-semibold text-ink">
              {title}
            </h2>
            <span
              data-testid="native-chat-presence"
              role="status"
              aria-live="polite"
              className="flex items-center gap-1 text-[11px] text-ink-mute"
            >
              {running ? (
                <span aria-hidden="true" className="pulse-soft inline-block h-2 w-2 rounded-full bg-brand" />
              ) : null}
              {presence}
            </span>
          </span>
        </button>
        <button
          type="button"
          disabled={!hasChat}
          onClick={openInfo}
          aria-label={hasChat ? t(T.chatInfo) : t(T.infoUnavailable)}
          title={hasChat ? t(T.chatInfo) : t(T.infoUnavailable)}
          className="rounded-lg px-2 py-1 text-ink-mute hover:text-ink disabled:opacity-40"
        >
          ⋯
        </button>
      </header>
      <div
        ref={body}
        role="log"
        aria-live="polite"
        aria-relevant="additions text"
        aria-label={t(T.logName)}
        aria-busy={loading || streaming ? true : undefined}
        data-testid="native-chat-body"
        className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto px-3 py-4"
      >
        {content}
      </div>
    </div>
  );
}
