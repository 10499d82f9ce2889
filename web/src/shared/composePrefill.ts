// Hands text to the composer from anywhere in the page: a drawer, a page, the suggestion bar.
//
// Writers that may run before the chats page mounts store a copy under `composePrefillKey`; the
// mounted composer listens for `composePrefillEvent`. Both paths deliver the same text, so once
// the composer has taken it (by either path) the stored copy is removed: otherwise a text already
// delivered by the event would fill the composer again on the next visit or after a restart.

export const composePrefillKey = 'varnu.compose.prefill';
export const composePrefillEvent = 'varnu:compose-prefill';

export interface ComposePrefillDetail {
  text: string;
}

function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

/**
 * Offers text to the composer: stored for a composer that mounts later, announced to one that is
 * mounted now. `store: false` announces only (the suggestion bar, which sits beside the composer).
 */
export function prefillComposer(text: string, options: { store?: boolean } = {}): void {
  if (options.store !== false) {
    try {
      storage()?.setItem(composePrefillKey, text);
    } catch {
      // Full or disabled storage: the event below still reaches a mounted composer.
    }
  }
  window.dispatchEvent(new CustomEvent<ComposePrefillDetail>(composePrefillEvent, { detail: { text } }));
}

/** The stored prefill, removed as it is read; empty text when there is none. */
export function takeStoredPrefill(): string {
  const store = storage();
  if (!store) return '';
  let value: string | null;
  try {
    value = store.getItem(composePrefillKey);
    if (value !== null) store.removeItem(composePrefillKey);
  } catch {
    return '';
  }
  return value ?? '';
}

/**
 * The composer side: calls `onText` with every non-empty prefill announced while subscribed and
 * removes the stored copy of it. Returns the unsubscribe function.
 */
export function subscribeToPrefill(onText: (text: string) => void): () => void {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    const text =
      detail && typeof detail === 'object' && typeof (detail as { text?: unknown }).text === 'string'
        ? (detail as ComposePrefillDetail).text
        : '';
    if (!text) return;
    // Only the copy of this very text is ours to remove; a newer stored text stays for its reader.
    const store = storage();
    try {
      if (store && store.getItem(composePrefillKey) === text) store.removeItem(composePrefillKey);
    } catch {
      // Nothing stored can be removed; the text is delivered all the same.
    }
    onText(text);
  };
  window.addEventListener(composePrefillEvent, listener);
  return () => window.removeEventListener(composePrefillEvent, listener);
}
