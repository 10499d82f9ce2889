// A chat's workflow: the stored configuration (or the default one) and the templates applied to it.
import { badRequest, clone, isPlainObject, notFound, requireObject, requireText } from '../http-util.mjs';
import { mustSession } from './lookups.mjs';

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

export function register(router, { state }) {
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
}
