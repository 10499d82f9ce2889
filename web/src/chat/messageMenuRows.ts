// Which rows the message menu offers for one message, and the names the training rows use.
import type { ChatMessage, SessionType } from '../api';
import type { BilingualText } from '../store';
import { correctLabel, forgetLabel, messageMenuTexts as T, rememberForLabel } from '../store/texts';

export type MessageMenuAction =
  | 'reply'
  | 'forward'
  | 'copy'
  | 'remember'
  | 'correct'
  | 'forget'
  | 'plan'
  | 'confirm'
  | 'continue'
  | 'replay'
  | 'sep_source'
  | SourceActionId
  | 'delete';

export const sourceActionIds = ['summarize', 'compare', 'extract', 'translate', 'critique', 'cite', 'save'] as const;
export type SourceActionId = (typeof sourceActionIds)[number];

export interface MessageMenuRow {
  id: MessageMenuAction;
  icon: string;
  label: BilingualText;
  danger?: boolean;
  /** A label row, not a button. */
  divider?: boolean;
}

export interface MessageMenuContext {
  msg: ChatMessage;
  chatScope?: SessionType;
  directAgentId?: string;
  directAgentName?: string;
  hasSession: boolean;
  hasDelete: boolean;
}

const sourceRows: Record<SourceActionId, { icon: string; label: BilingualText }> = {
  summarize: { icon: '📝', label: T.summarize },
  compare: { icon: '⇄', label: T.compare },
  extract: { icon: '✂', label: T.extract },
  translate: { icon: '🌐', label: T.translate },
  critique: { icon: '🔍', label: T.critique },
  cite: { icon: '"', label: T.cite },
  save: { icon: '⭐', label: T.saveSource },
};

/** The key the agent's training record is stored under. */
export function trainingAgentKey(ctx: Pick<MessageMenuContext, 'msg' | 'directAgentId' | 'directAgentName'>): string {
  return ctx.directAgentId || ctx.msg.agentId || ctx.directAgentName || 'current-ai';
}

/** The agent's name in training texts and receipts. */
export function trainingAgentName(ctx: Pick<MessageMenuContext, 'msg' | 'directAgentName'>, thisAi: string): string {
  return ctx.directAgentName || ctx.msg.agentId || thisAi;
}

/** The id sent with receipts: the chat's AI member, else the message's actor. */
export function trainingAgentId(ctx: Pick<MessageMenuContext, 'msg' | 'directAgentId'>): string | undefined {
  return ctx.directAgentId || ctx.msg.agentId || undefined;
}

export function canTrain(ctx: MessageMenuContext): boolean {
  return (
    ctx.hasSession &&
    ctx.msg.text.trim() !== '' &&
    (Boolean(ctx.directAgentId || ctx.directAgentName || ctx.msg.agentId) || ctx.msg.role !== 'user')
  );
}

function cardTaskId(msg: ChatMessage): string | undefined {
  const card = msg.card as { taskId?: unknown } | undefined;
  return card && typeof card.taskId === 'string' && card.taskId ? card.taskId : undefined;
}

/** The rows in menu order; `names` gives the bilingual fallbacks for "this AI" and "AI". */
export function messageMenuRows(ctx: MessageMenuContext): MessageMenuRow[] {
  const { msg, chatScope, directAgentName } = ctx;
  const thisAi = T.thisAi;
  const named = (name: string | undefined, fallback: BilingualText, make: (n: string) => BilingualText) =>
    name ? make(name) : { en: make(fallback.en).en, zh: make(fallback.zh).zh };
  const rows: MessageMenuRow[] = [
    { id: 'reply', icon: '↩', label: T.reply },
    { id: 'forward', icon: '↗', label: T.forward },
    { id: 'copy', icon: '📋', label: T.copy },
    {
      id: 'remember',
      icon: '🧠',
      label: chatScope === 'DIRECT' ? named(directAgentName, thisAi, rememberForLabel) : T.saveToMemory,
    },
  ];
  if (canTrain(ctx)) {
    rows.push({ id: 'correct', icon: '✎', label: named(directAgentName || msg.agentId, thisAi, correctLabel) });
    rows.push({
      id: 'forget',
      icon: '⌫',
      label: named(directAgentName || msg.agentId, { en: 'AI', zh: 'AI' }, forgetLabel),
      danger: true,
    });
  }
  rows.push(
    { id: 'plan', icon: '📋', label: T.plan },
    { id: 'confirm', icon: '⏸', label: T.confirm },
    { id: 'continue', icon: '↻', label: T.continue },
  );
  if (cardTaskId(msg)) rows.push({ id: 'replay', icon: '↻', label: T.replay });
  if (msg.card?.type === 'SOURCE') {
    rows.push({ id: 'sep_source', icon: '·', label: T.sourceSeparator, divider: true });
    for (const id of sourceActionIds) rows.push({ id, ...sourceRows[id] });
  }
  if (msg.role === 'user' && ctx.hasDelete) rows.push({ id: 'delete', icon: '🗑', label: T.delete, danger: true });
  return rows;
}

export { cardTaskId };
