// Chat-list rows built from the workspace's sessions, the default pick and the search filter.
import type { Session, SessionType } from '../api';
import { chatDefaultNames, chatListTexts } from '../store/texts';

export interface ChatRow {
  id: string;
  projectId: string;
  type: SessionType;
  lastMessageAt: string;
  name: string;
  icon: string;
  unread: number;
  active: boolean;
}

export const chatIcons: Record<SessionType, string> = { DIRECT: '◐', GROUP: '👥' };

export function toChatRows(
  sessions: readonly Session[],
  currentSessionId: string | null,
  unseenActivityCount: number,
): ChatRow[] {
  return sessions.map((session) => {
    const active = session.id === currentSessionId;
    const type: SessionType = session.type === 'DIRECT' ? 'DIRECT' : 'GROUP';
    const name = session.name || (type === 'DIRECT' ? chatDefaultNames.direct : chatDefaultNames.group);
    return {
      id: session.id,
      projectId: session.projectId,
      type,
      lastMessageAt: session.lastMessageAt,
      name,
      icon: chatIcons[type],
      unread: (session.unreadCount || 0) + (active ? unseenActivityCount : 0),
      active,
    };
  });
}

/** The chat to make current when none is: the first group chat, else the first chat. */
export function defaultChat<T extends { type: SessionType }>(rows: readonly T[]): T | null {
  return rows.find((row) => row.type === 'GROUP') ?? rows[0] ?? null;
}

function keywordsOf(type: SessionType, locale: string): string {
  const entry = type === 'DIRECT' ? chatListTexts.directKeywords : chatListTexts.groupKeywords;
  return locale === 'zh' ? entry.zh : entry.en;
}

export function filterChatRows(rows: readonly ChatRow[], search: string, locale: string): ChatRow[] {
  const query = search.trim().toLowerCase();
  if (!query) return rows.slice();
  return rows.filter((row) => `${row.name} ${keywordsOf(row.type, locale)}`.toLowerCase().includes(query));
}

/** The badge text: the count, or "99+" above 99. */
export function unreadBadge(count: number): string {
  return count > 99 ? '99+' : String(count);
}
