// Projects and chats: the workspace home, the quick-drop chat, a chat's detail and settings, direct
// chats, a chat's workflow, its session memory (writes serialised per chat) and tool results.
import { normalizeBackendUrl } from '../core';
import { eventToMessage } from '../events';
import { toProject, toSession, toSessionAgent, toSessionSettings, directPrefix } from '../mappers';
import { defaultProfessionId } from '../presets';
import {
  isObject,
  enc,
  field,
  itemsOf,
  idOf,
  get,
  post,
  patch,
  timeValue,
  nonEmpty,
  given,
  fetchProjects,
  fetchSessions,
  fetchSessionAgents,
  bindService,
  type ServiceAt,
} from './request';
import type { ServiceSessionAgent } from '../records/agents';
import type {
  ChatMessage,
  DirectSessionRequest,
  DirectSessionResult,
  ServiceProject,
  ServiceSession,
  SessionDetail,
  SessionEvent,
  SessionMemory,
  SessionPatch,
  SessionSettings,
  ToolResultReceipt,
  WorkflowConfig,
  WorkflowDraft,
  WorkspaceHome,
} from '../records/sessions';

async function findOrCreateQuickdropSession(base: string): Promise<ServiceSession> {
  const to = bindService(base);
  const sessions = await fetchSessions(to);
  const chosen = sessions.find((session) => !(session.title ?? '').startsWith(directPrefix)) ?? sessions[0];
  if (chosen) return chosen;
  let project = (await fetchProjects(to))[0];
  if (!project) {
    const created = await post<ServiceProject>(to, '/workspace/projects', { professionIds: [defaultProfessionId] });
    const createdSessions = field(created, 'sessions');
    if (Array.isArray(createdSessions) && createdSessions.length > 0) return createdSessions[0] as ServiceSession;
    project = (await fetchProjects(to))[0];
  }
  if (!project) throw new Error('No workspace project available');
  return post<ServiceSession>(to, '/workspace/sessions', {
    projectId: project.id,
    title: 'Operations command room',
    sessionMode: 'CHAT',
  });
}

/** A change to a chat's session memory: takes the stored document, returns the one to save. */
export type SessionMemoryChange = (memory: SessionMemory) => SessionMemory | Promise<SessionMemory>;
const memoryQueues = new Map<string, Promise<unknown>>();

export const sessionsApi = {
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

  sessionWorkflow(base: string, sessionId: string): Promise<WorkflowConfig> {
    return get<WorkflowConfig>(base, `/workspace/sessions/${enc(sessionId)}/workflow-config`);
  },
  saveSessionWorkflow(base: string, sessionId: string, workflow: WorkflowDraft): Promise<unknown> {
    return patch(base, `/workspace/sessions/${enc(sessionId)}/workflow-config`, workflow);
  },
  async applyRecommendedWorkflow(base: string, sessionId: string, templateId: string): Promise<WorkflowConfig> {
    const to = bindService(base);
    await post(to, `/workspace/sessions/${enc(sessionId)}/collaboration-template/apply`, {
      templateId,
      replaceExisting: true,
    });
    return get<WorkflowConfig>(to, `/workspace/sessions/${enc(sessionId)}/workflow-config`);
  },

  sessionMemory(base: ServiceAt, sessionId: string): Promise<SessionMemory> {
    return get<SessionMemory>(base, `/workspace/sessions/${enc(sessionId)}/memory`);
  },
  patchSessionMemory(base: ServiceAt, sessionId: string, memory: SessionMemory): Promise<unknown> {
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
    // Bound now: a write that waits its turn behind another still belongs to the account that made it.
    const to = bindService(base);
    const previous = memoryQueues.get(key) ?? Promise.resolve();
    const run = previous
      .catch(() => undefined)
      .then(async () => {
        const current = await sessionsApi.sessionMemory(to, sessionId);
        const next = await change(isObject(current) ? (current as SessionMemory) : {});
        await sessionsApi.patchSessionMemory(to, sessionId, next);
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
};
