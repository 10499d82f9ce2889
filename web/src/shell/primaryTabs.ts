// The main pages, in shortcut order.
import type { BilingualText } from '../store/text';
import { primaryTabTexts as T } from '../store/texts';

export type PrimaryTabId = 'chats' | 'team' | 'discover' | 'me';

export interface PrimaryTab {
  id: PrimaryTabId;
  icon: string;
  label: BilingualText;
  path: string;
}

export const primaryTabs: readonly PrimaryTab[] = [
  { id: 'chats', icon: '💬', label: T.chats, path: '/chats' },
  { id: 'team', icon: '👥', label: T.team, path: '/team' },
  { id: 'discover', icon: '✦', label: T.discover, path: '/discover' },
  { id: 'me', icon: '◐', label: T.me, path: '/me' },
];

export function routeTab(path: string): PrimaryTabId {
  if (path.startsWith('/team')) return 'team';
  if (path.startsWith('/discover')) return 'discover';
  if (path.startsWith('/me')) return 'me';
  return 'chats';
}
