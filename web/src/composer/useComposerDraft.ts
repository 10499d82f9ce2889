// The turn being written in the composer: the draft (kept in the store, so a renewed sign-in's remount loses
// nothing), the mention being typed, and what the input element does on its own (prefill, keys typed before it
// mounted, the value poll, growing with its text).
//
// A key costs the page what it costs a plain textarea. The engine queues keys and clicks apart, so whatever a key
// costs decides how far a click overtakes the keys before it. The input element holds the text; each key copies
// it to the store's draft (one write nobody renders), and the composer renders again only when the text turns
// blank or not. Text put into the draft by others (a sign-out's forgetting) is copied back into the element.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { agentQueries, type SessionAgent } from '../api';
import { holdTypedAhead, takeTypedAhead, toast, useAppStore, useTexts } from '../store';
import { composerTexts as T } from '../store/texts';
import { subscribeToPrefill, takeStoredPrefill } from '../shared/composePrefill';
import { focusComposerEvent, useFocusRequest } from '../shared/windowEvents';
import {
  appendTranscript,
  detectMention,
  detectMobile,
  detectTouchFirst,
  insertMention,
  isInsertion,
  maxInputHeightPx,
  mentionCandidates,
  minInputHeightPx,
  mobileQuery,
  visibleItems,
} from './composerLogic';

const valuePollMs = 250;
const noAgents: SessionAgent[] = [];

function useIsMobile(): boolean {
  const [mobile, setMobile] = useState(detectMobile);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return undefined;
    let media: MediaQueryList;
    try {
      media = window.matchMedia(mobileQuery);
    } catch {
      return undefined;
    }
    const onChange = () => setMobile(detectMobile());
    media.addEventListener?.('change', onChange);
    return () => media.removeEventListener?.('change', onChange);
  }, []);
  return mobile;
}

/**
 * Growing input: one row at rest, up to 160 px. Its height follows the content after every change. A change that
 * only inserts text (typing, a paste at the caret) can only grow it, so it is measured as it stands; any other
 * (a deletion, a selection typed or pasted over, a replaced text) may leave fewer lines and is measured from one
 * row up, which takes the page's layout twice.
 */
function fitHeight(el: HTMLTextAreaElement, mayShrink: boolean): void {
  if (mayShrink) el.style.height = 'auto';
  const height = `${Math.max(minInputHeightPx, Math.min(el.scrollHeight, maxInputHeightPx))}px`;
  if (el.style.height !== height) el.style.height = height;
}

/** Focuses the input with the caret at the end of the whole text. */
function focusAtEnd(el: HTMLTextAreaElement): void {
  el.focus();
  const end = el.value.length;
  try {
    el.setSelectionRange(end, end);
  } catch {
    // Some inputs refuse a selection; focus is what matters.
  }
}

export function useComposerDraft() {
  const t = useTexts();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const items = useAppStore((s) => s.items);
  const clearItems = useAppStore((s) => s.clearItems);
  const isMobile = useIsMobile();

  const hasText = useAppStore((s) => s.draft.text.trim() !== '');
  const routedAgent = useAppStore((s) => s.draft.routedAgent);
  const workpack = useAppStore((s) => s.draft.workpack);
  const patchDraft = useAppStore((s) => s.patchDraft);
  const setText = useCallback(
    (next: string) => {
      if (useAppStore.getState().draft.text !== next) patchDraft({ text: next });
    },
    [patchDraft],
  );
  const setRoutedAgent = useCallback((agent: SessionAgent | null) => patchDraft({ routedAgent: agent }), [patchDraft]);
  const setWorkpack = useCallback((kind: string | null) => patchDraft({ workpack: kind }), [patchDraft]);
  const [mentionQuery, setMentionState] = useState<string | null>(null);
  // Set only when it changes: a key that leaves it as it was renders nothing (React may render once more for an
  // equal state right after a change).
  const mentionNow = useRef<string | null>(null);
  const setMentionQuery = useCallback((query: string | null) => {
    if (mentionNow.current === query) return;
    mentionNow.current = query;
    setMentionState(query);
  }, []);
  const [newlineSendRequested, setNewlineSendRequested] = useState(false);

  const inputRef = useRef<HTMLTextAreaElement | null>(null);
  // The draft's text as it is now (read, never held: the composer does not render at every key).
  const textRef = useMemo(
    () => ({
      get current() {
        return useAppStore.getState().draft.text;
      },
    }),
    [],
  );
  // The text as of this render, for what needs only whether it is blank (the composer renders when that changes).
  const text = useAppStore.getState().draft.text;
  const initialText = useRef(text).current;

  const agents = useQuery({ ...agentQueries.board(backendUrl, sessionId, 'chat'), enabled: sessionId !== null });
  const agentList = sessionId !== null && agents.data ? agents.data : noAgents;
  const candidates = useMemo(() => mentionCandidates(agentList, mentionQuery), [agentList, mentionQuery]);
  const shownItems = useMemo(() => visibleItems(items, sessionId), [items, sessionId]);

  const focusInput = useCallback(() => {
    window.requestAnimationFrame(() => {
      if (inputRef.current) focusAtEnd(inputRef.current);
    });
  }, []);

  const replaceText = useCallback(
    (next: string) => {
      const el = inputRef.current;
      if (el) {
        el.value = next;
        fitHeight(el, true);
      }
      setText(next);
      setMentionQuery(detectMention(next, next.length));
      focusInput();
    },
    [focusInput, setText, setMentionQuery],
  );

  // ---- Text changes ----
  // Set by a Shift+Enter on a phone for the rest of its task, in which the input events of its change come.
  const keyedNewline = useRef(false);
  const restartPoll = useRef<() => void>(() => undefined);
  const takeValue = useCallback(
    (raw: string) => {
      let value = raw;
      const el = inputRef.current;
      if (isMobile && !keyedNewline.current && /\n+$/u.test(value)) {
        value = value.replace(/\n+$/u, '');
        if (el) el.value = value;
        setNewlineSendRequested(true);
      }
      const before = useAppStore.getState().draft.text;
      if (value === before) return;
      setText(value);
      if (el) fitHeight(el, !isInsertion(before, value));
      const caret = el && el.value === value ? el.selectionStart : null;
      setMentionQuery(detectMention(value, caret));
      restartPoll.current();
    },
    [isMobile, setText, setMentionQuery],
  );

  // Some input paths (dictation, assistive tools) change the value without an event. They write into the
  // focused field of the focused window, so the poll runs only while the input has the focus, the window has it
  // and is shown: an idle window wakes for nothing (the poll's wakes cost an unfocused window as much as its
  // chat's polling). The element keeps its focus while another window has it, so the window's own counts too.
  const [polling, setPolling] = useState(false);
  useEffect(() => {
    const el = inputRef.current;
    if (!el) return undefined;
    const update = () =>
      setPolling(document.activeElement === el && document.hasFocus() && document.visibilityState !== 'hidden');
    update();
    el.addEventListener('focus', update);
    el.addEventListener('blur', update);
    window.addEventListener('focus', update);
    window.addEventListener('blur', update);
    document.addEventListener('visibilitychange', update);
    return () => {
      el.removeEventListener('focus', update);
      el.removeEventListener('blur', update);
      window.removeEventListener('focus', update);
      window.removeEventListener('blur', update);
      document.removeEventListener('visibilitychange', update);
    };
  }, []);
  // Restarted at every change of the text, as a timer of its own: no render for it. A poll that starts looks at
  // once, for what changed while it rested.
  useEffect(() => {
    if (!polling) return undefined;
    let timer = 0;
    const look = () => {
      const el = inputRef.current;
      if (el && el.value !== textRef.current) takeValue(el.value);
    };
    const start = () => {
      window.clearInterval(timer);
      timer = window.setInterval(look, valuePollMs);
    };
    start();
    look();
    restartPoll.current = start;
    return () => {
      restartPoll.current = () => undefined;
      window.clearInterval(timer);
    };
  }, [polling, takeValue, textRef]);

  // Text the draft gets from elsewhere (a sign-out forgets it) shows in the input; a key's own copy is equal.
  useEffect(() => {
    const el = inputRef.current;
    if (!el) return undefined;
    fitHeight(el, true);
    // A resized window wraps the text anew: the input fits it again when its width changes (its height is ours).
    let width = el.clientWidth;
    const resized =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => {
            if (el.clientWidth === width) return;
            width = el.clientWidth;
            fitHeight(el, true);
          });
    resized?.observe(el);
    const unsubscribe = useAppStore.subscribe((state, previous) => {
      const next = state.draft.text;
      if (next === previous.draft.text || next === el.value) return;
      el.value = next;
      fitHeight(el, true);
      setMentionQuery(next === '' ? null : detectMention(next, next.length));
    });
    return () => {
      resized?.disconnect();
      unsubscribe();
    };
  }, [setMentionQuery]);

  // ---- Prefill and focus requests ----
  // Taken before the first paint: from a passive effect the text reached the state one render later, and a render
  // or a keystroke in between (a busy machine's first second) wrote over it with the empty input.
  useLayoutEffect(() => {
    const stored = takeStoredPrefill();
    if (stored) replaceText(stored);
    return subscribeToPrefill(replaceText);
  }, [replaceText]);
  useFocusRequest(focusComposerEvent, focusInput);

  // ---- Keys typed before it was there ----
  // A window invites typing before this input exists (a first start's sign-in, a renewed sign-in's check view):
  // what was typed at nothing meanwhile comes first, and on a desktop the input takes the focus before the first
  // paint, so the keys after it land here too. A focus somewhere else (a field, a drawer) is left alone.
  useLayoutEffect(() => {
    const release = holdTypedAhead();
    const typed = takeTypedAhead();
    const el = inputRef.current;
    if (typed && el) {
      const next = el.value + typed;
      el.value = next;
      fitHeight(el, false);
      setText(next);
      setMentionQuery(detectMention(next, next.length));
    }
    const active = document.activeElement;
    const free = active === null || active === document.body || active === document.documentElement;
    if (el && free && !detectTouchFirst()) focusAtEnd(el);
    return release;
  }, [setText, setMentionQuery]);

  // ---- A change of chat ----
  // The text stays; the store drops the mention, the workpack and the quote chosen for the chat before, and the
  // picker offered that chat's members.
  const lastSession = useRef(sessionId);
  useEffect(() => {
    const previous = lastSession.current;
    lastSession.current = sessionId;
    // As in the store, the quick-drop chat a first send makes current is no change of chat.
    if (previous === null || previous === sessionId) return;
    setMentionQuery(null);
  }, [sessionId, setMentionQuery]);

  // ---- Another chat's attachments ----
  useEffect(() => {
    if (!sessionId) return;
    if (items.some((item) => item.sessionId && item.sessionId !== sessionId)) {
      clearItems();
      toast.info(t(T.clearedOtherChat));
    }
  }, [sessionId, items, clearItems, t]);

  const chooseMention = (agent: SessionAgent) => {
    const el = inputRef.current;
    const current = el ? el.value : text;
    const caret = el ? el.selectionStart : null;
    const next = insertMention(current, caret, agent.name);
    if (el) {
      el.value = next;
      fitHeight(el, !isInsertion(current, next));
    }
    patchDraft({ text: next, routedAgent: agent });
    setMentionQuery(null);
    focusInput();
  };

  const onTranscript = (phrase: string, isFinal: boolean) => {
    if (!isFinal || !phrase.trim()) return;
    const el = inputRef.current;
    replaceText(appendTranscript(el ? el.value : textRef.current, phrase));
  };

  return {
    isMobile,
    text,
    hasText,
    initialText,
    textRef,
    routedAgent,
    workpack,
    patchDraft,
    setRoutedAgent,
    setWorkpack,
    mentionQuery,
    setMentionQuery,
    candidates,
    shownItems,
    inputRef,
    keyedNewline,
    newlineSendRequested,
    setNewlineSendRequested,
    focusInput,
    takeValue,
    chooseMention,
    onTranscript,
  };
}

export type ComposerDraftState = ReturnType<typeof useComposerDraft>;
