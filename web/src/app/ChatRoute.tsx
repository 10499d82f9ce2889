// The Chats route: the chat page with the drop zone, the tray and the composer under its thread.
// Features never import each other; this is where they meet.
import { ChatPage } from '../chat';
import { Composer } from '../composer';
import { DropTray, DropZone } from '../drop';

export function ChatRoute() {
  return (
    <ChatPage>
      <DropZone />
      <DropTray />
      <Composer />
    </ChatPage>
  );
}
