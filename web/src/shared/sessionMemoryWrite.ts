// One AI member's entry written into a chat's session memory from a view, the way the member profile saves a
// growth profile or a skill contract, as one write (`useWrite`): the change goes through the facade's read-merge-save,
// serialised per chat (take the change, re-read, apply, PATCH), the receipt follows (its failure never fails the
// write), what shows the entry is refreshed, and a toast says how it went. The pure merges live beside this
// (agentTraining.ts, pages/member/growth.ts).
import { useCallback } from 'react';
import type { QueryKey } from '@tanstack/react-query';
import { backendApi, type SessionMemoryChange, type ToolResultReceipt } from '../api';
import { useAppStore, useToast } from '../store';
import { useWrite } from './useWrite';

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
  const toast = useToast();
  const saving = useWrite({
    toasts: toast,
    send: async ({ chat, entry }: { chat: string; entry: SessionMemoryWrite }) => {
      await backendApi.updateSessionMemory(base, chat, entry.change);
      await backendApi.postSessionToolResult(base, chat, entry.receipt).catch(() => undefined);
    },
    refresh: (_none, { entry }) => entry.refresh,
    success: (_none, { entry }) => entry.success,
    failure: (error, { entry }) => entry.failure + String(error),
  });
  const { run } = saving;
  const write = useCallback(
    async (sessionId: string | null, noChat: string, entry: SessionMemoryWrite) => {
      if (!sessionId) {
        toast.error(noChat);
        return;
      }
      await run({ chat: sessionId, entry });
    },
    [run, toast],
  );
  return { saving: saving.busy, write };
}
