// Session events to chat messages and inline cards; language hints and source-action prompts.
import { artifactDownloadUrl, nowIso } from './mappers';
import type { Loose } from './records/loose';
import type { ChatMessage, MessageCard, OutputCard, SessionEvent } from './records/sessions';
import type { LanguageHint } from './records/tasks';

export function asPlainObject(value: unknown): Loose | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Loose) : undefined;
}

/** The first key whose value is a non-blank text, trimmed; "" when none. */
export function firstText(object: Loose | undefined, keys: readonly string[]): string {
  if (!object) return '';
  for (const key of keys) {
    const value = object[key];
    if (typeof value === 'string' && value.trim() !== '') return value.trim();
  }
  return '';
}

function present(value: unknown): value is string | number | boolean | object {
  return value !== undefined && value !== null && value !== '';
}

function textOf(value: unknown): string | undefined {
  return present(value) ? String(value) : undefined;
}

export function eventText(event: SessionEvent): string {
  const payload = asPlainObject(event.payload) ?? {};
  let text: unknown;
  if (present(event.body)) text = event.body;
  else if (typeof payload.summaryText === 'string') text = payload.summaryText;
  else if (typeof payload.outputText === 'string') text = payload.outputText;
  else if (present(event.title)) text = event.title;
  else text = '';
  return String(text).trim();
}

/** Sets a field only when it has a value, so absent fields stay absent. */
function assign<T extends object, K extends keyof T>(target: T, key: K, value: T[K] | '' | undefined): void {
  if (value !== undefined && value !== '') target[key] = value as T[K];
}

export function eventToCard(base: string | null | undefined, event: SessionEvent): MessageCard | undefined {
  const p = asPlainObject(event.payload) ?? {};
  const m = asPlainObject(p.metadata) ?? asPlainObject(p.meta) ?? {};
  const type = String(event.eventType ?? '').toUpperCase();
  const eventTitle = textOf(event.title);
  const eventBody = textOf(event.body);

  // 1. Approval request.
  const approvalId = textOf(event.approvalId) ?? firstText(p, ['approvalId', 'approval_id']);
  if (type === 'APPROVAL_REQUESTED' && approvalId) {
    const risk = firstText(p, ['riskLevel', 'risk']).toUpperCase();
    const status = firstText(p, ['status']).toUpperCase();
    const card: MessageCard = {
      type: 'APPROVAL',
      approvalId,
      risk: risk === 'LOW' || risk === 'MEDIUM' || risk === 'HIGH' ? risk : 'MEDIUM',
      status: status === 'PENDING' || status === 'APPROVED' || status === 'REJECTED' ? status : 'PENDING',
    };
    assign(card, 'taskId', textOf(event.taskId));
    assign(card, 'title', eventTitle);
    assign(card, 'summary', eventBody ?? eventTitle);
    return card;
  }

  // 2. Source (checked before outputs).
  const sourceId = firstText(p, ['sourceId', 'source_id']) || firstText(m, ['sourceId', 'source_id']);
  if (sourceId) {
    const titleKeys = ['sourceTitle', 'title', 'name'];
    const card: MessageCard = {
      type: 'SOURCE',
      sourceId,
      sourceTitle: firstText(p, titleKeys) || firstText(m, titleKeys) || eventTitle || 'Source',
    };
    assign(card, 'sourceUrl', firstText(p, ['sourceUrl', 'url']) || firstText(m, ['sourceUrl', 'url']));
    assign(card, 'noteText', eventBody);
    return card;
  }

  // 3. Output.
  const artifactId = firstText(p, ['artifactId', 'artifact_id']) || firstText(m, ['artifactId', 'artifact_id']);
  if (artifactId || type === 'ARTIFACT_UPLOADED') {
    const id = artifactId || (present(p.id) ? String(p.id) : '');
    if (id) {
      const card: OutputCard = {
        type: 'OUTPUT',
        artifactId: id,
        artifactTitle:
          firstText(p, ['artifactTitle', 'name', 'title']) ||
          firstText(m, ['artifactTitle', 'artifactName', 'name', 'title']) ||
          eventTitle ||
          'Output',
        downloadUrl: artifactDownloadUrl(base, id),
        qualityReviewRequired: p.qualityReviewRequired === true || m.qualityReviewRequired === true,
      };
      assign(
        card,
        'analysisSummary',
        firstText(p, ['analysisSummary', 'summary']) || firstText(m, ['analysisSummary', 'summary']),
      );
      const quality = firstText(p, ['qualityStatus']) || firstText(m, ['qualityStatus']);
      if (quality === 'PASS' || quality === 'NEEDS_REVIEW' || quality === 'BLOCKED') card.qualityStatus = quality;
      if (typeof p.qualityScore === 'number') card.qualityScore = p.qualityScore;
      else if (typeof m.qualityScore === 'number') card.qualityScore = m.qualityScore;
      const keys = Array.isArray(p.qualityFailedCheckKeys)
        ? p.qualityFailedCheckKeys
        : Array.isArray(m.qualityFailedCheckKeys)
          ? m.qualityFailedCheckKeys
          : undefined;
      if (keys) card.qualityFailedCheckKeys = keys.filter((key): key is string => typeof key === 'string');
      return card;
    }
  }

  // 4. Handoff (payload only).
  if (type.includes('HANDOFF')) {
    const card: MessageCard = { type: 'HANDOFF' };
    assign(card, 'taskId', textOf(event.taskId));
    assign(card, 'fromAgent', firstText(p, ['fromAgentName', 'fromName']) || textOf(event.actorLabel));
    assign(card, 'toAgent', firstText(p, ['toAgentName', 'targetAgentName', 'nextAgentName']) || eventTitle);
    assign(card, 'reason', firstText(p, ['reason', 'routeReason', 'summary']) || eventBody);
    return card;
  }

  // 5. Plan.
  const planKeys = ['planText', 'proposalText', 'plan'];
  const planText = firstText(p, planKeys) || firstText(m, planKeys);
  if (planText || type.includes('PLAN')) {
    const card: MessageCard = { type: 'PLAN' };
    assign(card, 'taskId', textOf(event.taskId));
    assign(card, 'proposalText', planText || eventBody || eventTitle);
    return card;
  }

  // 6. Task.
  const taskId = textOf(event.taskId);
  if (taskId) {
    const card: MessageCard = { type: 'TASK', taskId };
    assign(card, 'title', eventTitle ?? firstText(p, ['title']));
    assign(card, 'status', firstText(p, ['status']) || (type === 'TASK_CREATED' ? 'QUEUED' : undefined));
    assign(card, 'workPackageKind', firstText(p, ['workPackageKind']) || firstText(m, ['workPackageKind']));
    return card;
  }
  return undefined;
}

export function eventToMessage(base: string | null | undefined, event: SessionEvent): ChatMessage | undefined {
  const text = eventText(event);
  const card = eventToCard(base, event);
  if (!text && !card) return undefined;
  const type = String(event.eventType ?? '').toUpperCase();
  const role =
    type === 'USER_MESSAGE' || type === 'TASK_CREATED'
      ? 'user'
      : event.actorKind === 'AI_AGENT' || type === 'AI_MESSAGE'
        ? 'assistant'
        : 'system';
  const message: ChatMessage = {
    id: event.id as string,
    role,
    text,
    createdAt: textOf(event.createdAt) ?? nowIso(),
  };
  const agentId = textOf(event.actorLabel) ?? textOf(event.actorId);
  if (agentId !== undefined) message.agentId = agentId;
  if (card) message.card = card;
  return message;
}

export function languageHintFor(text: string): LanguageHint {
  return { language: /[\u4E00-\u9FFF]/.test(text) ? 'zh' : 'en', confidence: 0.8, source: 'native-client' };
}

export const sourceActionInstructions: Readonly<Record<string, string>> = {
  summarize: 'Summarize this source into a tight brief with bullets and next actions.',
  compare:
    'Compare this source with the current project context and point out what changed, what matches, and what conflicts.',
  extract: 'Extract the key facts, numbers, names, dates, and action items from this source.',
  translate: "Translate this source into the user's working language and keep the meaning precise.",
  critique: 'Critique this source. Call out weak claims, missing evidence, risks, and what should be verified.',
  cite: 'Turn this source into a short citation-ready note that can be dropped back into the chat.',
};
export const sourceActionFallbackInstruction = 'Work on this source and return the result in chat.';

export function sourceActionPrompt(action: string, title: string, url?: string | null): string {
  const instruction = Object.prototype.hasOwnProperty.call(sourceActionInstructions, action)
    ? sourceActionInstructions[action]
    : sourceActionFallbackInstruction;
  const body = url ? `${title}\n${url}` : title;
  return `${instruction}\n\n${body}`;
}
