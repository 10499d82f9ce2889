// Page-wide keys: Escape closes every overlay at once; Ctrl/Cmd with 1-4, K, L, N navigate.
import { useEffect } from 'react';
import { useNavigate, type NavigateFunction } from 'react-router-dom';
import { useAppStore } from '../store/appStore';

import { focusChatSearchEvent, focusComposerEvent } from '../shared/windowEvents';

export { focusChatSearchEvent, focusComposerEvent };
export const focusDelayMs = 80;

/** Closes the task audit, the drawer, the activity panel, the chat-list sidebar and the reply target. */
export function closeAllOverlays(): boolean {
  const s = useAppStore.getState();
  let closed = false;
  if (s.taskAuditId !== null) {
    s.setTaskAuditId(null);
    closed = true;
  }
  if (s.openDrawer !== null) {
    s.setOpenDrawer(null);
    closed = true;
  }
  if (s.activityOpen) {
    s.setActivityOpen(false);
    closed = true;
  }
  if (s.mobileSidebarOpen) {
    s.setMobileSidebarOpen(false);
    closed = true;
  }
  if (s.replyingTo !== null) {
    s.setReplyingTo(null);
    closed = true;
  }
  return closed;
}

export function dispatchSoon(eventName: string): void {
  window.setTimeout(() => window.dispatchEvent(new Event(eventName)), focusDelayMs);
}

export function handleGlobalKey(event: KeyboardEvent, navigate: NavigateFunction): void {
  if (event.key === 'Escape') {
    if (closeAllOverlays()) event.preventDefault();
    return;
  }
  if (!(event.metaKey || event.ctrlKey) || event.altKey) return;
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  const store = useAppStore.getState();
  switch (key) {
    case '1':
      navigate('/chats');
      dispatchSoon(focusComposerEvent);
      break;
    case '2':
      navigate('/team');
      break;
    case '3':
      navigate('/discover');
      break;
    case '4':
      navigate('/me');
      break;
    case 'k':
      navigate('/chats');
      store.setMobileSidebarOpen(true);
      dispatchSoon(focusChatSearchEvent);
      break;
    case 'l':
    case 'n':
      navigate('/chats');
      store.setMobileSidebarOpen(false);
      dispatchSoon(focusComposerEvent);
      break;
    default:
      return;
  }
  event.preventDefault();
}

export function useGlobalShortcuts(): void {
  const navigate = useNavigate();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => handleGlobalKey(event, navigate);
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [navigate]);
}

export const keyboardNavClass = 'varnu-keyboard-nav';

/** Marks keyboard navigation on the document root; any pointer input clears the mark. */
export function useKeyboardNavMarker(): void {
  useEffect(() => {
    const root = document.documentElement;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Tab' || (typeof event.key === 'string' && event.key.startsWith('Arrow'))) {
        root.classList.add(keyboardNavClass);
      }
    };
    const onPointer = () => root.classList.remove(keyboardNavClass);
    window.addEventListener('keydown', onKey);
    window.addEventListener('pointerdown', onPointer);
    window.addEventListener('touchstart', onPointer);
    window.addEventListener('mousedown', onPointer);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('pointerdown', onPointer);
      window.removeEventListener('touchstart', onPointer);
      window.removeEventListener('mousedown', onPointer);
      root.classList.remove(keyboardNavClass);
    };
  }, []);
}
