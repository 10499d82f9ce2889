export { ChatPage } from './ChatPage';
export { ChatThread } from './ChatThread';
export { ChatList } from './ChatList';
export type { ChatListProps } from './ChatList';
export { InlineCard, InlineCardAction, InlineCardFrame, qualityBadgeLabel, qualityBadgeTint } from './InlineCard';
export { MessageContextMenu } from './MessageContextMenu';
export { formatChatTime } from './formatChatTime';
