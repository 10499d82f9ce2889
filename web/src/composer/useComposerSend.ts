// The composer's send: one write (`useWrite`), started by the send button, the keys and a phone's trailing newline; plus
// finding the chat to send into and refreshing it, which browser QA shares. Its busy marker is the store's send
// in flight, not the composer's own state: a composer mounted while a send runs (a renewed sign-in remounts the
// routed tree, and clears the cache the mutation ran in) shows it running and starts no second one.
//
// A send carries what its press saw: the chat, the quote, the routed member, the workpack and the tray items of
// that moment (`PressView`); a press on the button waits only for the keys typed before it, which complete the
// text. Its answer empties only what it carried, and leaves alone what the user chose since, or elsewhere.
import { useCallback, useEffect, type KeyboardEvent } from 'react';
import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import {
  accountScope,
  backendApi,
  describeError,
  invalidateRoots,
  queryRoots,
  sessionQueries,
  type AccountScope,
  type SessionAgent,
} from '../api';
import { isCompositionKey } from '../keys';
import { announce, useAppStore, useTexts, type DropItem, type ReplyTarget, type SendInFlight } from '../store';
import { composerTexts as T } from '../store/texts';
import { useWrite } from '../shared/useWrite';
import { detectMention, messageText, textAfterSend, visibleItems } from './composerLogic';
import type { ComposerDraftState } from './useComposerDraft';

/** What a press on Send (or a sending key) saw; the text alone is read when the keys before the press are in. */
export interface PressView {
  /** The account signed in at the press: a press still waiting when it signs out sends nothing. */
  scope: AccountScope;
  /** The chat open at the press; none: the quick-drop chat, found or made for the send. */
  sessionId: string | null;
  reply: ReplyTarget | null;
  routed: SessionAgent | null;
  workpack: string | null;
  /** The tray items shown at the press. */
  taken: DropItem[];
}

/** What one send takes: its press's view and the text; the store holds it while it runs. */
interface Turn extends SendInFlight {
  view: PressView;
}

/**
 * Whether the focus is still where a send leaves it: in the input's row (the input, the button) or nowhere. A field
 * the user went on to type in while the send ran (the search, another input) keeps it.
 */
function focusLeftAtInput(input: HTMLElement | null): boolean {
  const active = document.activeElement;
  if (!active || active === document.body) return true;
  return Boolean(input?.parentElement?.contains(active));
}

export function useComposerSend(draft: ComposerDraftState) {
  const t = useTexts();
  const queryClient = useQueryClient();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setCurrent = useAppStore((s) => s.setCurrent);
  const setReplyingTo = useAppStore((s) => s.setReplyingTo);
  const { inputRef, textRef, isMobile, patchDraft, setMentionQuery, focusInput } = draft;

  const obtainSession = useCallback(
    async (scope: AccountScope = accountScope()): Promise<string> => {
      const current = useAppStore.getState().currentSessionId;
      if (current) return current;
      const found = await scope.guard(backendApi.ensureQuickdropSession(backendUrl));
      // With its project too: otherwise drops and project memory still look at the previous project. A chat the
      // user opened meanwhile stays open: the quick-drop chat was for the press that saw none.
      if (useAppStore.getState().currentSessionId === null) {
        setCurrent(
          found.projectId ? { sessionId: found.sessionId, projectId: found.projectId } : { sessionId: found.sessionId },
        );
      }
      return found.sessionId;
    },
    [backendUrl, setCurrent],
  );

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
    send: async ({ text: value, view }: Turn, scope) => {
      const { taken, routed, workpack: kind } = view;
      // Into the chat of the press without awaiting anything first: the request leaves before the busy state
      // renders. A press that saw no chat sends into the quick-drop chat, whatever is open by then.
      const id = view.sessionId || (await obtainSession(scope));
      await backendApi.sendQuickMessage(backendUrl, id, {
        text: messageText(value, view.reply, t(T.dropOnly)),
        itemIds: taken.map((item) => item.serverId).filter((serverId): serverId is string => Boolean(serverId)),
        ...(routed ? { sessionAgentId: routed.agentId, targetAgentName: routed.name } : {}),
        recipientMode: routed ? 'MENTIONED' : 'ALL',
        chatScope: routed ? 'DIRECT' : 'SESSION',
        ...(kind ? { workPackageKind: kind, requireConfirmation: kind === 'human_confirm' } : {}),
      });
      return id;
    },
    settle: (id, { text: value, view }) => {
      // Empty only what was sent: text typed, items added, a quote, member or workpack chosen during a slow send
      // stay, and so does all that was chosen in another chat since. The input is the one of the composer that
      // started the send, none once that one unmounted; the draft then holds the text. (A sign-out meanwhile
      // ended this send's account: nothing here runs then.)
      const state = useAppStore.getState();
      const input = inputRef.current;
      const left = textAfterSend(input ? input.value : state.draft.text, value);
      if (input) input.value = left;
      const here = state.currentSessionId === id;
      patchDraft({
        text: left,
        ...(here && state.draft.routedAgent === view.routed ? { routedAgent: null } : {}),
        ...(here && state.draft.workpack === view.workpack ? { workpack: null } : {}),
      });
      setMentionQuery(left === '' ? null : detectMention(left, left.length));
      const takenIds = new Set(view.taken.map((item) => item.id));
      useAppStore.setState((s) => ({ items: s.items.filter((item) => !takenIds.has(item.id)) }));
      if (view.reply !== null && state.replyingTo === view.reply) setReplyingTo(null);
      if (isMobile) inputRef.current?.blur();
      else if (here && focusLeftAtInput(input)) focusInput();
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

  /** What a press sees now. */
  const capture = useCallback((): PressView => {
    const state = useAppStore.getState();
    return {
      scope: accountScope(),
      sessionId: state.currentSessionId,
      reply: state.replyingTo,
      routed: state.draft.routedAgent,
      workpack: state.draft.workpack,
      taken: visibleItems(state.items, state.currentSessionId),
    };
  }, []);

  /** Sends the input's text with what the press saw (by default, what is there now). */
  const send = useCallback(
    (seen?: PressView) => {
      const view = seen ?? capture();
      if (view.scope.ended) return;
      const el = inputRef.current;
      const value = el ? el.value : textRef.current;
      const state = useAppStore.getState();
      // The items the press saw, as they are now: one that finished uploading meanwhile carries its id.
      const taken = view.taken.map((item) => state.items.find((now) => now.id === item.id) ?? item);
      if ((value.trim() === '' && taken.length === 0) || state.sendInFlight !== null) return;
      void run({ text: value, view: { ...view, taken } });
      announce(t(T.handingOff));
    },
    [capture, inputRef, textRef, run, t],
  );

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
    if (event.key !== 'Enter' || isCompositionKey(event.nativeEvent)) return;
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

  return { sending: busy, send, capture, onKeyDown, obtainSession, refreshChat };
}
