// Page-wide keys: Escape closes every overlay at once; Ctrl/Cmd with 1-4, K, L, N navigate.
import { useEffect } from 'react';
import { useNavigate, type NavigateFunction } from 'react-router-dom';
import { isTabKey } from '../shared/ui';
import { useAppStore } from '../store/appStore';

import {
  cancelFocusRequests,
  focusChatSearchEvent,
  focusComposerEvent,
  requestFocus,
  type FocusRequest,
} from '../shared/windowEvents';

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

/** Raises the focus request 80 ms later; it is kept until its target has mounted and taken it. */
export function dispatchSoon(request: FocusRequest): void {
  window.setTimeout(() => requestFocus(request), focusDelayMs);
}

export function handleGlobalKey(event: KeyboardEvent, navigate: NavigateFunction): void {
  if (event.key === 'Escape') {
    if (closeAllOverlays()) event.preventDefault();
    return;
  }
  if (!(event.metaKey || event.ctrlKey) || event.altKey) return;
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  const store = useAppStore.getState();
  // Each page key is a new choice: an earlier key's focus request that has not landed yet no longer holds.
  if (['1', '2', '3', '4', 'k', 'l', 'n'].includes(key)) cancelFocusRequests();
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
    // A press picks a place of its own: a focus request still waiting for its target is dropped.
    const onPress = () => cancelFocusRequests();
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('pointerdown', onPress, true);
    };
  }, [navigate]);
}

export const keyboardNavClass = 'varnu-keyboard-nav';

/** Marks keyboard navigation on the document root; any pointer input clears the mark. */
export function useKeyboardNavMarker(): void {
  useEffect(() => {
    const root = document.documentElement;
    const onKey = (event: KeyboardEvent) => {
      if (isTabKey(event) || (typeof event.key === 'string' && event.key.startsWith('Arrow'))) {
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
