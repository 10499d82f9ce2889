// The writes of the inline cards: an approval decision and a source action, each followed by the
// refreshes it calls for and a toast once they have finished. A failed write changes nothing and
// says nothing: the card stays as it was and the next poll decides what it shows.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { invalidateRoots, queryRoots, refreshAfterCardAction } from '../api/queries';
import { toast, useAppStore, useTexts } from '../store';
import { cardTexts as T } from '../store/texts';
import { backendApi } from './service';

// Read at the moment of the action: the current chat may have changed since the render.
function selection() {
  const state = useAppStore.getState();
  return { backendUrl: state.backendUrl, projectId: state.currentProjectId, sessionId: state.currentSessionId };
}

type Selection = ReturnType<typeof selection>;

interface Decision {
  at: Selection;
  approvalId: string;
  decision: 'approve' | 'reject';
}

interface SourceRun {
  at: Selection;
  sourceId: string;
  action: 'summarize' | 'save';
  title: string;
  url: string | undefined;
}

// Neither write has a busy state: the card's buttons stay as they are while one runs.
export function useCardActions() {
  const client = useQueryClient();
  const t = useTexts();

  const decision = useMutation({
    mutationFn: ({ at, approvalId, decision: choice }: Decision) =>
      backendApi.decideApproval(at.backendUrl, approvalId, choice),
    // The chat refreshed is the one current when the decision is answered.
    onSuccess: async (_answer, { at, decision: choice }) => {
      await Promise.all([
        refreshAfterCardAction(client, at.backendUrl, selection().sessionId),
        invalidateRoots(client, queryRoots.approvals),
      ]);
      toast.success(t(choice === 'approve' ? T.approved : T.rejected));
    },
  });

  const source = useMutation({
    mutationFn: ({ at, sourceId, action, title, url }: SourceRun) =>
      backendApi.sourceAction(at.backendUrl, sourceId, action, {
        sessionId: at.sessionId ?? undefined,
        projectId: at.projectId ?? undefined,
        title,
        url,
      }),
    onSuccess: async (_answer, { at, action }) => {
      await refreshAfterCardAction(client, at.backendUrl, at.sessionId);
      toast.success(t(action === 'save' ? T.savedToMemory : T.sourceTaskQueued));
    },
  });

  const decide = (approvalId: string, choice: 'approve' | 'reject') =>
    decision.mutate({ at: selection(), approvalId, decision: choice });
  const runSource = (sourceId: string, action: 'summarize' | 'save', title: string, url: string | undefined) =>
    source.mutate({ at: selection(), sourceId, action, title, url });

  return { decide, runSource };
}
