// An AI member's private training record inside a chat's session memory, and the pure rules that
// the message menu (remember / correct / forget) and the member and growth pages share.
//
// The record lives at `preferredStyle.agentTraining[agentKey]`. Everything else in the document,
// other agents' records and unknown keys of a record, is carried over untouched.
import type { SessionMemory, SessionMemoryStyle } from '../api';

export type TrainingAction = 'remember' | 'correct' | 'forget';

export interface AgentTrainingRecord {
  agentId: string | null;
  agentName: string;
  updatedAt: string;
  summaryText: string;
  confirmedFacts: string[];
  openQuestions: string[];
  correctionNotes: string[];
  forgottenMessageIds: string[];
  suppressedTexts: string[];
  sourceMessageIds: string[];
  [key: string]: unknown;
}

export interface TrainingInput {
  action: TrainingAction;
  agentKey: string;
  agentId?: string | null;
  agentName: string;
  messageId: string;
  text: string;
}

export const trainingListFields = [
  'confirmedFacts',
  'openQuestions',
  'correctionNotes',
  'forgottenMessageIds',
  'suppressedTexts',
  'sourceMessageIds',
] as const;

export const excerptLimit = 240;

export type PlainObject = Record<string, unknown>;

/** The value itself when it is a plain object (not a list, not null), else none. */
export function asPlainObject(value: unknown): PlainObject | undefined {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return undefined;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null ? (value as PlainObject) : undefined;
}

/** A list of trimmed, non-empty strings; anything that is not a list becomes an empty one. */
export function cleanStringList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const out: string[] = [];
  for (const entry of value) {
    if (entry === null || entry === undefined) continue;
    const text = (typeof entry === 'string' ? entry : String(entry)).trim();
    if (text) out.push(text);
  }
  return out;
}

/** Adds the trimmed entry unless it is blank or already present ignoring case. Mutates `list`. */
export function pushUniqueText(list: string[], entry: string): string[] {
  const text = entry.trim();
  if (!text) return list;
  const lower = text.toLowerCase();
  if (!list.some((existing) => existing.toLowerCase() === lower)) list.push(text);
  return list;
}

/** The trimmed text, cut to its first 240 characters (trailing blanks dropped) plus "...". */
export function trainingExcerpt(text: string): string {
  const trimmed = text.trim();
  const chars = Array.from(trimmed);
  if (chars.length <= excerptLimit) return trimmed;
  return `${chars.slice(0, excerptLimit).join('').trimEnd()}...`;
}

/** The summary line an action appends to the record (Chinese whatever the locale). */
export function trainingSummaryLine(action: TrainingAction, agentName: string): string {
  switch (action) {
    case 'remember':
      return `${agentName} 需要把这条内容作为专属偏好、边界或判断依据。`;
    case 'correct':
      return `${agentName} 收到一条纠正信号，后续回答要避免复用这条旧判断。`;
    case 'forget':
      return `${agentName} 收到一条遗忘信号，后续不要再把这条内容当作依据。`;
  }
}

/** The `agentTraining` map of a document, or an empty one. */
export function agentTrainingMap(memory: SessionMemory | null | undefined): PlainObject {
  const style = asPlainObject(memory?.preferredStyle);
  return asPlainObject(style?.agentTraining) ?? {};
}

/** One agent's record read from a document, its lists cleaned; none when there is no record. */
export function readAgentTraining(
  memory: SessionMemory | null | undefined,
  agentKey: string,
): AgentTrainingRecord | undefined {
  const record = asPlainObject(agentTrainingMap(memory)[agentKey]);
  if (!record) return undefined;
  const lists = Object.fromEntries(trainingListFields.map((name) => [name, cleanStringList(record[name])]));
  return {
    ...record,
    agentId: typeof record.agentId === 'string' ? record.agentId : null,
    agentName: typeof record.agentName === 'string' ? record.agentName : '',
    updatedAt: typeof record.updatedAt === 'string' ? record.updatedAt : '',
    summaryText: typeof record.summaryText === 'string' ? record.summaryText.trim() : '',
    ...lists,
  } as AgentTrainingRecord;
}

/** `preferredStyle` with one training action applied to the record under the agent key. */
export function mergeAgentTraining(
  preferredStyle: unknown,
  input: TrainingInput,
  now: Date = new Date(),
): SessionMemoryStyle {
  const style: SessionMemoryStyle = { ...(asPlainObject(preferredStyle) ?? {}) };
  const training: PlainObject = { ...(asPlainObject(style.agentTraining) ?? {}) };
  const previous: PlainObject = { ...(asPlainObject(training[input.agentKey]) ?? {}) };

  const lists = {} as Record<(typeof trainingListFields)[number], string[]>;
  for (const name of trainingListFields) lists[name] = cleanStringList(previous[name]);

  const excerpt = trainingExcerpt(input.text);
  if (input.action === 'remember') {
    pushUniqueText(lists.confirmedFacts, `用户要求长期记住：${excerpt}`);
  } else if (input.action === 'correct') {
    pushUniqueText(lists.correctionNotes, `用户纠正了这条旧判断：${excerpt}`);
    pushUniqueText(lists.openQuestions, `后续回复前先确认这条旧判断是否仍然成立：${excerpt}`);
  } else {
    pushUniqueText(lists.forgottenMessageIds, input.messageId);
    pushUniqueText(lists.suppressedTexts, excerpt);
  }
  pushUniqueText(lists.sourceMessageIds, input.messageId);

  const previousSummary = typeof previous.summaryText === 'string' ? previous.summaryText.trim() : '';
  const line = trainingSummaryLine(input.action, input.agentName);
  const previousId = typeof previous.agentId === 'string' && previous.agentId ? previous.agentId : null;

  training[input.agentKey] = {
    ...previous,
    agentId: input.agentId ? input.agentId : previousId,
    agentName: input.agentName,
    updatedAt: now.toISOString(),
    summaryText: previousSummary ? `${previousSummary}\n${line}` : line,
    confirmedFacts: lists.confirmedFacts,
    openQuestions: lists.openQuestions,
    correctionNotes: lists.correctionNotes,
    forgottenMessageIds: lists.forgottenMessageIds,
    suppressedTexts: lists.suppressedTexts,
    sourceMessageIds: lists.sourceMessageIds,
  };
  style.agentTraining = training;
  return style;
}

/** The fallback summary of a document whose own summary is blank. */
export function dedicatedMemorySummary(agentName: string, locale: string): string {
  return locale === 'zh' ? `${agentName} 有一条专属记忆。` : `${agentName} has a dedicated memory.`;
}

/**
 * The whole document written back after a training action, built from the document just read:
 * its trimmed summary (or the fallback), its own facts and questions, and the merged style.
 */
export function applyTraining(
  memory: SessionMemory | null | undefined,
  input: TrainingInput,
  locale: string,
  now: Date = new Date(),
): SessionMemory {
  const doc = memory ?? {};
  const summary = typeof doc.summaryText === 'string' ? doc.summaryText.trim() : '';
  return {
    summaryText: summary || dedicatedMemorySummary(input.agentName, locale),
    confirmedFacts: Array.isArray(doc.confirmedFacts) ? doc.confirmedFacts : [],
    openQuestions: Array.isArray(doc.openQuestions) ? doc.openQuestions : [],
    preferredStyle: mergeAgentTraining(doc.preferredStyle, input, now),
  };
}
