// The Chats page: the chat list beside the current thread. What goes under the thread (the drop zone,
// the tray and the composer, features of their own) is given by the route that composes the page.
import type { ReactNode } from 'react';
import { useAppStore } from '../store';
import { ChatList } from './ChatList';
import { ChatThread } from './ChatThread';

export interface ChatPageProps {
  /** Drawn in the chat column under the thread. */
  children?: ReactNode;
}

export function ChatPage({ children }: ChatPageProps) {
  const sidebarOpen = useAppStore((s) => s.mobileSidebarOpen);
  const setSidebarOpen = useAppStore((s) => s.setMobileSidebarOpen);
  return (
    <div className="native-mobile-tab-page flex h-full min-h-0 md:ml-[68px]">
      <ChatList className={sidebarOpen ? 'flex' : 'hidden md:flex'} onSelectChat={() => setSidebarOpen(false)} />
      {/* The thread keeps a readable height and what goes under it shrinks (the browser-QA panel scrolls
          inside); where even that does not fit, the column scrolls: nothing is drawn over anything. */}
      <div
        data-testid="native-chat-column"
        className={`min-w-0 flex-1 flex-col overflow-y-auto ${sidebarOpen ? 'hidden md:flex' : 'flex'}`}
      >
        <ChatThread />
        {children}
      </div>
    </div>
  );
}
