// What the composer holds of a turn not yet sent. It lives in the store, not in the composer: every change of
// the sign-in state (a renewed sign-in, an expired session) remounts the whole routed tree, and a draft kept in
// component state went with it. Drafts are kept per chat, as the quote is: text typed for one chat is never
// handed to another one opened later (from the Team page's "DM", say).
import type { SessionAgent } from '../api';

export interface ComposerDraft {
  text: string;
  /** The AI member the next message of this chat goes to ("@"). */
  routedAgent: SessionAgent | null;
  /** The workpack kind the next message of this chat carries. */
  workpack: string | null;
}

export const emptyDraft: ComposerDraft = { text: '', routedAgent: null, workpack: null };

/** Drafts by chat id; the draft typed while no chat is open yet has the key "". */
export type ComposerDrafts = Readonly<Record<string, ComposerDraft>>;

export const draftKey = (sessionId: string | null): string => sessionId ?? '';

/** The draft of a chat (the same object while it does not change, so a selector may return it). */
export function draftOf(drafts: ComposerDrafts, sessionId: string | null): ComposerDraft {
  return drafts[draftKey(sessionId)] ?? emptyDraft;
}

const isEmpty = (draft: ComposerDraft) => draft.text === '' && draft.routedAgent === null && draft.workpack === null;

/** The drafts with `patch` applied to one chat's; a draft left empty is dropped. */
export function patchDraftIn(
  drafts: ComposerDrafts,
  sessionId: string | null,
  patch: Partial<ComposerDraft>,
): ComposerDrafts {
  const key = draftKey(sessionId);
  const next = { ...draftOf(drafts, sessionId), ...patch };
  if (!isEmpty(next)) return { ...drafts, [key]: next };
  if (!(key in drafts)) return drafts;
  const rest = { ...drafts };
  delete rest[key];
  return rest;
}

/**
 * The draft typed while no chat was open belongs to the first chat that opens: the chat list's default pick
 * on a first start, the quick-drop chat of a first send. Text that chat already had comes first.
 */
export function adoptLooseDraft(drafts: ComposerDrafts, sessionId: string | null): ComposerDrafts {
  const loose = drafts[''];
  if (!loose || !sessionId) return drafts;
  const own = draftOf(drafts, sessionId);
  const text = own.text && loose.text ? `${own.text}\n${loose.text}` : own.text || loose.text;
  const rest = { ...drafts };
  delete rest[''];
  rest[sessionId] = {
    text,
    routedAgent: own.routedAgent ?? loose.routedAgent,
    workpack: own.workpack ?? loose.workpack,
  };
  return rest;
}

/** The browser-QA panel's fields: one set for the page, kept like the drafts. */
export interface BrowserQaFields {
  url: string;
  instruction: string;
  summary: string;
  sources: string;
  screenshots: string;
  failure: string;
}

export const emptyBrowserQaFields: BrowserQaFields = {
  url: '',
  instruction: '',
  summary: '',
  sources: '',
  screenshots: '',
  failure: '',
};
