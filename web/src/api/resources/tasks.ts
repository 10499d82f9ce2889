// Tasks and messages: a chat's tasks, a task's audit and retry, sending, and the actions of the
// message menu and of source cards.
import { languageHintFor, sourceActionPrompt } from '../events';
import { cut, toHandoff, toTask, toTrace } from '../mappers';
import {
  isObject,
  enc,
  field,
  itemsOf,
  idOf,
  ctxText,
  given,
  nonEmpty,
  get,
  post,
  orEmptyList,
  fetchSessionAgents,
  bindService,
} from './request';
import type { Loose } from '../records/loose';
import type { ServiceSession } from '../records/sessions';
import type {
  MessageActionContext,
  MessageActionResult,
  OutgoingMessage,
  QuickMessage,
  SendResult,
  ServiceHandoff,
  ServiceTask,
  ServiceTrace,
  SourceActionContext,
  SourceActionResult,
  Task,
  TaskAudit,
} from '../records/tasks';
import { memoryApi } from './memory';

export const tasksApi = {
  async listTasks(base: string, sessionId: string): Promise<Task[]> {
    if (!sessionId) return [];
    const [answer, agents] = await Promise.all([
      get(base, `/workspace/sessions/${enc(sessionId)}/tasks?limit=30&order=desc`),
      fetchSessionAgents(base, sessionId),
    ]);
    return itemsOf<ServiceTask>(answer).map((task) => toTask(task, agents));
  },
  async taskAudit(base: string, taskId: string): Promise<TaskAudit> {
    const [taskAnswer, traces, handoffs] = await Promise.all([
      get<ServiceTask>(base, `/workspace/tasks/${enc(taskId)}`),
      orEmptyList(get(base, `/workspace/tasks/${enc(taskId)}/traces`).then((a) => itemsOf<ServiceTrace>(a))),
      orEmptyList(get(base, `/workspace/tasks/${enc(taskId)}/handoffs`).then((a) => itemsOf<ServiceHandoff>(a))),
    ]);
    field(taskAnswer, 'id');
    const mappedTraces = traces.map((trace, index) => toTrace(taskId, trace, index));
    const count = (types: string[]) => mappedTraces.filter((trace) => types.includes(trace.type)).length;
    return {
      task: toTask(taskAnswer),
      traces: mappedTraces,
      handoffs: handoffs.map(toHandoff),
      summary: {
        totalTraces: mappedTraces.length,
        approvalsCount: count(['APPROVAL_REQUEST', 'APPROVAL_RESULT']),
        memoryHits: count(['MEMORY_HIT', 'MEMORY_FEEDBACK']),
        toolCallsCount: count(['TOOL_CALL', 'TOOL_RESULT', 'TOOL_ERROR']),
        handoffCount: handoffs.length,
      },
    };
  },
  async retryTask(base: string, taskId: string): Promise<Task> {
    const answer = await post<ServiceTask>(base, `/workspace/tasks/${enc(taskId)}/retry`, {});
    field(answer, 'id');
    return toTask(answer);
  },
  sendQuickMessage(base: string, sessionId: string, message: QuickMessage): Promise<SendResult> {
    const { itemIds, ...rest } = message;
    return tasksApi.sendMessage(base, sessionId, {
      ...rest,
      attachments: (itemIds ?? []).map((id) => ({ fileId: id, name: id })),
    });
  },
  async sendMessage(base: string, sessionId: string, message: OutgoingMessage): Promise<SendResult> {
    const text = (message.text ?? '').trim();
    const kind = (message.workPackageKind ?? '').trim();
    const agentId = message.sessionAgentId ?? '';
    const body: Loose = {
      sessionId,
      ...nonEmpty({ sessionAgentId: message.sessionAgentId, targetAgentName: message.targetAgentName }),
      title: text ? cut(text, 80) : 'Native client message',
      taskType: 'CHAT',
      inputText: text,
      artifactIds: (message.attachments ?? []).map((a) => a.fileId).filter((id) => typeof id === 'string' && id !== ''),
      mode: 'FAST',
      requireConfirmation: message.requireConfirmation === true || kind === 'human_confirm',
      chatScope: message.chatScope || (agentId ? 'DIRECT' : 'SESSION'),
      recipientMode: message.recipientMode || (agentId ? 'MENTIONED' : 'ALL'),
      languageHint: languageHintFor(text),
    };
    if (kind) body.workPackageHint = { kind, source: 'native-composer', selectedBy: 'user' };
    const answer = await post<Loose>(base, '/workspace/tasks', body);
    return { ok: true, taskId: idOf(answer), task: answer };
  },
  async messageAction(
    base: string,
    messageId: string,
    action: string,
    context?: MessageActionContext | null,
  ): Promise<MessageActionResult> {
    const ctx: MessageActionContext = isObject(context) ? context : {};
    const text = ctxText(ctx.text).trim();
    const session = ctxText(ctx.sessionId);
    if (action === 'write-memory') {
      const project = ctxText(ctx.projectId);
      if (!project || !text) throw new Error('PROJECT_AND_TEXT_REQUIRED_FOR_MEMORY');
      const item = await memoryApi.createMemoryItem(base, project, {
        text,
        title: cut(text, 48),
        memoryType: 'FACT',
        visibility: ctxText(ctx.scope) === 'AGENT' ? 'PRIVATE' : 'PROJECT',
        sourceSessionId: session,
        sourceTaskId: ctxText(ctx.taskId),
        tags: ['varnu', 'message-action', 'native-client'],
        metadata: given({
          source: 'message-action',
          sourceMessageId: messageId,
          relatedAgentId: ctxText(ctx.agentId) || undefined,
          relatedAgentName: ctxText(ctx.agentName) || undefined,
        }),
      });
      return { ok: true, messageId, action, memoryId: item.id };
    }
    if (!session || !text) throw new Error('SESSION_AND_TEXT_REQUIRED_FOR_MESSAGE_ACTION');
    const shape =
      action === 'continue-training'
        ? { title: `Continue: ${cut(text, 32)}`, kind: 'continue', confirm: false }
        : action === 'handle-block'
          ? { title: `Needs confirmation: ${cut(text, 28)}`, kind: 'confirmation', confirm: true }
          : { title: `Follow up: ${cut(text, 32)}`, kind: 'advance', confirm: false };
    const answer = await post(base, '/workspace/tasks', {
      sessionId: session,
      taskType: 'CHAT',
      title: shape.title,
      inputText: text,
      artifactIds: [],
      mode: 'QUALITY',
      requireConfirmation: shape.confirm,
      chatScope: 'SESSION',
      recipientMode: 'ALL',
      languageHint: languageHintFor(text),
      workPackageHint: {
        kind: shape.kind,
        source: 'native-message-context-menu',
        sourceMessageId: messageId,
        intent: ctxText(ctx.intent) || action,
      },
    });
    return { ok: true, messageId, action, taskId: idOf(answer) };
  },
  async sourceAction(
    base: string,
    sourceId: string,
    action: string,
    context?: SourceActionContext | null,
  ): Promise<SourceActionResult> {
    const to = bindService(base);
    const ctx: SourceActionContext = isObject(context) ? context : {};
    const session = ctxText(ctx.sessionId);
    let project = ctxText(ctx.projectId);
    if (!project && session) {
      try {
        const answer = await get<ServiceSession>(to, `/workspace/sessions/${enc(session)}`);
        project = isObject(answer) ? ctxText(answer.projectId) : '';
      } catch {
        project = '';
      }
    }
    const title = ctxText(ctx.title).trim() || sourceId;
    const url = ctxText(ctx.url).trim() || undefined;
    if (action === 'save') {
      if (!project) throw new Error('PROJECT_REQUIRED_FOR_SOURCE_SAVE');
      const item = await memoryApi.createMemoryItem(to, project, {
        text: url ? `${title}\n${url}` : title,
        title: cut(title, 80),
        memoryType: 'FACT',
        visibility: 'PROJECT',
        sourceSessionId: session,
        tags: ['varnu', 'source-card', 'native-client'],
        metadata: given({ source: 'source-card', sourceId, sourceUrl: url }),
      });
      return { ok: true, sourceId, action, memoryId: item.id };
    }
    if (!session) throw new Error('SESSION_REQUIRED_FOR_SOURCE_ACTION');
    const prompt = sourceActionPrompt(action, title, url);
    const answer = await post(to, '/workspace/tasks', {
      sessionId: session,
      taskType: 'CHAT',
      title: `${action}: ${cut(title, 32)}`,
      inputText: prompt,
      artifactIds: [],
      mode: 'QUALITY',
      requireConfirmation: false,
      chatScope: 'SESSION',
      recipientMode: 'ALL',
      languageHint: languageHintFor(prompt),
      workPackageHint: given({ kind: `source-${action}`, source: 'native-source-card', sourceId, sourceUrl: url }),
    });
    return { ok: true, sourceId, action, taskId: idOf(answer) };
  },
};
