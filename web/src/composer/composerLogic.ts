// The composer's pure rules: mentions, the message text, the visible tray, dictation, URL lists.
import type { SessionAgent, ToolResultReceipt } from '../api';
import type { BilingualText, BrowserQaFields, DropItem, ReplyTarget } from '../store';
import { composerTexts as T } from '../store/texts';

export const maxMentionQuery = 32;
export const maxMentionCandidates = 8;
export const mobileQuery = '(max-width: 767px), (pointer: coarse)';
export const maxInputHeightPx = 160;
export const minInputHeightPx = 40;

/** True on a phone-sized or touch-first screen, or on a mobile user agent. */
export function detectMobile(): boolean {
  let media: boolean;
  try {
    media = typeof window.matchMedia === 'function' && window.matchMedia(mobileQuery).matches;
  } catch {
    media = false;
  }
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  return media || /android|iphone|ipad|ipod/i.test(agent);
}

/** True where typing goes through an on-screen keyboard (a touch-first screen, a mobile user agent): there the
 * input takes the focus only when asked, or the keyboard would cover the page. A narrow desktop window is not one.
 */
export function detectTouchFirst(): boolean {
  let coarse: boolean;
  try {
    coarse = typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
  } catch {
    coarse = false;
  }
  const agent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
  return coarse || /android|iphone|ipad|ipod/i.test(agent);
}

/** The characters after an "@" that ends the text before the caret, or none. */
export function detectMention(text: string, caret: number | null | undefined): string | null {
  const before = typeof caret === 'number' && caret >= 0 ? text.slice(0, caret) : text;
  const match = /(^|\s)@([^\s@]{0,32})$/u.exec(before);
  if (!match) return null;
  // The character class counts UTF-16 units; a query of 33+ real characters must still fail.
  if (Array.from(match[2]).length > maxMentionQuery) return null;
  return match[2];
}

/** The members whose name, source id or current task contains the query; the first 8. */
export function mentionCandidates(agents: readonly SessionAgent[], query: string | null): SessionAgent[] {
  if (query === null) return [];
  const needle = query.trim().toLowerCase();
  return agents
    .filter((agent) =>
      [agent.name, agent.sourceAgentId, agent.currentTaskTitle].some(
        (field) => typeof field === 'string' && field.toLowerCase().includes(needle),
      ),
    )
    .slice(0, maxMentionCandidates);
}

/**
 * Replaces the "@query" before the caret (and the blank in front of it) by that blank, "@", the
 * name and one blank; the text behind the caret stays.
 */
export function insertMention(text: string, caret: number | null | undefined, name: string): string {
  const at = typeof caret === 'number' && caret >= 0 ? caret : text.length;
  const before = text.slice(0, at);
  const after = text.slice(at);
  const match = /(^|\s)@([^\s@]{0,32})$/u.exec(before);
  if (!match) return `${before}@${name} ${after}`;
  const head = before.slice(0, match.index);
  return `${head}${match[1]}@${name} ${after}`;
}

/** Tray items that belong to the open chat (all of them while none is open). */
export function visibleItems(items: readonly DropItem[], sessionId: string | null): DropItem[] {
  if (!sessionId) return items.slice();
  return items.filter((item) => !item.sessionId || item.sessionId === sessionId);
}

/** The text sent for one turn: the quote, a blank line and the typed text, or the drop-only text. */
export function messageText(value: string, reply: ReplyTarget | null, dropOnly: string): string {
  const trimmed = value.trim();
  if (reply) return `> ${reply.text}\n\n${trimmed}`;
  return trimmed || dropOnly;
}

/**
 * What the input keeps after a send of `sent` succeeded while the user went on typing: what came after the
 * sent text (the next send must not repeat it). A text that no longer starts with the sent one was edited
 * meanwhile and is kept whole.
 */
export function textAfterSend(current: string, sent: string): string {
  return current.startsWith(sent) ? current.slice(sent.length) : current;
}

/** Whether `after` is `before` with text inserted at one place (and nothing of it removed). */
export function isInsertion(before: string, after: string): boolean {
  if (after.length < before.length) return false;
  let head = 0;
  while (head < before.length && before.charCodeAt(head) === after.charCodeAt(head)) head += 1;
  return after.endsWith(before.slice(head));
}

/** The composer text with a final dictated phrase appended after one blank. */
export function appendTranscript(text: string, phrase: string): string {
  const addition = phrase.trim();
  if (!addition) return text;
  const head = text.replace(/\s+$/u, '');
  return head ? `${head} ${addition}` : addition;
}

/**
 * The fields a write-back's success empties: those still holding what it wrote. A field changed while it was on
 * its way holds the next finding, which the next write-back sends.
 */
export function writtenBackFields(now: BrowserQaFields, sent: BrowserQaFields): Partial<BrowserQaFields> {
  const patch: Partial<BrowserQaFields> = {};
  for (const key of ['summary', 'sources', 'screenshots', 'failure'] as const) {
    if (now[key] === sent[key]) patch[key] = '';
  }
  return patch;
}

/** Splits at every run of newlines and commas; pieces trimmed, empty ones dropped, order kept. */
export function splitUrlList(value: string): string[] {
  return value
    .split(/[\n\r,]+/u)
    .map((piece) => piece.trim())
    .filter((piece) => piece.length > 0);
}

/** The error text of a recognizer's error code. */
export function voiceErrorText(code: unknown): BilingualText {
  const key = String(code ?? '')
    .trim()
    .toLowerCase();
  switch (key) {
    case 'not-allowed':
    case 'permission-denied':
      return T.voiceBlocked;
    case 'no-speech':
      return T.voiceNoSpeech;
    case 'audio-capture':
      return T.voiceNoMic;
    case 'network':
      return T.voiceNetwork;
    default:
      return T.voiceFailed;
  }
}

export type BrowserMode = 'headed' | 'collect';

/** The "/browser_qa" message that queues a browser check. */
export function browserLaunchText(
  fields: Pick<BrowserQaFields, 'url' | 'instruction'>,
  mode: BrowserMode,
  pageUrl: string,
  pick: (entry: BilingualText) => string,
): { text: string; url: string } {
  const url = fields.url.trim() || pageUrl;
  const instruction = fields.instruction.trim() || pick(T.defaultInstruction);
  const modeName = pick(mode === 'headed' ? T.modeHeaded : T.modeCollect);
  return { url, text: `/browser_qa ${instruction}${pick(T.pageLine)}${url}${pick(T.modeLine)}${modeName}` };
}

/** The tool-result receipt of a browser check written back from the panel. */
export function browserReceipt(
  fields: BrowserQaFields,
  status: 'SUCCESS' | 'FAILED',
  pick: (entry: BilingualText) => string,
): ToolResultReceipt {
  const summary = fields.summary.trim();
  const failure = fields.failure.trim();
  const targetUrl = fields.url.trim();
  const sourceUrls = splitUrlList(fields.sources);
  const screenshotUrls = splitUrlList(fields.screenshots);
  return {
    title: pick(status === 'SUCCESS' ? T.receiptResult : T.receiptFailure),
    text: summary || failure,
    status,
    workPackageKind: 'browser_qa',
    toolName: 'varnu-browser-service',
    source: 'varnu-browser-service',
    browserService: true,
    browserMode: 'headed',
    captureMode: 'qa',
    ...(targetUrl ? { targetUrl } : {}),
    ...(failure ? { failureReason: failure } : {}),
    sourceUrls,
    screenshotUrls,
    sources: sourceUrls.map((url) => ({ title: url, url, summary: '' })),
  };
}
