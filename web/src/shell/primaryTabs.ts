// The four main pages, in shortcut order.

export type PrimaryTabId = 'chats' | 'team' | 'discover' | 'me';

export interface PrimaryTab {
  id: PrimaryTabId;
  icon: string;
  label: { en: string; zh: string };
  path: string;
}

export const primaryTabs: readonly PrimaryTab[] = [
  { id: 'chats', icon: '💬', label: { en: 'Chats', zh: '聊天' }, path: '/chats' },
  { id: 'team', icon: '👥', label: { en: 'Team', zh: '小队' }, path: '/team' },
  { id: 'discover', icon: '✦', label: { en: 'Discover', zh: '发现' }, path: '/discover' },
  { id: 'me', icon: '◐', label: { en: 'Me', zh: '我的' }, path: '/me' },
];

export function routeTab(path: string): PrimaryTabId {
  if (path.startsWith('/team')) return 'team';
  if (path.startsWith('/discover')) return 'discover';
  if (path.startsWith('/me')) return 'me';
  return 'chats';
}
