// AI members: a chat's session agents, the agent library's summary, the catalogue and the workspace's members.
import {
  badRequest,
  clone,
  created,
  notFound,
  oneOf,
  optionalText,
  optionalTextList,
  requireObject,
  requireText,
} from '../http-util.mjs';
import { list, agentView } from './views.mjs';
import { findPresetMember } from '../presets.mjs';
import { mustSession } from './lookups.mjs';

export function newAgent(state, sessionId, draft) {
  const agent = {
    id: state.nextId('sa'),
    sessionId,
    baseAgentId: draft.baseAgentId ?? null,
    name: draft.name,
    status: 'IDLE',
    currentTaskTitle: null,
    roleTitle: draft.roleTitle ?? null,
    responsibility: draft.responsibility ?? null,
    skillPackageIds: draft.skillPackageIds ?? [],
  };
  state.sessionAgents.push(agent);
  return agent;
}

function agentDraft(body) {
  requireObject(body);
  return {
    name: requireText(body, 'name'),
    roleTitle: optionalText(body, 'roleTitle'),
    baseAgentId: optionalText(body, 'baseAgentId'),
    responsibility: optionalText(body, 'responsibility'),
    skillPackageIds: optionalTextList(body, 'skillPackageIds'),
  };
}

export function register(router, { state }) {
  router.get('/workspace/sessions/:sessionId/session-agents', ({ params }) => {
    mustSession(state, params.sessionId);
    return list(state.sessionAgents.filter((a) => a.sessionId === params.sessionId).map(agentView));
  });
  router.post('/workspace/sessions/:sessionId/session-agents', ({ params, body }) => {
    mustSession(state, params.sessionId);
    const draft = agentDraft(body);
    // Catalogue entries and the profession teams' preset members are the known base agents.
    if (
      draft.baseAgentId &&
      !state.catalog.some((c) => c.id === draft.baseAgentId) &&
      !findPresetMember(draft.baseAgentId)
    ) {
      throw notFound('CATALOG_AGENT_NOT_FOUND', `No catalog agent ${draft.baseAgentId}`);
    }
    return created(agentView(newAgent(state, params.sessionId, draft)));
  });
  router.patch('/workspace/session-agents/:sessionAgentId', ({ params, body }) => {
    const agent = state.findSessionAgent(params.sessionAgentId);
    if (!agent) throw notFound('SESSION_AGENT_NOT_FOUND', `No session agent ${params.sessionAgentId}`);
    requireObject(body);
    const patch = {};
    if ('name' in body) patch.name = requireText(body, 'name').trim();
    if ('status' in body)
      patch.status = oneOf(body, 'status', ['ACTIVE', 'IDLE', 'RUNNING', 'ARCHIVED'], { required: true });
    for (const key of ['roleTitle', 'responsibility', 'currentTaskTitle'])
      if (key in body) patch[key] = optionalText(body, key) ?? null;
    if ('skillPackageIds' in body) patch.skillPackageIds = optionalTextList(body, 'skillPackageIds') ?? [];
    const unknown = Object.keys(body).filter(
      (k) => !['name', 'status', 'roleTitle', 'responsibility', 'currentTaskTitle', 'skillPackageIds'].includes(k),
    );
    if (unknown.length) throw badRequest(`unknown session agent field ${unknown[0]}`, { fields: unknown });
    Object.assign(agent, patch);
    return agentView(agent);
  });
  router.get('/workspace/agent-library/summary', ({ query }) => {
    const sessionId = query.get('sessionId');
    if (sessionId !== null) mustSession(state, sessionId);
    const active = state.sessionAgents.filter(
      (a) => String(a.status).toUpperCase() !== 'ARCHIVED' && (sessionId === null || a.sessionId === sessionId),
    );
    const byBase = new Map();
    for (const a of active) if (a.baseAgentId) byBase.set(a.baseAgentId, (byBase.get(a.baseAgentId) ?? 0) + 1);
    const duplicates = [...byBase.values()].reduce((n, c) => n + (c > 1 ? c - 1 : 0), 0);
    return {
      joinedAiCount: active.length,
      availableCatalogCount: state.catalog.filter((c) => c.enabled).length,
      duplicateInstanceCount: duplicates,
    };
  });
  router.get('/workspace/agent-catalog', ({ query }) => {
    const stage = query.get('stage');
    return list(state.catalog.filter((c) => stage === null || c.rolloutStage === stage).map(clone));
  });
  router.get('/workspace/members', () => {
    const ai = state.sessionAgents.map((a) => ({
      id: a.id,
      kind: 'AI_AGENT',
      name: a.name,
      role: a.roleTitle ?? null,
      archived: String(a.status).toUpperCase() === 'ARCHIVED',
      projectId: state.findSession(a.sessionId)?.projectId ?? null,
      sessionId: a.sessionId,
      sourceAgentId: a.baseAgentId ?? null,
      baseAgentId: a.baseAgentId ?? null,
    }));
    return list([...state.humans.map(clone), ...ai]);
  });
}
