// Window events one part of the page raises for another (named once here, so a sender and its
// listener cannot drift apart). The shell's page-wide keys raise them; the views they name listen.
import { useEffect } from 'react';

/** Ctrl/Cmd+K: the chat list's search field takes the focus. */
export const focusChatSearchEvent = 'varnu:native-focus-chat-search';

/** Ctrl/Cmd with 1, L or N: the composer's text field takes the focus. */
export const focusComposerEvent = 'varnu:native-focus-composer';

export type FocusRequest = typeof focusChatSearchEvent | typeof focusComposerEvent;

// A focus request is raised shortly after its key sends the user to the Chats page, which may take
// from 150 ms to over a second to mount: a request nobody heard stays here until its target mounts.
const pending = new Set<string>();

/** Raises a focus request and keeps it until a target takes it (or a later choice cancels it). */
export function requestFocus(request: FocusRequest): void {
  pending.add(request);
  window.dispatchEvent(new Event(request));
}

/** Drops every request not yet taken: the user chose another place (a press, another page's key). */
export function cancelFocusRequests(): void {
  pending.clear();
}

/** Whether a request waits for its target. */
export function isFocusRequested(request: FocusRequest): boolean {
  return pending.has(request);
}

/**
 * Focuses with `focus` on each request, and once at mount when a request came before the target was
 * there. Pass a stable `focus` (a callback), or the listener is renewed at every render.
 */
export function useFocusRequest(request: FocusRequest, focus: () => void): void {
  useEffect(() => {
    const onRequest = () => {
      pending.delete(request);
      focus();
    };
    window.addEventListener(request, onRequest);
    if (pending.delete(request)) focus();
    return () => window.removeEventListener(request, onRequest);
  }, [request, focus]);
}
