// What the page keeps in local storage for the account signed in, beside its tokens (the service client's): the
// composer's prefill, stored for a composer that mounts later, and the browser-QA launches' replay hints. A
// sign-out removes it all: text stored for later would otherwise fill the next account's composer, one Ctrl+Enter
// from being sent. The settings (address, theme, language, the client mode) are the device's and stay.
import { composePrefillKey } from './composePrefill';

/** One replay hint per browser-QA launch, under this prefix and the task's id; written, never read. */
export const replayHintPrefix = 'varnu_replay_task_hint:';

function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** Stores the replay hint of a launch's task; a full or disabled storage loses only the hint. */
export function storeReplayHint(taskId: string, hint: { title: string; status: string; workPackageKind: string }) {
  try {
    storage()?.setItem(`${replayHintPrefix}${taskId}`, JSON.stringify(hint));
  } catch {
    // The hint is advisory; nothing reads it back.
  }
}

/** Whether `key` is one the page stores for the account signed in. */
export function isAccountStorageKey(key: string): boolean {
  return key === composePrefillKey || key.startsWith(replayHintPrefix);
}

/** Removes every key the page stores for the account (the sign-out's part). */
export function forgetAccountStorage(): void {
  const store = storage();
  if (!store) return;
  try {
    const keys: string[] = [];
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i);
      if (key !== null && isAccountStorageKey(key)) keys.push(key);
    }
    for (const key of keys) store.removeItem(key);
  } catch {
    // Disabled storage holds nothing to forget.
  }
}
