// Projects, sessions, events, AI members, workflows, session memory, tasks and approvals.
import {
  HttpError,
  badRequest,
  notFound,
  raw,
  clone,
  nowIso,
  isPlainObject,
  requireObject,
  requireText,
  optionalText,
  optionalBool,
  optionalTextList,
  oneOf,
  limitParam,
} from '../http-util.mjs';
import { list, projectView, sessionView, agentView, taskView, eventView, traceView } from './views.mjs';
import { findPresetMember } from '../presets.mjs';
import { sessionRecord } from '../records.mjs';

const created = (data) => raw(201, { success: true, data });

const PROFESSION_NAMES = {
  'contract-review': 'Contract review team',
  'merchant-ops': 'Merchant operations',
  founder: 'Founder office',
};

const EMPTY_MEMORY = () => ({
  summaryText: '',
  confirmedFacts: [],
  openQuestions: [],
  preferredStyle: { agentTraining: {}, agentGrowthProfiles: {}, agentSkillContracts: {} },
});

export function mustSession(state, id) {
  const s = state.findSession(id);
  if (!s) throw notFound('SESSION_NOT_FOUND', `No session ${id}`);
  return s;
}

export function mustProject(state, id) {
  const p = state.findProject(id);
  if (!p) throw notFound('PROJECT_NOT_FOUND', `No project ${id}`);
  return p;
}

function mustTask(state, id) {
  const t = state.findTask(id);
  if (!t) throw notFound('TASK_NOT_FOUND', `No task ${id}`);
  return t;
}

function newSession(state, { projectId, title, templateId, defaultAgentId = null }) {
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

function newAgent(state, sessionId, draft) {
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

function sessionOrder(a, b) {
  if ((a.pinned === true) !== (b.pinned === true)) return a.pinned === true ? -1 : 1;
  return String(b.lastActivityAt).localeCompare(String(a.lastActivityAt));
}

export function defaultWorkflow(state, sessionId) {
  const agents = state.activeAgentsOf(sessionId);
  const nodes = agents.map((a, i) => ({
    key: `agent-${i + 1}`,
    type: 'AI',
    label: a.name,
    description: a.responsibility ?? '',
    agentKey: `agent-${i + 1}`,
    targetUserIds: [],
    targetLabels: [],
    approvalTitle: null,
  }));
  nodes.push({
    key: 'review',
    type: 'HUMAN_GATE',
    label: 'Human review',
    description: 'A person checks the result',
    agentKey: null,
    targetUserIds: ['user-qa'],
    targetLabels: ['QA Operator'],
    approvalTitle: 'Review the result',
  });
  const edges = nodes
    .slice(1)
    .map((n, i) => ({ fromNodeKey: nodes[i].key, toNodeKey: n.key, instruction: 'Hand over the result' }));
  const agentKeyMap = Object.fromEntries(agents.map((a, i) => [`agent-${i + 1}`, a.id]));
  return {
    sessionId,
    isCustomized: false,
    entryNodeKey: nodes[0].key,
    workflowRules: [],
    workflowNodes: nodes,
    workflowEdges: edges,
    agentKeyMap,
    approvalPolicy: { mode: 'HIGH_RISK_ONLY' },
  };
}

function workflowOf(state, sessionId) {
  if (!state.workflows[sessionId]) state.workflows[sessionId] = defaultWorkflow(state, sessionId);
  return state.workflows[sessionId];
}

function validateWorkflow(body) {
  requireObject(body);
  const nodes = body.workflowNodes;
  if (!Array.isArray(nodes)) throw badRequest('workflowNodes must be a list', { field: 'workflowNodes' });
  const keys = new Set();
  nodes.forEach((n, i) => {
    if (!isPlainObject(n) || typeof n.key !== 'string' || n.key === '')
      throw badRequest(`workflowNodes[${i}].key must be a non-empty text`);
    if (n.type !== 'AI' && n.type !== 'HUMAN_GATE')
      throw badRequest(`workflowNodes[${i}].type must be AI or HUMAN_GATE`);
    if (keys.has(n.key)) throw badRequest(`workflowNodes[${i}].key ${n.key} is used twice`);
    keys.add(n.key);
  });
  const edges = body.workflowEdges ?? [];
  if (!Array.isArray(edges)) throw badRequest('workflowEdges must be a list', { field: 'workflowEdges' });
  edges.forEach((e, i) => {
    if (!isPlainObject(e) || !keys.has(e.fromNodeKey) || !keys.has(e.toNodeKey)) {
      throw badRequest(`workflowEdges[${i}] must join two listed node keys`);
    }
  });
  if (nodes.length > 0 && !keys.has(body.entryNodeKey))
    throw badRequest('entryNodeKey must name a listed node', { field: 'entryNodeKey' });
  if (body.agentKeyMap !== undefined && !isPlainObject(body.agentKeyMap))
    throw badRequest('agentKeyMap must be an object');
  if (body.workflowRules !== undefined && !Array.isArray(body.workflowRules))
    throw badRequest('workflowRules must be a list');
}

function createTask(state, session, fields) {
  const at = nowIso();
  const agent = fields.sessionAgentId ? state.findSessionAgent(fields.sessionAgentId) : undefined;
  const task = {
    id: state.nextId('task'),
    projectId: session.projectId,
    sessionId: session.id,
    sessionAgentId: fields.sessionAgentId ?? null,
    agentId: fields.sessionAgentId ?? null,
    title: fields.title,
    inputText: fields.inputText,
    outputText: null,
    outputJson: null,
    status: 'QUEUED',
    taskType: fields.taskType ?? 'CHAT',
    mode: fields.mode ?? null,
    workPackageKind: fields.workPackageKind ?? null,
    routeSource: fields.routeSource ?? 'native-client',
    artifactIds: fields.artifactIds ?? [],
    templateId: fields.templateId ?? null,
    requireConfirmation: fields.requireConfirmation === true,
    startedAt: null,
    finishedAt: null,
    cancelledAt: null,
    createdAt: at,
    updatedAt: at,
  };
  state.tasks.unshift(task);
  session.taskCount = (session.taskCount ?? 0) + 1;
  state.addEvent(session.id, {
    eventType: 'TASK_CREATED',
    actorKind: 'HUMAN',
    actorLabel: 'QA Operator',
    actorId: 'user-qa',
    title: task.title,
    body: task.inputText,
    taskId: task.id,
    payload: { status: 'QUEUED', workPackageKind: task.workPackageKind ?? undefined, targetAgentName: agent?.name },
  });
  return task;
}

export { createTask };

export function register(router, { state }) {
  // Projects
  router.get('/workspace/projects', () => list(state.projects.map(projectView)));
  router.post('/workspace/projects', ({ body }) => {
    requireObject(body);
    const professionIds = optionalTextList(body, 'professionIds') ?? ['contract-review'];
    if (professionIds.length === 0)
      throw badRequest('professionIds must name at least one profession', { field: 'professionIds' });
    const code = professionIds[0];
    const project = {
      id: state.nextId('proj'),
      code,
      name: PROFESSION_NAMES[code] ?? 'Varnu Team',
      professionIds,
      createdAt: nowIso(),
    };
    state.projects.push(project);
    const session = newSession(state, { projectId: project.id, title: `${project.name} room` });
    return created({ ...projectView(project), sessions: [sessionView(session)] });
  });

  // Sessions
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

  // AI members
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

  // Workflow
  router.get('/workspace/sessions/:sessionId/workflow-config', ({ params }) => {
    mustSession(state, params.sessionId);
    return clone(workflowOf(state, params.sessionId));
  });
  router.patch('/workspace/sessions/:sessionId/workflow-config', ({ params, body }) => {
    mustSession(state, params.sessionId);
    validateWorkflow(body);
    const previous = workflowOf(state, params.sessionId);
    const next = {
      ...previous,
      entryNodeKey: body.entryNodeKey ?? null,
      workflowRules: clone(body.workflowRules ?? []),
      workflowNodes: clone(body.workflowNodes),
      workflowEdges: clone(body.workflowEdges ?? []),
      agentKeyMap: clone(body.agentKeyMap ?? {}),
      approvalPolicy: clone(body.approvalPolicy ?? previous.approvalPolicy),
      sessionId: params.sessionId,
      isCustomized: true,
    };
    state.workflows[params.sessionId] = next;
    return clone(next);
  });
  router.post('/workspace/sessions/:sessionId/collaboration-template/apply', ({ params, body }) => {
    mustSession(state, params.sessionId);
    requireObject(body);
    const templateId = requireText(body, 'templateId');
    const template = state.collaborationTemplates.find((t) => t.id === templateId);
    if (!template) throw notFound('TEMPLATE_NOT_FOUND', `No collaboration template ${templateId}`);
    const roles = template.nodes ?? [];
    const nodes = roles.map((label, i) => ({
      key: `${templateId}-${i + 1}`,
      type: 'AI',
      label,
      description: `${label} of ${template.name}`,
      agentKey: `${templateId}-${i + 1}`,
      targetUserIds: [],
      targetLabels: [],
      approvalTitle: null,
    }));
    nodes.push({
      key: `${templateId}-gate`,
      type: 'HUMAN_GATE',
      label: 'Owner sign-off',
      description: '',
      agentKey: null,
      targetUserIds: ['user-qa'],
      targetLabels: ['QA Operator'],
      approvalTitle: `${template.name}: sign off`,
    });
    const previous = workflowOf(state, params.sessionId);
    state.workflows[params.sessionId] = {
      ...previous,
      isCustomized: false,
      templateId,
      entryNodeKey: nodes[0].key,
      workflowNodes: nodes,
      workflowEdges: nodes
        .slice(1)
        .map((n, i) => ({ fromNodeKey: nodes[i].key, toNodeKey: n.key, instruction: 'Pass the work on' })),
      agentKeyMap: body.replaceExisting === true ? {} : clone(previous.agentKeyMap),
      workflowRules: [],
    };
    return { applied: true, templateId, sessionId: params.sessionId };
  });
  router.post('/workspace/sessions/:sessionId/approval-strategy-template/apply', ({ params, body }) => {
    mustSession(state, params.sessionId);
    requireObject(body);
    const templateId = requireText(body, 'templateId');
    const template = state.approvalStrategyTemplates.find((t) => t.id === templateId);
    if (!template) throw notFound('TEMPLATE_NOT_FOUND', `No approval strategy template ${templateId}`);
    workflowOf(state, params.sessionId).approvalPolicy = { ...clone(template.policy ?? {}), templateId };
    return { applied: true, templateId, sessionId: params.sessionId };
  });

  // Session memory: the whole document is replaced by each PATCH.
  router.get('/workspace/sessions/:sessionId/memory', ({ params }) => {
    mustSession(state, params.sessionId);
    return clone(state.sessionMemory[params.sessionId] ?? EMPTY_MEMORY());
  });
  router.patch('/workspace/sessions/:sessionId/memory', ({ params, body }) => {
    mustSession(state, params.sessionId);
    requireObject(body);
    if (body.summaryText !== undefined && typeof body.summaryText !== 'string')
      throw badRequest('summaryText must be a text');
    for (const key of ['confirmedFacts', 'openQuestions']) {
      if (body[key] !== undefined && !Array.isArray(body[key]))
        throw badRequest(`${key} must be a list`, { field: key });
    }
    if (body.preferredStyle !== undefined && !isPlainObject(body.preferredStyle))
      throw badRequest('preferredStyle must be an object');
    state.sessionMemory[params.sessionId] = clone(body);
    return clone(body);
  });
  router.post('/workspace/sessions/:sessionId/tool-result', ({ params, body }) => {
    mustSession(state, params.sessionId);
    requireObject(body);
    const title = requireText(body, 'title');
    const text = requireText(body, 'text', { allowEmpty: true });
    const status = oneOf(body, 'status', ['SUCCESS', 'FAILED'], { required: true });
    const event = state.addEvent(params.sessionId, {
      eventType: 'TOOL_RESULT',
      actorKind: body.sessionAgentId ? 'AI_AGENT' : 'SYSTEM',
      actorLabel: body.targetAgentName ?? body.toolName ?? null,
      actorId: body.sessionAgentId ?? null,
      title,
      body: text,
      payload: { ...clone(body), status },
    });
    // A browser check's receipt also lands in the audit of the chat's newest browser-QA task, so
    // the launch, the write-back and the task replay form one chain.
    let traceId = null;
    if (body.workPackageKind === 'browser_qa') {
      const task = state.tasks
        .filter((t) => t.sessionId === params.sessionId && t.workPackageKind === 'browser_qa')
        .sort(
          (a, b) =>
            String(b.createdAt).localeCompare(String(a.createdAt)) || state.tasks.indexOf(b) - state.tasks.indexOf(a),
        )[0];
      if (task) {
        const at = nowIso();
        const trace = {
          id: state.nextId('tr'),
          traceType: 'TOOL_RESULT',
          status,
          sessionAgentId: body.sessionAgentId ?? null,
          title,
          toolName: typeof body.toolName === 'string' ? body.toolName : 'varnu-browser-service',
          outputSummary: text,
          errorMessage: status === 'FAILED' && typeof body.failureReason === 'string' ? body.failureReason : null,
          metadata: clone(body),
          createdAt: at,
          updatedAt: at,
        };
        (state.traces[task.id] ??= []).push(trace);
        traceId = trace.id;
      }
    }
    return created({ accepted: true, eventId: event.id, ...(traceId ? { traceId } : {}) });
  });

  // Tasks
  router.get('/workspace/sessions/:sessionId/tasks', ({ params, query }) => {
    mustSession(state, params.sessionId);
    const limit = limitParam(query, 30);
    const order = query.get('order') ?? 'desc';
    if (order !== 'desc' && order !== 'asc') throw badRequest('order must be asc or desc', { field: 'order' });
    const tasks = state.tasks
      .filter((t) => t.sessionId === params.sessionId)
      .sort(
        (a, b) =>
          String(b.createdAt).localeCompare(String(a.createdAt)) || state.tasks.indexOf(a) - state.tasks.indexOf(b),
      );
    if (order === 'asc') tasks.reverse();
    return list(tasks.slice(0, limit).map(taskView));
  });
  router.post('/workspace/tasks', ({ body }) => {
    requireObject(body);
    const session = mustSession(state, requireText(body, 'sessionId'));
    const inputText = requireText(body, 'inputText', { allowEmpty: true });
    const title = optionalText(body, 'title')?.trim() || inputText.trim().slice(0, 80) || 'Workspace task';
    const sessionAgentId = optionalText(body, 'sessionAgentId');
    if (sessionAgentId && !state.findSessionAgent(sessionAgentId))
      throw notFound('SESSION_AGENT_NOT_FOUND', `No session agent ${sessionAgentId}`);
    const artifactIds = optionalTextList(body, 'artifactIds') ?? [];
    const missing = artifactIds.filter((id) => !state.artifacts.some((a) => a.id === id));
    if (missing.length) throw notFound('ARTIFACT_NOT_FOUND', `No artifact ${missing[0]}`);
    oneOf(body, 'chatScope', ['DIRECT', 'SESSION']);
    oneOf(body, 'recipientMode', ['MENTIONED', 'ALL']);
    const templateId = optionalText(body, 'templateId');
    if (templateId && !state.taskTemplates.some((t) => t.id === templateId))
      throw notFound('TEMPLATE_NOT_FOUND', `No task template ${templateId}`);
    const hint = isPlainObject(body.workPackageHint) ? body.workPackageHint : null;
    const task = createTask(state, session, {
      title,
      inputText,
      sessionAgentId,
      taskType: optionalText(body, 'taskType'),
      mode: optionalText(body, 'mode'),
      workPackageKind: typeof hint?.kind === 'string' ? hint.kind : null,
      artifactIds,
      templateId,
      requireConfirmation: body.requireConfirmation === true,
      routeSource: typeof hint?.source === 'string' ? hint.source : 'native-client',
    });
    return created(taskView(task));
  });
  router.get('/workspace/tasks/:taskId', ({ params }) => taskView(mustTask(state, params.taskId)));
  router.get('/workspace/tasks/:taskId/traces', ({ params }) => {
    mustTask(state, params.taskId);
    return list((state.traces[params.taskId] ?? []).map(traceView));
  });
  router.get('/workspace/tasks/:taskId/handoffs', ({ params }) => {
    mustTask(state, params.taskId);
    return list(clone(state.handoffs[params.taskId] ?? []));
  });
  router.post('/workspace/tasks/:taskId/retry', ({ params, body }) => {
    const task = mustTask(state, params.taskId);
    if (body !== null && body !== undefined) requireObject(body);
    const status = String(task.status).toUpperCase();
    if (!['FAILED', 'ERROR', 'CANCELLED', 'BLOCKED'].includes(status)) {
      throw new HttpError(409, 'TASK_NOT_RETRYABLE', `A task with status ${task.status} cannot be retried`);
    }
    Object.assign(task, {
      status: 'QUEUED',
      outputText: null,
      startedAt: null,
      finishedAt: null,
      cancelledAt: null,
      updatedAt: nowIso(),
    });
    state.addEvent(task.sessionId, {
      eventType: 'TASK_RETRIED',
      title: `Retrying: ${task.title}`,
      taskId: task.id,
      payload: { status: 'QUEUED' },
    });
    return taskView(task);
  });

  // Approvals
  router.get('/workspace/projects/:projectId/action-approvals', ({ params }) => {
    mustProject(state, params.projectId);
    return list(state.approvals.filter((a) => a.projectId === params.projectId).map(clone));
  });
  router.post('/workspace/action-approvals/:approvalId/:decision', ({ params }) => {
    const approval = state.approvals.find((a) => a.id === params.approvalId);
    if (!approval) throw notFound('APPROVAL_NOT_FOUND', `No approval ${params.approvalId}`);
    const status = { approve: 'APPROVED', reject: 'REJECTED' }[params.decision];
    if (!status) throw notFound('NOT_FOUND', `No decision ${params.decision}`);
    if (approval.status !== 'PENDING') {
      throw new HttpError(409, 'APPROVAL_ALREADY_DECIDED', `The approval is already ${approval.status}`);
    }
    approval.status = status;
    approval.decidedAt = nowIso();
    for (const events of Object.values(state.events)) {
      for (const e of events) {
        const pid = e.approvalId ?? e.payload?.approvalId ?? e.payload?.approval_id;
        if (pid === approval.id) e.payload = { ...e.payload, status };
      }
    }
    const task = approval.taskId ? state.findTask(approval.taskId) : undefined;
    if (task && String(task.status).toUpperCase() === 'WAITING_APPROVAL') {
      task.status = status === 'APPROVED' ? 'RUNNING' : 'CANCELLED';
      if (status === 'REJECTED') task.cancelledAt = nowIso();
      task.updatedAt = nowIso();
    }
    if (approval.sessionId && state.findSession(approval.sessionId)) {
      state.addEvent(approval.sessionId, {
        eventType: 'APPROVAL_DECIDED',
        title: `${approval.summary}: ${status.toLowerCase()}`,
        payload: { decidedApprovalId: approval.id, status },
      });
    }
    return clone(approval);
  });
}
