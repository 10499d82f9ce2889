// The writes of the inline cards: an approval decision and a source action, each followed by the
// refreshes it calls for and a toast once they have finished. A failed write changes nothing and
// says nothing: the card stays as it was and the next poll decides what it shows.
import { useCallback } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { invalidateRoots, queryRoots, refreshAfterCardAction } from '../api/queries';
import { toast, useAppStore, useTexts } from '../store';
import { cardTexts as T } from '../store/texts';
import { backendApi } from './service';

// Read at the moment of the action: the current chat may have changed since the render.
function selection() {
  const state = useAppStore.getState();
  return { backendUrl: state.backendUrl, projectId: state.currentProjectId, sessionId: state.currentSessionId };
}

export function useCardActions() {
  const client = useQueryClient();
  const t = useTexts();

  const decide = useCallback(
    async (approvalId: string, decision: 'approve' | 'reject') => {
      const { backendUrl } = selection();
      try {
        await backendApi.decideApproval(backendUrl, approvalId, decision);
      } catch {
        return;
      }
      await Promise.all([
        refreshAfterCardAction(client, backendUrl, selection().sessionId),
        invalidateRoots(client, queryRoots.approvals),
      ]);
      toast.success(t(decision === 'approve' ? T.approved : T.rejected));
    },
    [client, t],
  );

  const runSource = useCallback(
    async (sourceId: string, action: 'summarize' | 'save', title: string, url: string | undefined) => {
      const { backendUrl, projectId, sessionId } = selection();
      try {
        await backendApi.sourceAction(backendUrl, sourceId, action, {
          sessionId: sessionId ?? undefined,
          projectId: projectId ?? undefined,
          title,
          url,
        });
      } catch {
        return;
      }
      await refreshAfterCardAction(client, backendUrl, sessionId);
      toast.success(t(action === 'save' ? T.savedToMemory : T.sourceTaskQueued));
    },
    [client, t],
  );

  return { decide, runSource };
}
