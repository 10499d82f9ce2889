// The one sign-out of the application: it ends the account's work (its scope: no request of it leaves after this,
// no answer of it changes the page), and forgets the tokens, the cached service data, all the store keeps of the
// account and all it stored for later. The service client only drops the tokens (`backendApi.signOut`); what the
// page holds of the account is the page's to forget. A renewed sign-in (a refused token, a failed check) comes
// nowhere near this and keeps it all.
import { useQueryClient } from '@tanstack/react-query';
import { backendApi, endAccountScope } from '../api';
import { dropTypedAhead, useAppStore } from '../store';
import { forgetAccountStorage } from './accountStorage';
import { useWrite, type Write, type WriteHold } from './useWrite';

/**
 * A press on a sign-out this soon after the last one ended is the same gesture (a double click, a press repeated
 * in haste): the desktop's double-click time, with a margin. Against a local service the next account is signed
 * in by then (the automatic sign-in), and the settings drawer, which stays open, offers its button again: that
 * press would sign the new session out.
 */
export const signOutRepeatMs = 500;

let running = false;
let endedAt = Number.NEGATIVE_INFINITY;

// Kept for the page, not for a view: the views that offer the sign-out are remounted by it.
const signOutHold: WriteHold<void> = {
  running: () => running || performance.now() - endedAt < signOutRepeatMs,
  start: () => {
    running = true;
  },
  end: () => {
    running = false;
    endedAt = performance.now();
  },
};

/** Forgets the last sign-out's time, so that a test starts as a fresh page. */
export function resetSignOutHold(): void {
  running = false;
  endedAt = Number.NEGATIVE_INFINITY;
}

export interface SignOutSteps {
  /** The info toast after it. */
  success?: string;
  /** After it (the view that asked is still mounted until the next render). */
  done?: () => void;
}

/** The sign-out the views offer, as one write: one sign-out per press, however quickly pressed again. */
export function useSignOut({ success, done }: SignOutSteps = {}): Write<void> {
  const client = useQueryClient();
  return useWrite({
    hold: signOutHold,
    endsAccount: true,
    send: () => {
      // The account's flows end first: an answer on its way now changes nothing, and no later step of theirs
      // sends a request, however soon the next account is signed in.
      endAccountScope();
      // Forgotten before the tokens go: the tree the sign-out brings (and the automatic sign-in after it against a
      // local service) must find nothing of the last account.
      useAppStore.getState().forgetAccount();
      forgetAccountStorage();
      dropTypedAhead();
      void client.cancelQueries();
      client.clear();
      return backendApi.signOut();
    },
    done,
    success: success === undefined ? undefined : () => success,
    info: true,
  });
}
