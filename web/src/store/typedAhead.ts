// Keys typed into the page before the composer is there. A first start's window is titled and takes keys while
// the sign-in and the first page are still on their way, and a renewed sign-in shows its check view for a moment
// between one routed tree and the next: what the user types meanwhile reaches the page with nothing focused and
// was lost.
// Printable keys typed so are kept here, and the composer takes them when it mounts.
//
// Kept only while they can be meant for the composer: on the chats route, with no text field focused and no
// composer mounted, and never while the sign-in page shows (its keys are a password or a QA code typed before a
// field had the focus: the composer must not get them one Ctrl+Enter away from a chat). A press anywhere or
// another route drops them (the user chose a place of their own); so does the sign-in page appearing.

import { isCompositionKey } from '../keys';

let held = '';
let holders = 0;
let refusers = 0;

/** Whether the route in the address is the chats page (where a first start lands). */
function onChatsRoute(): boolean {
  return /^(#\/?(chats\/?)?)?([?].*)?$/u.test(window.location.hash);
}

function nothingFocused(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}

/** The key of `event` as text to keep, or null when it is no plain character typed at nothing. */
export function strayCharacter(
  event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'isComposing' | 'keyCode' | 'defaultPrevented'>,
): string | null {
  if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return null;
  // An input method's keys compose text of their own; only the committed text counts, and it has no target.
  if (isCompositionKey(event)) return null;
  return typeof event.key === 'string' && Array.from(event.key).length === 1 ? event.key : null;
}

function onKey(event: KeyboardEvent): void {
  if (holders > 0 || refusers > 0 || !nothingFocused() || !onChatsRoute()) return;
  if (event.key === 'Backspace' && !event.ctrlKey && !event.metaKey && !event.altKey) {
    held = Array.from(held).slice(0, -1).join('');
    return;
  }
  const character = strayCharacter(event);
  if (character !== null) held += character;
}

function drop(): void {
  held = '';
}

function dropOffRoute(): void {
  if (!onChatsRoute()) held = '';
}

/** Starts keeping stray keys for the page's life (the root calls it once); returns the stop function. */
export function installTypedAhead(): () => void {
  // Bubble phase: a handler that used the key (a shortcut, a dialog) cancels it first.
  window.addEventListener('keydown', onKey);
  window.addEventListener('pointerdown', drop, true);
  window.addEventListener('hashchange', dropOffRoute);
  return () => {
    window.removeEventListener('keydown', onKey);
    window.removeEventListener('pointerdown', drop, true);
    window.removeEventListener('hashchange', dropOffRoute);
    held = '';
  };
}

/** The composer, while mounted, takes keys itself: nothing is kept meanwhile. Returns the release. */
export function holdTypedAhead(): () => void {
  holders += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holders -= 1;
  };
}

/**
 * The sign-in page, while it shows: what was kept goes, and nothing is kept until the release (the check view
 * after a sign-in keeps keys again). Returns the release.
 */
export function refuseTypedAhead(): () => void {
  refusers += 1;
  held = '';
  let released = false;
  return () => {
    if (released) return;
    released = true;
    refusers -= 1;
  };
}

/** A sign-out: keys kept for the account that left are not handed to the next one. */
export function dropTypedAhead(): void {
  held = '';
}

/** What was typed at nothing since the last take, emptied as it is read. */
export function takeTypedAhead(): string {
  const text = held;
  held = '';
  return text;
}
