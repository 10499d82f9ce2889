// The toasts a page shows from a moment on, recorded in the page across the remounts of its tree (a sign-out's):
// both test layers run `recordToasts` in the page and read `window.__toasts` back. Loads nothing else.

/** Runs in the page: from now on every toast shown is pushed, as its text, onto `window.__toasts`. */
export function recordToasts() {
  window.__toasts = [];
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes) {
        if (!(node instanceof HTMLElement)) continue;
        const toasts = node.matches('[data-testid="native-toast"]')
          ? [node]
          : [...node.querySelectorAll('[data-testid="native-toast"]')];
        for (const toast of toasts) window.__toasts.push(toast.innerText.trim());
      }
  }).observe(document.body, { childList: true, subtree: true });
}
