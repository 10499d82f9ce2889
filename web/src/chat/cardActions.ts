// The writes of the inline cards: an approval decision and a source action, each followed by the
// refreshes it calls for and a toast once they have finished. A failed write changes nothing and
// says nothing: the card stays as it was and the next poll decides what it shows.
import { useQueryClient } from '@tanstack/react-query';
import { invalidateRoots, queryRoots, refreshAfterCardAction } from '../api/queries';
import { useAppStore, useTexts } from '../store';
import { useWrite } from '../shared/useWrite';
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

// Neither write has a busy state: the card's buttons stay as they are while one runs, and a second press
// sends again.
export function useCardActions() {
  const client = useQueryClient();
  const t = useTexts();

  const decision = useWrite({
    again: true,
    send: ({ at, approvalId, decision: choice }: Decision) =>
      backendApi.decideApproval(at.backendUrl, approvalId, choice),
    // The chat refreshed is the one current when the decision is answered.
    refresh: (_answer, { at }) =>
      Promise.all([
        refreshAfterCardAction(client, at.backendUrl, selection().sessionId),
        invalidateRoots(client, queryRoots.approvals),
      ]),
    success: (_answer, { decision: choice }) => t(choice === 'approve' ? T.approved : T.rejected),
  });

  const source = useWrite({
    again: true,
    send: ({ at, sourceId, action, title, url }: SourceRun) =>
      backendApi.sourceAction(at.backendUrl, sourceId, action, {
        sessionId: at.sessionId ?? undefined,
        projectId: at.projectId ?? undefined,
        title,
        url,
      }),
    refresh: (_answer, { at }) => refreshAfterCardAction(client, at.backendUrl, at.sessionId),
    success: (_answer, { action }) => t(action === 'save' ? T.savedToMemory : T.sourceTaskQueued),
  });

  const decide = (approvalId: string, choice: 'approve' | 'reject') =>
    void decision.run({ at: selection(), approvalId, decision: choice });
  const runSource = (sourceId: string, action: 'summarize' | 'save', title: string, url: string | undefined) =>
    void source.run({ at: selection(), sourceId, action, title, url });

  return { decide, runSource };
}
