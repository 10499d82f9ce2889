// The one facade through which the client reaches the service. Each operation takes the
// service base URL first and passes it to the request core unchanged.
import { localQaCode, localQaPhone } from '../settings';
import {
  apiRequest,
  authHeaders,
  autoLocalLogin,
  clearAuthTokens,
  getAuthToken,
  handleUnauthorized,
  isLocalHostUrl,
  jsonBody,
  normalizeBackendUrl,
  requestLogin,
  waitForSilentSigninSlot,
} from './core';
import { AuthRequiredError } from './errors';
import { companyProfileTag, companyProfileTitle } from './constants';
import { eventToMessage, languageHintFor, sourceActionPrompt } from './events';
import {
  cut,
  normalizeTaskStatus,
  nowIso,
  toArtifact,
  toHandoff,
  toMemoryItem,
  toMemorySummary,
  toProject,
  toSession,
  toSessionAgent,
  toSessionSettings,
  toTask,
  toTaskTemplates,
  toTeamTemplates,
  toTrace,
  directPrefix,
} from './mappers';
import {
  companyProfileJson,
  defaultCompanyProfile,
  defaultProfessionId,
  detectProfession,
  normalizeCompanyProfile,
  parseCompanyProfile,
  templateForProfession,
  type CompanyProfile,
  type CompanyProfileDraft,
} from './presets';
import type {
  ActionApproval,
  AgentLibrarySummary,
  Artifact,
  ArtifactQuery,
  CatalogAgent,
  ChatMessage,
  ConnectorConnectionList,
  ConnectorProviderList,
  DirectSessionRequest,
  DirectSessionResult,
  LoginData,
  Loose,
  MemoryItem,
  MemoryItemDraft,
  MemoryList,
  MemoryQuery,
  MessageActionContext,
  MessageActionResult,
  NeuralOverview,
  NotificationItem,
  OutgoingMessage,
  QuickMessage,
  Reminder,
  ReportItem,
  RunTarget,
  Schedule,
  ScheduleDraft,
  ScheduleHealth,
  ScheduleList,
  SendResult,
  ServiceArtifact,
  ServiceHandoff,
  ServiceMemoryItem,
  ServiceProject,
  ServiceSession,
  ServiceSessionAgent,
  ServiceTask,
  ServiceTemplate,
  ServiceTrace,
  SessionAgent,
  SessionAgentDraft,
  SessionDetail,
  SessionEvent,
  SessionMemory,
  SessionPatch,
  SessionSettings,
  SourceActionContext,
  SourceActionResult,
  Task,
  TaskAudit,
  Template,
  TemplateStartOptions,
  TemplateStartResult,
  ToolResultReceipt,
  UploadResult,
  UploadTarget,
  UsageSummary,
  WorkflowConfig,
  WorkflowDraft,
  WorkspaceBootstrap,
  WorkspaceHome,
  WorkspaceMember,
} from './records';

const enc = encodeURIComponent;

// ---- Small helpers ----

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Reads a field of an answer; an empty answer (not JSON, or null) fails the operation. */
function field(answer: unknown, key: string): unknown {
  if (answer === null || answer === undefined) throw new TypeError(`Empty answer from the service (reading ${key})`);
  return (answer as Loose)[key];
}

function itemsOf<T>(answer: unknown): T[] {
  const items = field(answer, 'items');
  return Array.isArray(items) ? (items as T[]) : [];
}

function idOf(answer: unknown): string {
  return field(answer, 'id') as string;
}

/** A text value of a context object; a value of another type counts as absent. */
function ctxText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** Leaves out fields whose value is absent or null ("as the caller gives it"). */
function given(fields: Loose): Loose {
  const out: Loose = {};
  for (const [key, value] of Object.entries(fields)) if (value !== undefined && value !== null) out[key] = value;
  return out;
}

/** Leaves out fields whose value is absent, null or the empty text ("omitted when empty"). */
function nonEmpty(fields: Loose): Loose {
  const out: Loose = {};
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined && value !== null && value !== '') out[key] = value;
  }
  return out;
}

function get<T = unknown>(base: string, path: string): Promise<T> {
  return apiRequest<T>(base, path);
}

function post<T = unknown>(base: string, path: string, body: unknown): Promise<T> {
  return apiRequest<T>(base, path, jsonBody('POST', body));
}

function patch<T = unknown>(base: string, path: string, body: unknown): Promise<T> {
  return apiRequest<T>(base, path, jsonBody('PATCH', body));
}

function del<T = unknown>(base: string, path: string): Promise<T> {
  return apiRequest<T>(base, path, { method: 'DELETE' });
}

async function orEmptyList<T>(read: Promise<T[]>): Promise<T[]> {
  try {
    return await read;
  } catch {
    return [];
  }
}

function timeValue(text: string): number {
  const parsed = Date.parse(text);
  return Number.isNaN(parsed) ? Number.POSITIVE_INFINITY : parsed;
}

// ---- Internal steps ----

async function fetchProjects(base: string): Promise<ServiceProject[]> {
  return itemsOf<ServiceProject>(await get(base, '/workspace/projects'));
}

async function fetchSessions(base: string): Promise<ServiceSession[]> {
  const items = itemsOf<ServiceSession>(await get(base, '/workspace/sessions?limit=80&slim=true&withTotal=false'));
  return items.filter((session) => (session.status ?? 'ACTIVE') !== 'DELETED');
}

async function fetchSessionAgents(base: string, sessionId: string): Promise<ServiceSessionAgent[]> {
  if (!sessionId) return [];
  try {
    const items = itemsOf<ServiceSessionAgent>(await get(base, `/workspace/sessions/${enc(sessionId)}/session-agents`));
    return items.filter((agent) => String(agent.status ?? 'ACTIVE').toUpperCase() !== 'ARCHIVED');
  } catch {
    return [];
  }
}

async function fetchTemplateLists(base: string) {
  const [task, collaboration, approval] = await Promise.all([
    orEmptyList(get(base, '/workspace/templates').then((a) => itemsOf<ServiceTemplate>(a))),
    orEmptyList(get(base, '/workspace/collaboration-templates').then((a) => itemsOf<ServiceTemplate>(a))),
    orEmptyList(get(base, '/workspace/approval-strategy-templates').then((a) => itemsOf<ServiceTemplate>(a))),
  ]);
  return { task, collaboration, approval };
}

async function findOrCreateQuickdropSession(base: string): Promise<ServiceSession> {
  const sessions = await fetchSessions(base);
  const chosen = sessions.find((session) => !(session.title ?? '').startsWith(directPrefix)) ?? sessions[0];
  if (chosen) return chosen;
  let project = (await fetchProjects(base))[0];
  if (!project) {
    const created = await post<ServiceProject>(base, '/workspace/projects', { professionIds: [defaultProfessionId] });
    const createdSessions = field(created, 'sessions');
    if (Array.isArray(createdSessions) && createdSessions.length > 0) return createdSessions[0] as ServiceSession;
    project = (await fetchProjects(base))[0];
  }
  if (!project) throw new Error('No workspace project available');
  return post<ServiceSession>(base, '/workspace/sessions', {
    projectId: project.id,
    title: 'Operations command room',
    sessionMode: 'CHAT',
  });
}

const companyProfileQuery = `?q=${new URLSearchParams({ q: companyProfileTitle }).toString().slice(2)}&limit=20`;

async function findCompanyProfileItem(base: string, projectId: string): Promise<ServiceMemoryItem | undefined> {
  let items: ServiceMemoryItem[];
  try {
    items = itemsOf<ServiceMemoryItem>(
      await get(base, `/workspace/projects/${enc(projectId)}/memory-items${companyProfileQuery}`),
    );
  } catch {
    return undefined;
  }
  return items.find(
    (item) => item.title === companyProfileTitle || (Array.isArray(item.tags) && item.tags.includes(companyProfileTag)),
  );
}

// ---- Session memory writes, serialised per chat ----

export type SessionMemoryChange = (memory: SessionMemory) => SessionMemory | Promise<SessionMemory>;
const memoryQueues = new Map<string, Promise<unknown>>();

// ---- Upload ----

async function uploadOnce(
  base: string,
  file: Blob & { name?: string },
  target: UploadTarget,
  mayRetry: boolean,
): Promise<UploadResult> {
  if (mayRetry) await autoLocalLogin(base);
  const form = new FormData();
  const name = typeof file.name === 'string' && file.name !== '' ? file.name : 'file';
  const typed = file.type ? file : new Blob([file], { type: 'application/octet-stream' });
  form.append('file', typed, name);
  form.append('projectId', target.projectId);
  if (target.sessionId) form.append('sessionId', target.sessionId);
  if (target.taskId) form.append('taskId', target.taskId);
  form.append('role', 'INPUT');
  const sentToken = getAuthToken();
  const response = await fetch(`${base}/workspace/artifacts/upload`, {
    method: 'POST',
    headers: authHeaders('POST'),
    body: form,
    credentials: 'include',
  });
  let body: unknown = null;
  try {
    const text = await response.text();
    body = text === '' ? null : JSON.parse(text);
  } catch {
    body = null;
  }
  if (response.status === 401 && mayRetry) {
    const outcome = await handleUnauthorized(base, sentToken);
    if (outcome === 'retry') return uploadOnce(base, file, target, false);
    if (outcome === 'auth-required') throw new AuthRequiredError();
  }
  const record = isObject(body) && body.data !== undefined && body.data !== null ? body.data : body;
  const ok = response.status >= 200 && response.status <= 299;
  if (!ok || !isObject(record) || record.id === undefined || record.id === null || record.id === '') {
    let message = `UPLOAD_FAILED_${response.status}`;
    if (isObject(body)) {
      if (typeof body.error === 'string') message = body.error;
      else if (isObject(body.error) && typeof body.error.message === 'string') message = body.error.message;
    }
    throw new Error(message);
  }
  const artifact = toArtifact(base, record as ServiceArtifact, target.sessionId ?? '');
  return { ok: true, fileId: artifact.id, url: artifact.downloadUrl, name: artifact.title, artifact };
}

// ---- The facade ----

export const backendApi = {
  // Sign-in and identity
  loginWithPassword(base: string, email: string, password: string): Promise<LoginData> {
    return requestLogin(base, { email: email.trim().toLowerCase(), password });
  },
  async loginWithLocalQa(base: string): Promise<LoginData> {
    const url = normalizeBackendUrl(base);
    if (isLocalHostUrl(url)) await waitForSilentSigninSlot(url);
    return requestLogin(url, { phone: localQaPhone, code: localQaCode });
  },
  authMe(base: string): Promise<unknown> {
    return get(base, '/auth/me');
  },
  async signOut(): Promise<{ ok: true }> {
    clearAuthTokens();
    return { ok: true };
  },
  workspaceBootstrap(base: string): Promise<WorkspaceBootstrap> {
    return get<WorkspaceBootstrap>(base, '/workspace/bootstrap');
  },

  // Projects and sessions
  async workspaceHome(base: string): Promise<WorkspaceHome> {
    const [projects, sessions] = await Promise.all([fetchProjects(base), fetchSessions(base)]);
    return { projects: projects.map(toProject), sessions: sessions.map(toSession) };
  },
  /** The quick-drop chat with its project, so callers can make both current together. */
  async ensureQuickdropSession(base: string): Promise<{ sessionId: string; projectId?: string }> {
    const session = await findOrCreateQuickdropSession(base);
    const projectId = isObject(session) && session.projectId ? String(session.projectId) : '';
    return { sessionId: idOf(session), ...(projectId ? { projectId } : {}) };
  },
  async sessionDetail(base: string, sessionId: string): Promise<SessionDetail> {
    const [session, events] = await Promise.all([
      get<ServiceSession>(base, `/workspace/sessions/${enc(sessionId)}`),
      get(base, `/workspace/sessions/${enc(sessionId)}/events?limit=80`),
    ]);
    if (session === null || session === undefined) field(session, 'id');
    const messages = itemsOf<SessionEvent>(events)
      .map((event) => eventToMessage(base, event))
      .filter((message): message is ChatMessage => message !== undefined)
      .map((message, index) => ({ message, index, time: timeValue(message.createdAt) }))
      .sort((a, b) => a.time - b.time || a.index - b.index)
      .map((entry) => entry.message);
    return { session: toSession(session), messages };
  },
  async sessionSettings(base: string, sessionId: string): Promise<SessionSettings> {
    const [session, agents] = await Promise.all([
      get<ServiceSession>(base, `/workspace/sessions/${enc(sessionId)}`),
      fetchSessionAgents(base, sessionId),
    ]);
    field(session, 'id');
    const count = agents.length || Number(session.taskCount) || 0;
    return toSessionSettings(session, count);
  },
  async updateSession(base: string, sessionId: string, change: SessionPatch): Promise<SessionSettings> {
    const session = await patch<ServiceSession>(base, `/workspace/sessions/${enc(sessionId)}`, change);
    field(session, 'id');
    return toSessionSettings(session, Number(session.taskCount) || 0);
  },
  async openDirectSession(base: string, request: DirectSessionRequest): Promise<DirectSessionResult> {
    const body = {
      ...nonEmpty({ projectId: request.projectId, memberId: request.memberId }),
      ...given({ name: request.name, roleTitle: request.roleTitle, responsibility: request.responsibility }),
      ...given({ skillPackageIds: request.skillPackageIds }),
    };
    const answer = await post(base, '/workspace/direct-session', body);
    const session = field(answer, 'session') as ServiceSession;
    const agent = field(answer, 'agent') as ServiceSessionAgent | undefined | null;
    return { session: toSession(session ?? {}), agent: isObject(agent) ? toSessionAgent(agent) : null };
  },

  // AI members and the AI library
  async agentBoard(base: string, sessionId: string): Promise<SessionAgent[]> {
    return (await fetchSessionAgents(base, sessionId)).map(toSessionAgent);
  },
  async addSessionAgent(base: string, sessionId: string, draft: SessionAgentDraft): Promise<SessionAgent> {
    const body = {
      ...given({ name: draft.name, roleTitle: draft.roleTitle }),
      ...nonEmpty({ baseAgentId: draft.baseAgentId }),
      ...given({ responsibility: draft.responsibility, skillPackageIds: draft.skillPackageIds }),
    };
    const answer = await post<ServiceSessionAgent>(base, `/workspace/sessions/${enc(sessionId)}/session-agents`, body);
    field(answer, 'id');
    return toSessionAgent(answer);
  },
  async updateSessionAgent(base: string, sessionAgentId: string, change: Loose): Promise<SessionAgent> {
    const answer = await patch<ServiceSessionAgent>(base, `/workspace/session-agents/${enc(sessionAgentId)}`, change);
    field(answer, 'id');
    return toSessionAgent(answer);
  },
  agentLibrarySummary(base: string, sessionId?: string | null): Promise<AgentLibrarySummary> {
    const query = sessionId ? `?${new URLSearchParams({ sessionId }).toString()}` : '';
    return get<AgentLibrarySummary>(base, `/workspace/agent-library/summary${query}`);
  },
  async agentCatalog(base: string): Promise<CatalogAgent[]> {
    return itemsOf<CatalogAgent>(await get(base, '/workspace/agent-catalog?stage=v1'));
  },
  async workspaceMembers(base: string): Promise<WorkspaceMember[]> {
    return itemsOf<WorkspaceMember>(await get(base, '/workspace/members'));
  },

  // Workflow
  sessionWorkflow(base: string, sessionId: string): Promise<WorkflowConfig> {
    return get<WorkflowConfig>(base, `/workspace/sessions/${enc(sessionId)}/workflow-config`);
  },
  saveSessionWorkflow(base: string, sessionId: string, workflow: WorkflowDraft): Promise<unknown> {
    return patch(base, `/workspace/sessions/${enc(sessionId)}/workflow-config`, workflow);
  },
  async applyRecommendedWorkflow(base: string, sessionId: string, templateId: string): Promise<WorkflowConfig> {
    await post(base, `/workspace/sessions/${enc(sessionId)}/collaboration-template/apply`, {
      templateId,
      replaceExisting: true,
    });
    return get<WorkflowConfig>(base, `/workspace/sessions/${enc(sessionId)}/workflow-config`);
  },

  // Session memory and tool results
  sessionMemory(base: string, sessionId: string): Promise<SessionMemory> {
    return get<SessionMemory>(base, `/workspace/sessions/${enc(sessionId)}/memory`);
  },
  patchSessionMemory(base: string, sessionId: string, memory: SessionMemory): Promise<unknown> {
    return patch(base, `/workspace/sessions/${enc(sessionId)}/memory`, {
      summaryText: memory.summaryText,
      confirmedFacts: memory.confirmedFacts,
      openQuestions: memory.openQuestions,
      preferredStyle: memory.preferredStyle,
    });
  },
  /**
   * The one way views write a chat's session memory: changes to one chat run one after another,
   * each reading the stored document afresh, so concurrent saves never overwrite each other.
   * Resolves with the document sent.
   */
  updateSessionMemory(base: string, sessionId: string, change: SessionMemoryChange): Promise<SessionMemory> {
    const key = `${normalizeBackendUrl(base)}\n${sessionId}`;
    const previous = memoryQueues.get(key) ?? Promise.resolve();
    const run = previous
      .catch(() => undefined)
      .then(async () => {
        const current = await backendApi.sessionMemory(base, sessionId);
        const next = await change(isObject(current) ? (current as SessionMemory) : {});
        await backendApi.patchSessionMemory(base, sessionId, next);
        return next;
      });
    memoryQueues.set(key, run);
    const cleanup = () => {
      if (memoryQueues.get(key) === run) memoryQueues.delete(key);
    };
    run.then(cleanup, cleanup);
    return run;
  },
  postSessionToolResult(base: string, sessionId: string, receipt: ToolResultReceipt): Promise<unknown> {
    return post(base, `/workspace/sessions/${enc(sessionId)}/tool-result`, receipt);
  },

  // Tasks and messages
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
    return backendApi.sendMessage(base, sessionId, {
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
      const item = await backendApi.createMemoryItem(base, project, {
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
    const ctx: SourceActionContext = isObject(context) ? context : {};
    const session = ctxText(ctx.sessionId);
    let project = ctxText(ctx.projectId);
    if (!project && session) {
      try {
        const answer = await get<ServiceSession>(base, `/workspace/sessions/${enc(session)}`);
        project = isObject(answer) ? ctxText(answer.projectId) : '';
      } catch {
        project = '';
      }
    }
    const title = ctxText(ctx.title).trim() || sourceId;
    const url = ctxText(ctx.url).trim() || undefined;
    if (action === 'save') {
      if (!project) throw new Error('PROJECT_REQUIRED_FOR_SOURCE_SAVE');
      const item = await backendApi.createMemoryItem(base, project, {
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
    const answer = await post(base, '/workspace/tasks', {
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
  async useTemplate(
    base: string,
    templateId: string,
    options: TemplateStartOptions = {},
  ): Promise<TemplateStartResult> {
    const projects = await fetchProjects(base);
    const projectId = options.projectId || projects[0]?.id;
    if (!projectId) throw new Error('PROJECT_REQUIRED_FOR_TEMPLATE');
    const project = projects.find((candidate) => candidate.id === projectId);
    const session = await post<ServiceSession>(base, '/workspace/sessions', {
      projectId,
      title: options.title || 'Template session',
      templateId,
      sessionMode: 'CHAT',
    });
    const sessionId = idOf(session);
    const lists = await fetchTemplateLists(base);
    const applyPath = `/workspace/sessions/${enc(sessionId)}`;
    if (lists.collaboration.some((t) => t.id === templateId)) {
      await post(base, `${applyPath}/collaboration-template/apply`, { templateId, replaceExisting: true });
      return { sessionId, projectId };
    }
    if (lists.approval.some((t) => t.id === templateId)) {
      await post(base, `${applyPath}/approval-strategy-template/apply`, { templateId });
      return { sessionId, projectId };
    }
    const template = lists.task.find((t) => t.id === templateId);
    if (template) {
      const profession = project ? detectProfession(project) : undefined;
      try {
        await post(base, `${applyPath}/collaboration-template/apply`, {
          templateId: templateForProfession(profession),
          replaceExisting: true,
        });
      } catch {
        // The profession's workflow is a best effort; the task starts anyway.
      }
      const task = await post(base, '/workspace/tasks', {
        sessionId,
        title: options.title || template.name || 'Template task',
        taskType: template.defaultTaskType || 'CUSTOM',
        inputText: options.inputText || template.description || template.name || 'Run this template',
        mode: template.defaultMode || 'QUALITY',
        templateId,
        templateInputs: options.templateInputs ?? {},
        memoryPolicy: { useSessionMemory: true, useProjectMemory: true, maxProjectMemoryItems: 6 },
      });
      return { sessionId, projectId, taskId: idOf(task) };
    }
    return { sessionId, projectId };
  },

  // Approvals
  async listApprovals(base: string): Promise<ActionApproval[]> {
    const projects = await fetchProjects(base);
    const first = projects[0];
    if (!first) return [];
    return itemsOf<ActionApproval>(await get(base, `/workspace/projects/${enc(String(first.id))}/action-approvals`));
  },
  decideApproval(base: string, approvalId: string, decision: 'approve' | 'reject'): Promise<unknown> {
    return apiRequest(base, `/workspace/action-approvals/${enc(approvalId)}/${decision}`, { method: 'POST' });
  },

  // Memory items
  async listMemoryItems(
    base: string,
    projectId: string | null | undefined,
    query: MemoryQuery = {},
  ): Promise<MemoryList> {
    if (!projectId) return { items: [] };
    const limit = query.limit || 30;
    const visibility = query.visibility ? `&visibility=${enc(query.visibility)}` : '';
    const answer = await get(base, `/workspace/projects/${enc(projectId)}/memory-items?limit=${limit}${visibility}`);
    const items = itemsOf<ServiceMemoryItem>(answer).map(toMemoryItem);
    const summary = field(answer, 'summary');
    return isObject(summary) ? { items, summary: toMemorySummary(summary) } : { items };
  },
  async createMemoryItem(base: string, projectId: string, draft: MemoryItemDraft): Promise<MemoryItem> {
    const text = (draft.text ?? '').trim();
    if (!text) throw new Error('MEMORY_SUMMARY_REQUIRED');
    const body = {
      title: cut(draft.title || text, 160),
      content: text,
      summaryText: cut(text, 4000),
      memoryType: draft.memoryType || 'FACT',
      visibility: draft.visibility || 'PROJECT',
      ...nonEmpty({
        sourceSessionId: draft.sourceSessionId,
        sourceTaskId: draft.sourceTaskId,
        sourceArtifactId: draft.sourceArtifactId,
      }),
      tags: draft.tags ?? ['native-client'],
      ...given({ pinned: draft.pinned, importanceScore: draft.importanceScore, metadata: draft.metadata }),
    };
    const answer = await post<ServiceMemoryItem>(base, `/workspace/projects/${enc(projectId)}/memory-items`, body);
    field(answer, 'id');
    return toMemoryItem(answer);
  },
  deleteMemoryItem(base: string, memoryItemId: string): Promise<unknown> {
    return del(base, `/workspace/memory-items/${enc(memoryItemId)}`);
  },

  // Company goals
  async companyGoals(base: string, projectId?: string | null): Promise<CompanyProfile> {
    const projects = await fetchProjects(base);
    const project = (projectId ? projects.find((p) => p.id === projectId) : undefined) ?? projects[0];
    if (project && project.id) {
      const item = await findCompanyProfileItem(base, String(project.id));
      if (item) {
        const parsed = parseCompanyProfile(item.content || item.summaryText);
        if (parsed) return parsed;
      }
    }
    return defaultCompanyProfile(project);
  },
  async saveCompanyGoals(base: string, profile: CompanyProfileDraft): Promise<CompanyProfile> {
    const projects = await fetchProjects(base);
    const projectId = profile.projectId || projects[0]?.id;
    if (!projectId) throw new Error('PROJECT_REQUIRED_FOR_COMPANY_PROFILE');
    const cleaned = normalizeCompanyProfile(profile);
    const json = companyProfileJson(cleaned);
    const existing = await findCompanyProfileItem(base, projectId);
    const body = {
      title: companyProfileTitle,
      content: json,
      summaryText: json,
      memoryType: 'DECISION',
      visibility: 'PROJECT',
      tags: ['varnu', companyProfileTag],
      pinned: true,
      importanceScore: 5,
    };
    if (existing && existing.id) await patch(base, `/workspace/memory-items/${enc(existing.id)}`, body);
    else await post(base, `/workspace/projects/${enc(projectId)}/memory-items`, body);
    return cleaned;
  },

  // Artifacts
  async listArtifacts(base: string, query: ArtifactQuery = {}): Promise<Artifact[]> {
    let path = `/workspace/artifacts?limit=${query.limit || 30}`;
    if (query.sessionId) path += `&sessionId=${enc(query.sessionId)}`;
    if (query.projectId) path += `&projectId=${enc(query.projectId)}`;
    const answer = await get(base, path);
    return itemsOf<ServiceArtifact>(answer).map((artifact) => toArtifact(base, artifact, query.sessionId ?? ''));
  },
  uploadArtifactFile(base: string, file: Blob & { name?: string }, target: UploadTarget): Promise<UploadResult> {
    return uploadOnce(normalizeBackendUrl(base), file, target, true);
  },
  saveArtifactToMemory(base: string, projectId: string, artifact: Artifact): Promise<MemoryItem> {
    const text = [
      artifact.analysisSummary,
      artifact.analysisPreview,
      `Output: ${artifact.title}`,
      artifact.contentKind ? `Kind: ${artifact.contentKind}` : undefined,
    ]
      .filter((part): part is string => typeof part === 'string' && part !== '')
      .join('\n\n');
    return backendApi.createMemoryItem(base, projectId, {
      text,
      title: artifact.title,
      memoryType: 'FACT',
      visibility: 'PROJECT',
      sourceSessionId: artifact.sessionId,
      sourceTaskId: artifact.taskId,
      sourceArtifactId: artifact.id,
      tags: ['native-client', 'artifact'],
      metadata: given({
        source: 'native-artifacts-drawer',
        artifactType: artifact.type,
        parserName: artifact.parserName,
      }),
    });
  },

  // Template catalogue
  async listTemplates(base: string): Promise<Template[]> {
    const lists = await fetchTemplateLists(base);
    return [
      ...toTaskTemplates(lists.task),
      ...toTeamTemplates(lists.collaboration, 'Collaboration', 120),
      ...toTeamTemplates(lists.approval, 'Approval', 30),
    ];
  },

  // Connectors
  connectorProviders(base: string): Promise<ConnectorProviderList> {
    return get<ConnectorProviderList>(base, '/connectors/providers');
  },
  connectorConnections(base: string): Promise<ConnectorConnectionList> {
    return get<ConnectorConnectionList>(base, '/connectors/my-connections');
  },
  startConnectorOAuth(base: string, provider: string, returnUrl: string): Promise<{ authorizeUrl?: string } & Loose> {
    return post(base, '/connectors/oauth/start', { provider, returnUrl });
  },
  testConnector(
    base: string,
    provider: string,
  ): Promise<{ provider?: string; providerEmail?: string; providerUserId?: string }> {
    return post(base, `/connectors/${enc(provider)}/test`, {});
  },
  disconnectConnector(base: string, provider: string): Promise<unknown> {
    return del(base, `/connectors/${enc(provider)}`);
  },

  // Schedules
  listSchedules(base: string): Promise<ScheduleList> {
    return get<ScheduleList>(base, '/schedules');
  },
  scheduleHealth(base: string): Promise<ScheduleHealth> {
    return get<ScheduleHealth>(base, '/schedules/health');
  },
  createSchedule(base: string, draft: ScheduleDraft): Promise<unknown> {
    return post(base, '/schedules', {
      ...given({
        triggerType: draft.triggerType,
        cronExpr: draft.cronExpr,
        fireAt: draft.fireAt,
        promptText: draft.promptText,
      }),
      ...nonEmpty({ projectId: draft.projectId, sessionId: draft.sessionId, agentId: draft.agentId }),
      enabled: draft.enabled ?? true,
    });
  },
  updateSchedule(base: string, scheduleId: string, change: Partial<Schedule>): Promise<unknown> {
    return patch(base, `/schedules/${enc(scheduleId)}`, change);
  },
  runScheduleNow(base: string, scheduleId: string, target: RunTarget = {}): Promise<Schedule> {
    return post<Schedule>(
      base,
      `/schedules/${enc(scheduleId)}/run-now`,
      nonEmpty({ projectId: target.projectId, sessionId: target.sessionId, agentId: target.agentId }),
    );
  },
  deleteSchedule(base: string, scheduleId: string): Promise<unknown> {
    return del(base, `/schedules/${enc(scheduleId)}`);
  },

  // Home, notifications, reminders and usage
  async reports(base: string): Promise<ReportItem[]> {
    const recent = field(await get(base, '/workspace/home'), 'recentTasks');
    const tasks = Array.isArray(recent) ? (recent as ServiceTask[]) : [];
    return tasks.map((task) => ({
      id: task.id as string,
      taskId: task.id as string,
      title: task.title || 'Task update',
      summary: task.outputText || task.inputText || task.status || '',
      createdAt: task.finishedAt || task.updatedAt || task.createdAt || nowIso(),
    }));
  },
  async neuralOverview(base: string): Promise<NeuralOverview> {
    const recent = field(await get(base, '/workspace/home'), 'recentTasks');
    const tasks = Array.isArray(recent) ? (recent as ServiceTask[]) : [];
    const overview: NeuralOverview = {
      unreadSignals: tasks.filter((task) => normalizeTaskStatus(task.status) === 'RUNNING').length,
      signalsToday: tasks.length,
      pulseMemoryCount: 0,
    };
    const pulse = tasks[0]?.title;
    if (pulse) overview.bossPulse = pulse;
    return overview;
  },
  async notifications(base: string): Promise<NotificationItem[]> {
    const approvals = await orEmptyList(backendApi.listApprovals(base));
    return approvals
      .filter((approval) => approval.status === 'PENDING')
      .map((approval) => ({
        id: approval.id as string,
        title: approval.summary || 'Approval needed',
        body: approval.context,
        read: false as const,
        createdAt: approval.createdAt,
        kind: 'APPROVAL' as const,
      }));
  },
  async reminders(base: string): Promise<Reminder[]> {
    const approvals = await orEmptyList(backendApi.listApprovals(base));
    const count = approvals.filter((approval) => approval.status === 'PENDING').length;
    if (count === 0) return [];
    return [
      {
        id: 'pending-approvals',
        kind: 'PENDING',
        message: `${count} approval${count === 1 ? '' : 's'} waiting`,
        count,
      },
    ];
  },
  async usageSummary(base: string): Promise<UsageSummary> {
    let answer: unknown = null;
    try {
      answer = await get(base, '/workspace/usage/summary');
    } catch {
      answer = null;
    }
    const tokens = isObject(answer) ? Number(answer.monthTokens) : 0;
    return { tokensMonth: Number.isFinite(tokens) && tokens ? tokens : 0 };
  },
};

export type BackendApi = typeof backendApi;
