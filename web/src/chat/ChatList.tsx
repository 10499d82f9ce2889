// The Chats page's left column: every chat of the workspace, a search field and the current pick.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useAppStore, useTexts, type TextOf } from '../store';
import { defaultChat, filterChatRows, toChatRows, unreadBadge, type ChatRow } from './chatRows';
import { focusChatSearchEvent, useFocusRequest } from '../shared/windowEvents';
import { formatChatTime } from './formatChatTime';
import { workspaceQueries } from '../api';
import { chatListPollMs } from './polling';
import { chatListTexts as T, unreadText } from '../store/texts';

export interface ChatListProps {
  className?: string;
  onSelectChat?: (sessionId: string) => void;
}

interface ChatRowButtonProps {
  row: ChatRow;
  locale: string;
  t: TextOf;
  onPick: (row: ChatRow) => void;
}

const ChatRowButton = memo(function ChatRowButton({ row, locale, t, onPick }: ChatRowButtonProps) {
  const time = formatChatTime(row.lastMessageAt, locale);
  const label = [
    row.name,
    t(row.type === 'DIRECT' ? T.directChat : T.groupChat),
    row.active ? t(T.currentChat) : '',
    row.unread > 0 ? t(unreadText(row.unread)) : '',
  ]
    .filter((part) => part !== '')
    .join(', ');
  return (
    <button
      type="button"
      data-testid="native-chat-row"
      data-session-id={row.id}
      title={row.name}
      aria-label={label}
      aria-current={row.active ? 'page' : undefined}
      onClick={() => onPick(row)}
      className={`flex w-full items-center gap-3 rounded-xl px-3 py-2 text-left hover:bg-surface-soft ${
        row.active ? 'bg-brand-tint' : ''
      }`}
    >
      <span
        aria-hidden="true"
        className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-surface-soft text-lg"
      >
        {row.icon}
      </span>
      <span className="min-w-0 flex-1">
        <span className="flex items-baseline gap-2">
          <span className="min-w-0 flex-1 truncate text-sm font-semibold text-ink">{row.name}</span>
          {time ? <span className="shrink-0 text-[11px] text-ink-mute">{time}</span> : null}
        </span>
        <span className="flex items-center gap-2">
          <span className="min-w-0 flex-1 truncate text-xs text-ink-mute">
            {t(row.type === 'DIRECT' ? T.directKind : T.groupKind)}
          </span>
          {row.unread > 0 ? (
            <span
              aria-label={t(unreadText(row.unread))}
              className="shrink-0 rounded-full bg-danger px-1.5 text-[10px] font-bold text-white"
            >
              {unreadBadge(row.unread)}
            </span>
          ) : null}
        </span>
      </span>
    </button>
  );
});

export function ChatList({ className = '', onSelectChat }: ChatListProps) {
  const backendUrl = useAppStore((s) => s.backendUrl);
  const locale = useAppStore((s) => s.locale);
  const t = useTexts();
  const currentSessionId = useAppStore((s) => s.currentSessionId);
  const unseen = useAppStore((s) => s.unseenActivityCount);
  const setCurrent = useAppStore((s) => s.setCurrent);
  const [search, setSearch] = useState('');
  const fieldRef = useRef<HTMLInputElement>(null);

  const home = useQuery({ ...workspaceQueries.home(backendUrl), refetchInterval: chatListPollMs });
  const sessions = home.data?.sessions;
  const rows = useMemo(
    () => toChatRows(sessions ?? [], currentSessionId, unseen),
    [sessions, currentSessionId, unseen],
  );
  const visible = useMemo(() => filterChatRows(rows, search, locale), [rows, search, locale]);

  useEffect(() => {
    if (currentSessionId) return;
    const pick = defaultChat(rows);
    if (pick) setCurrent({ projectId: pick.projectId || null, sessionId: pick.id });
  }, [rows, currentSessionId, setCurrent]);

  const frame = useRef(0);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  const focusSearch = useCallback(() => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      fieldRef.current?.focus();
      fieldRef.current?.select();
    });
  }, []);
  useFocusRequest(focusChatSearchEvent, focusSearch);

  const onPick = useCallback(
    (row: ChatRow) => {
      setCurrent({ projectId: row.projectId || null, sessionId: row.id });
      onSelectChat?.(row.id);
    },
    [setCurrent, onSelectChat],
  );

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Escape' && search !== '') {
      event.preventDefault();
      setSearch('');
    }
  };

  const clear = () => {
    setSearch('');
    fieldRef.current?.focus();
  };

  let status: { text: string; role: 'status' | 'alert' } | null = null;
  if (rows.length === 0) {
    if (home.isPending) status = { text: t(T.loading), role: 'status' };
    else if (home.isError) status = { text: t(T.failed), role: 'alert' };
    else status = { text: t(T.empty), role: 'status' };
  } else if (visible.length === 0) {
    status = { text: t(T.noMatch), role: 'status' };
  }

  return (
    <aside
      aria-label={t(T.landmark)}
      data-testid="native-chat-list"
      className={`flex w-full shrink-0 flex-col border-r border-line bg-surface md:w-[260px] ${className}`}
    >
      <div className="flex items-center gap-2 border-b border-line px-3 py-2">
        <span aria-hidden="true" className="text-ink-mute">
          ⌕
        </span>
        <input
          ref={fieldRef}
          type="search"
          data-testid="native-chat-search"
          aria-label={t(T.searchLabel)}
          aria-keyshortcuts="Meta+K Control+K"
          placeholder={t(T.searchPlaceholder)}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          onKeyDown={onSearchKey}
          className="native-own-clear min-w-0 flex-1 bg-transparent text-sm text-ink outline-none placeholder:text-ink-mute"
        />
        {search !== '' ? (
          <button
            type="button"
            data-testid="native-chat-search-clear"
            aria-label={t(T.clearSearch)}
            title={t(T.clearSearch)}
            onClick={clear}
            className="text-ink-mute hover:text-ink"
          >
            ×
          </button>
        ) : null}
      </div>
      <div
        className="min-h-0 flex-1 overflow-y-auto p-2"
        aria-busy={home.isPending && home.isFetching ? true : undefined}
      >
        {status ? (
          <p role={status.role} className="px-3 py-6 text-center text-xs text-ink-mute">
            {status.text}
          </p>
        ) : (
          visible.map((row) => <ChatRowButton key={row.id} row={row} locale={locale} t={t} onPick={onPick} />)
        )}
      </div>
      <p className="border-t border-line px-3 py-2 text-[10px] text-ink-mute">{t(T.footer)}</p>
    </aside>
  );
}
