// One AI member's entry written into a chat's session memory from a view, the way the member profile saves a
// growth profile or a skill contract: the change goes through the serialised read-merge-save of the facade,
// the receipt follows (its failure never fails the write), what shows the entry is refreshed, and a toast says
// how it went. The pure merges live beside this (agentTraining.ts, pages/member/growth.ts).
import { useCallback, useState } from 'react';
import type { QueryKey } from '@tanstack/react-query';
import { useQueryClient } from '@tanstack/react-query';
import { backendApi, invalidateRoots, type SessionMemoryChange, type ToolResultReceipt } from '../api';
import { useAppStore, useToast } from '../store';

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
  const [saving, setSaving] = useState(false);
  const write = useCallback(
    async (
      sessionId: string | null,
      noChat: string,
      { change, receipt, refresh, success, failure }: SessionMemoryWrite,
    ) => {
      if (!sessionId) {
        toast.error(noChat);
        return;
      }
      setSaving(true);
      try {
        await backendApi.updateSessionMemory(base, sessionId, change);
        await backendApi.postSessionToolResult(base, sessionId, receipt).catch(() => undefined);
        await invalidateRoots(queryClient, ...refresh);
        toast.success(success);
      } catch (error) {
        toast.error(failure + String(error));
      } finally {
        setSaving(false);
      }
    },
    [base, queryClient, toast],
  );
  return { saving, write };
}
