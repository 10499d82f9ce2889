// What a key event means, the same for every handler in the page.

/**
 * Whether the input method takes `event`: a key of a composition, or the Enter that ends one, which only commits
 * the composed text and must never send, submit or confirm anything. Engines do not all mark that Enter with
 * `isComposing` (WebKitGTK, some Chromium input methods); its key code, 229, always tells. Every handler that acts
 * on Enter or Ctrl+Enter, and every one that keeps typed characters, asks this first.
 */
export function isCompositionKey(event: Pick<KeyboardEvent, 'isComposing' | 'keyCode'>): boolean {
  return event.isComposing || event.keyCode === 229;
}
