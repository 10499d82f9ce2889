// What the composer holds of a turn not yet sent. It lives in the store, not in the composer: every change of
// the sign-in state (a renewed sign-in, an expired session) remounts the whole routed tree, and a draft kept in
// component state went with it. There is one draft, as the composer always had one text: it stays across a
// change of chat, while the mention and the workpack, chosen for one chat, go with it (the store's setCurrent).
import type { SessionAgent } from '../api';

export interface ComposerDraft {
  text: string;
  /** The AI member the next message goes to ("@"). */
  routedAgent: SessionAgent | null;
  /** The workpack kind the next message carries. */
  workpack: string | null;
}

export const emptyDraft: ComposerDraft = { text: '', routedAgent: null, workpack: null };

/**
 * A send on its way, with the text it took from the draft. Kept here because a composer mounted while it runs
 * (the remount of a renewed sign-in) must show it running and refuse a second one: the composer that started it
 * is gone, and the cache the mutation ran in was cleared.
 */
export interface SendInFlight {
  text: string;
}

/** The browser-QA panel's fields: one set for the page, kept like the draft. */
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
