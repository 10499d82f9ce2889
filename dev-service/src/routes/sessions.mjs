// Sessions (chats): the list, one chat and its changes, its events, and direct chats with a member.
import {
  badRequest,
  created,
  notFound,
  nowIso,
  optionalBool,
  optionalText,
  optionalTextList,
  oneOf,
  requireObject,
  requireText,
  limitParam,
} from '../http-util.mjs';
import { list, sessionView, agentView, eventView } from './views.mjs';
import { findPresetMember } from '../presets.mjs';
import { sessionRecord } from '../records.mjs';
import { newAgent } from './agents.mjs';
import { mustProject, mustSession } from './lookups.mjs';

export function newSession(state, { projectId, title, templateId, defaultAgentId = null }) {
  const at = nowIso();
  const session = sessionRecord({
    id: state.nextId('ses'),
    projectId,
    title,
    defaultAgentId,
    at,
    templateId: templateId ?? null,
  });
  state.sessions.unshift(session);
  state.addEvent(session.id, { eventType: 'SESSION_CREATED', title: `${title} created` });
  return session;
}

function sessionOrder(a, b) {
  if ((a.pinned === true) !== (b.pinned === true)) return a.pinned === true ? -1 : 1;
  return String(b.lastActivityAt).localeCompare(String(a.lastActivityAt));
}

export function register(router, { state }) {
  router.get('/workspace/sessions', ({ query }) => {
    const limit = limitParam(query, 80);
    return list([...state.sessions].sort(sessionOrder).slice(0, limit).map(sessionView));
  });
  router.post('/workspace/sessions', ({ body }) => {
    requireObject(body);
    const projectId = requireText(body, 'projectId');
    mustProject(state, projectId);
    const title = optionalText(body, 'title')?.trim() || 'Team chat';
    oneOf(body, 'sessionMode', ['CHAT']);
    const templateId = optionalText(body, 'templateId');
    return created(sessionView(newSession(state, { projectId, title, templateId })));
  });
  router.get('/workspace/sessions/:sessionId', ({ params }) => sessionView(mustSession(state, params.sessionId)));
  router.patch('/workspace/sessions/:sessionId', ({ params, body }) => {
    const session = mustSession(state, params.sessionId);
    requireObject(body);
    const allowed = ['title', 'reportPolicy', 'governanceLevel', 'pinned', 'status'];
    const unknown = Object.keys(body).filter((k) => !allowed.includes(k));
    if (unknown.length) throw badRequest(`unknown session field ${unknown[0]}`, { fields: unknown });
    if (Object.keys(body).length === 0) throw badRequest('the patch names no field');
    const patch = {};
    if ('title' in body) patch.title = requireText(body, 'title').trim();
    if ('reportPolicy' in body)
      patch.reportPolicy = oneOf(body, 'reportPolicy', ['on_complete', 'always', 'silent'], { required: true });
    if ('governanceLevel' in body)
      patch.governanceLevel = oneOf(body, 'governanceLevel', ['normal', 'strict', 'relaxed'], { required: true });
    if ('pinned' in body) {
      patch.pinned = optionalBool(body, 'pinned');
      if (patch.pinned === undefined) throw badRequest('pinned must be a boolean', { field: 'pinned' });
    }
    if ('status' in body) patch.status = oneOf(body, 'status', ['ACTIVE', 'ARCHIVED', 'DELETED'], { required: true });
    Object.assign(session, patch, { updatedAt: nowIso() });
    return sessionView(session);
  });
  router.get('/workspace/sessions/:sessionId/events', ({ params, query }) => {
    mustSession(state, params.sessionId);
    const limit = limitParam(query, 80);
    // The newest `limit` by time; injected events may carry older times than stored ones.
    const byTime = state
      .eventsOf(params.sessionId)
      .map((e, i) => ({ e, i, t: Date.parse(e.createdAt) }))
      .sort((a, b) => (a.t || 0) - (b.t || 0) || a.i - b.i)
      .map(({ e }) => e);
    return list(byTime.slice(-limit).map(eventView));
  });

  router.post('/workspace/direct-session', ({ body }) => {
    requireObject(body);
    const memberId = optionalText(body, 'memberId');
    let projectId = optionalText(body, 'projectId');
    let name = optionalText(body, 'name')?.trim();
    let baseAgentId = null;
    if (memberId) {
      const agent = state.findSessionAgent(memberId);
      const entry = state.catalog.find((c) => c.id === memberId);
      const human = state.humans.find((h) => h.id === memberId);
      const preset = findPresetMember(memberId);
      if (!agent && !entry && !human && !preset) throw notFound('MEMBER_NOT_FOUND', `No member ${memberId}`);
      name = name || agent?.name || entry?.label?.en || human?.name || preset?.name;
      baseAgentId = agent?.baseAgentId ?? entry?.id ?? preset?.id ?? null;
      if (!projectId && agent) projectId = state.findSession(agent.sessionId)?.projectId;
    }
    if (!name) throw badRequest('name or memberId is required', { field: 'name' });
    projectId = projectId || state.projects[0]?.id;
    if (!projectId) throw notFound('PROJECT_NOT_FOUND', 'No project to open the direct chat in');
    mustProject(state, projectId);
    const title = `DM · ${name}`;
    const existing = state.sessions.find(
      (s) => s.projectId === projectId && s.title === title && s.status !== 'DELETED',
    );
    if (existing) {
      const agent = state.sessionAgents.find((a) => a.id === existing.defaultAgentId);
      return { session: sessionView(existing), ...(agent ? { agent: agentView(agent) } : {}) };
    }
    const session = newSession(state, { projectId, title });
    const agent = newAgent(state, session.id, {
      name,
      baseAgentId,
      roleTitle: optionalText(body, 'roleTitle'),
      responsibility: optionalText(body, 'responsibility'),
      skillPackageIds: optionalTextList(body, 'skillPackageIds'),
    });
    session.defaultAgentId = agent.id;
    return created({ session: sessionView(session), agent: agentView(agent) });
  });
}
