// Wraps one message of the thread; the menu's actions come with the message-menu view.
import type { ReactNode } from 'react';
import type { ChatMessage, SessionType } from '../api/records';

export interface MessageContextMenuProps {
  msg: ChatMessage;
  onReply: (msg: ChatMessage) => void;
  chatScope?: SessionType;
  directAgentId?: string;
  directAgentName?: string;
  children: ReactNode;
}

export function MessageContextMenu({ children }: MessageContextMenuProps) {
  return <>{children}</>;
}
