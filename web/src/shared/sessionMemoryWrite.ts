// One AI member's entry written into a chat's session memory from a view, the way the member profile saves a
// growth profile or a skill contract, as a mutation: the change goes through the facade's read-merge-save,
// serialised per chat (take the change, re-read, apply, PATCH), the receipt follows (its failure never fails the
// write), what shows the entry is refreshed, and a toast says how it went. The pure merges live beside this
// (agentTraining.ts, pages/member/growth.ts).
import { useCallback } from 'react';
import type { QueryKey } from '@tanstack/react-query';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { backendApi, invalidateRoots, type SessionMemoryChange, type ToolResultReceipt } from '../api';
import { useAppStore, useToast } from '../store';
import { useWriteMarker } from './writeMarker';

export interface SessionMemoryWrite {
  change: SessionMemoryChange;
  receipt: ToolResultReceipt;
  /** The keys refreshed (and waited for) after the write. */
  refresh: readonly QueryKey[];
  /** Texts in the locale of the moment the write started. */
  success: string;
  /** Followed by the failure's text form. */
  failure: string;
}

export interface SessionMemoryWriter {
  saving: boolean;
  /** Writes into `sessionId`'s memory; without a chat it only shows `noChat` as an error. */
  write: (sessionId: string | null, noChat: string, write: SessionMemoryWrite) => Promise<void>;
}

export function useSessionMemoryWrite(): SessionMemoryWriter {
  const base = useAppStore((state) => state.backendUrl);
  const queryClient = useQueryClient();
  const toast = useToast();
  const saving = useWriteMarker<boolean>();
  const { mutateAsync } = useMutation({
    ...saving.marked(() => true),
    mutationFn: async ({ chat, entry }: { chat: string; entry: SessionMemoryWrite }) => {
      await backendApi.updateSessionMemory(base, chat, entry.change);
      await backendApi.postSessionToolResult(base, chat, entry.receipt).catch(() => undefined);
    },
    onSuccess: async (_none, { entry }) => {
      await invalidateRoots(queryClient, ...entry.refresh);
      toast.success(entry.success);
    },
    onError: (error, { entry }) => toast.error(entry.failure + String(error)),
  });
  const write = useCallback(
    async (sessionId: string | null, noChat: string, entry: SessionMemoryWrite) => {
      if (!sessionId) {
        toast.error(noChat);
        return;
      }
      await mutateAsync({ chat: sessionId, entry }).catch(() => undefined);
    },
    [mutateAsync, toast],
  );
  return { saving: saving.busy, write };
}
