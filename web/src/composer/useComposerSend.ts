// The composer's send: one write (`useWrite`), started by the send button, the keys and a phone's trailing newline; plus
// finding the chat to send into and refreshing it, which browser QA shares. Its busy marker is the store's send
// in flight, not the composer's own state: a composer mounted while a send runs (a renewed sign-in remounts the
// routed tree, and clears the cache the mutation ran in) shows it running and starts no second one.
import { useCallback, useEffect, type KeyboardEvent } from 'react';
import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { backendApi, describeError, invalidateRoots, queryRoots, sessionQueries, type SessionAgent } from '../api';
import { announce, useAppStore, useTexts, type DropItem, type SendInFlight } from '../store';
import { composerTexts as T } from '../store/texts';
import { useWrite } from '../shared/useWrite';
import { detectMention, messageText, textAfterSend, visibleItems } from './composerLogic';
import type { ComposerDraftState } from './useComposerDraft';

/** What one send takes, as it stood when the send started; the store holds it while it runs. */
interface Turn extends SendInFlight {
  taken: DropItem[];
  routed: SessionAgent | null;
  workpack: string | null;
}

export function useComposerSend(draft: ComposerDraftState) {
  const t = useTexts();
  const queryClient = useQueryClient();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setCurrent = useAppStore((s) => s.setCurrent);
  const setReplyingTo = useAppStore((s) => s.setReplyingTo);
  const { inputRef, textRef, isMobile, routedAgent, workpack, patchDraft, setMentionQuery, focusInput } = draft;

  const obtainSession = useCallback(async (): Promise<string> => {
    const current = useAppStore.getState().currentSessionId;
    if (current) return current;
    const found = await backendApi.ensureQuickdropSession(backendUrl);
    // With its project too: otherwise drops and project memory still look at the previous project.
    setCurrent(
      found.projectId ? { sessionId: found.sessionId, projectId: found.projectId } : { sessionId: found.sessionId },
    );
    return found.sessionId;
  }, [backendUrl, setCurrent]);

  const refreshChat = useCallback(
    (id: string, extra: readonly QueryKey[] = []) =>
      invalidateRoots(
        queryClient,
        sessionQueries.detail(backendUrl, id).queryKey,
        sessionQueries.tasks(backendUrl, id).queryKey,
        ...extra,
      ),
    [queryClient, backendUrl],
  );

  // The marker is set as the write starts, before its first asynchronous step: a second start in the same tick
  // (the button's press and click, a key repeat, a phone's newline) finds it and is refused. It is cleared as
  // the send ends, refreshes included, even when the composer that started it is gone.
  const startSend = useAppStore((s) => s.startSend);
  const endSend = useAppStore((s) => s.endSend);
  const { run } = useWrite({
    hold: { running: () => useAppStore.getState().sendInFlight !== null, start: startSend, end: endSend },
    send: async ({ text: value, taken, routed, workpack: kind }: Turn) => {
      // Into the open chat without awaiting anything first (as obtainSession would find it): the request leaves
      // before the busy state renders.
      const id = useAppStore.getState().currentSessionId || (await obtainSession());
      const reply = useAppStore.getState().replyingTo;
      await backendApi.sendQuickMessage(backendUrl, id, {
        text: messageText(value, reply, t(T.dropOnly)),
        itemIds: taken.map((item) => item.serverId).filter((serverId): serverId is string => Boolean(serverId)),
        ...(routed ? { sessionAgentId: routed.agentId, targetAgentName: routed.name } : {}),
        recipientMode: routed ? 'MENTIONED' : 'ALL',
        chatScope: routed ? 'DIRECT' : 'SESSION',
        ...(kind ? { workPackageKind: kind, requireConfirmation: kind === 'human_confirm' } : {}),
      });
      return id;
    },
    settle: (_id, turn) => {
      const { text: value, taken } = turn;
      // Empty only what was sent: text typed and items added during a slow send stay. The input is the one of
      // the composer that started the send, none once that one unmounted; the draft then holds the text. A
      // sign-out meanwhile forgot this send with the draft it came from: what the next user typed stays.
      if (useAppStore.getState().sendInFlight === turn) {
        const input = inputRef.current;
        const left = textAfterSend(input ? input.value : useAppStore.getState().draft.text, value);
        if (input) input.value = left;
        patchDraft({ text: left, routedAgent: null, workpack: null });
        setMentionQuery(left === '' ? null : detectMention(left, left.length));
      }
      const takenIds = new Set(taken.map((item) => item.id));
      useAppStore.setState((s) => ({ items: s.items.filter((item) => !takenIds.has(item.id)) }));
      setReplyingTo(null);
      if (isMobile) inputRef.current?.blur();
      else focusInput();
    },
    refresh: (id) => refreshChat(id, [queryRoots.workspaceHome]),
    done: () => announce(t(T.handedOff)),
    success: () => t(T.handedOff),
    failure: (error) => {
      const message = `${t(T.sendFailed)}${describeError(error)}`;
      announce(message);
      return message;
    },
  });

  const send = useCallback(() => {
    const el = inputRef.current;
    const value = el ? el.value : textRef.current;
    const state = useAppStore.getState();
    const taken: DropItem[] = visibleItems(state.items, state.currentSessionId);
    if ((value.trim() === '' && taken.length === 0) || state.sendInFlight !== null) return;
    void run({ text: value, taken, routed: routedAgent, workpack });
    announce(t(T.handingOff));
  }, [inputRef, textRef, run, routedAgent, workpack, t]);

  // A trailing newline typed on a phone asks for a send once there is something to send.
  const { newlineSendRequested, setNewlineSendRequested, text, shownItems } = draft;
  const busy = useAppStore((s) => s.sendInFlight !== null);
  useEffect(() => {
    if (!newlineSendRequested || busy) return undefined;
    if (text.trim() === '' && shownItems.length === 0) return undefined;
    // The request is cleared with the send itself: clearing it here would re-render and cancel the timer.
    const timer = window.setTimeout(() => {
      setNewlineSendRequested(false);
      send();
    }, 0);
    return () => window.clearTimeout(timer);
  }, [newlineSendRequested, busy, text, shownItems.length, send, setNewlineSendRequested]);

  const { keyedNewline } = draft;
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter') return;
    // The Enter that ends an input-method composition only commits the composed text.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    if ((isMobile && !event.shiftKey) || event.metaKey || event.ctrlKey) {
      event.preventDefault();
      send();
      return;
    }
    // Shift+Enter (and a desktop's Enter) is a newline even at the end of the text: the change it makes
    // must not pass for a keyboard app's trailing newline, which sends.
    if (isMobile) {
      keyedNewline.current = true;
      window.setTimeout(() => (keyedNewline.current = false), 0);
    }
  };

  return { sending: busy, send, onKeyDown, obtainSession, refreshChat };
}
