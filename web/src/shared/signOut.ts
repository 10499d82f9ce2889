// The one sign-out of the application: the tokens, the cached service data and all the store keeps of the account
// that leaves. The service client only drops the tokens (`backendApi.signOut`); what the page holds of the account
// is the page's to forget. A renewed sign-in (a refused token, a failed check) comes nowhere near this and keeps it.
import { useCallback } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { backendApi } from '../api';
import { dropTypedAhead, useAppStore } from '../store';

/** Returns the sign-out the views call; it signs out once, with one "varnu-auth-changed". */
export function useSignOut(): () => Promise<{ ok: true }> {
  const client = useQueryClient();
  return useCallback(() => {
    // Forgotten before the tokens go: the tree the sign-out brings (and the automatic sign-in after it against a
    // local service) must find nothing of the last account.
    useAppStore.getState().forgetAccount();
    dropTypedAhead();
    // Fetches still on their way must not land in the next account's cache.
    void client.cancelQueries();
    client.clear();
    return backendApi.signOut();
  }, [client]);
}
