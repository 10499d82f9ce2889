// The workflow editor's pure rules: candidates, agent keys, the starter workflow, loading a stored
// configuration, the edits, validation, the routing line and the save body. Texts come out in
// the locale passed in, as the drawer shows them at the time.
import type {
  SessionAgent,
  WorkflowConfig,
  WorkflowDraft,
  WorkflowEdge,
  WorkflowNode,
  WorkspaceMember,
} from '../../api';
import { splitBilingualLabel, textFor, workflowCounted as C, workflowTexts as T } from '../../store';
import type { BilingualText } from '../../store';

export type AgentKeyMap = Record<string, string>;

export interface EditorState {
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  map: AgentKeyMap;
}

export interface HumanCandidate {
  id: string;
  name: string;
  role?: string;
}

/** What the rules need from the chat and the workspace. */
export interface EditorContext {
  agents: SessionAgent[];
  humans: HumanCandidate[];
  locale: string;
}

export const starterAgentKey = 'native_starter_agent';

// ---- Candidates ----

/** The workspace's human members that are not archived; a stand-by "owner" when there is none. */
export function humanCandidates(members: WorkspaceMember[] | undefined, locale: string): HumanCandidate[] {
  const humans: HumanCandidate[] = [];
  for (const member of members ?? []) {
    if (member.kind !== 'HUMAN' || member.archived === true || !member.id) continue;
    const candidate: HumanCandidate = { id: member.id, name: member.name || member.id };
    if (member.role) candidate.role = member.role;
    humans.push(candidate);
  }
  if (humans.length > 0) return humans;
  return [{ id: 'owner', name: textFor(T.me, locale), role: textFor(T.owner, locale) }];
}

export function memberName(humans: HumanCandidate[], id: string): string {
  return humans.find((human) => human.id === id)?.name ?? id;
}

export function nodeLabel(node: Pick<WorkflowNode, 'label'>, locale: string): string {
  return splitBilingualLabel(node.label ?? '', locale);
}

function joinNames(names: string[]): BilingualText | undefined {
  if (names.length === 0) return undefined;
  return { en: names.join(', '), zh: names.join('、') };
}

export function approvalTitle(names: string[], label: string, locale: string): string {
  return textFor(C.approvalTitle(joinNames(names) ?? T.humanTeammate, label), locale);
}

// ---- Agent keys ----

function sanitize(text: string, length: number): string {
  return text.replace(/[^A-Za-z0-9_-]/g, '_').slice(0, length);
}

function constructedKey(nodeKey: string, agentId: string): string {
  return `native_${sanitize(nodeKey, 28)}_${sanitize(agentId, 16)}`;
}

/**
 * A constructed key that is already mapped to a different agent takes "_2", "_3", … (the first
 * free), so a save never re-points another node's agent. Sanitising and cutting can make
 * different node or agent ids build the same key.
 */
function freeKey(map: AgentKeyMap, key: string, agentId: string): string {
  if (map[key] === undefined || map[key] === agentId) return key;
  for (let n = 2; ; n += 1) {
    const candidate = `${key}_${n}`;
    if (map[candidate] === undefined || map[candidate] === agentId) return candidate;
  }
}

/** The key for a node and an agent: an existing key of that agent, else a new one entered in the map. */
export function agentKeyFor(map: AgentKeyMap, nodeKey: string, agentId: string): { key: string; map: AgentKeyMap } {
  const existing = Object.keys(map).find((key) => map[key] === agentId);
  if (existing !== undefined) return { key: existing, map };
  const key = freeKey(map, constructedKey(nodeKey, agentId), agentId);
  return { key, map: { ...map, [key]: agentId } };
}

// ---- Node shapes ----

function withoutAssignees(node: WorkflowNode): WorkflowNode {
  const { targetUserIds: _ids, targetLabels: _labels, approvalTitle: _title, ...rest } = node;
  return rest;
}

function withoutAgent(node: WorkflowNode): WorkflowNode {
  const { agentKey: _key, ...rest } = node;
  return rest;
}

function assignFirstAgent(
  node: WorkflowNode,
  map: AgentKeyMap,
  context: EditorContext,
): { node: WorkflowNode; map: AgentKeyMap } {
  const first = context.agents[0];
  if (!first) return { node: withoutAgent(node), map };
  const picked = agentKeyFor(map, node.key, first.agentId);
  return { node: { ...node, agentKey: picked.key }, map: picked.map };
}

function assignHumans(node: WorkflowNode, ids: string[], context: EditorContext): WorkflowNode {
  const labels = ids.map((id) => memberName(context.humans, id));
  return {
    ...node,
    targetUserIds: ids,
    targetLabels: labels,
    approvalTitle: approvalTitle(labels, nodeLabel(node, context.locale), context.locale),
  };
}

function firstHumanIds(context: EditorContext): string[] {
  const first = context.humans[0];
  return first ? [first.id] : [];
}

// ---- Starter and loading ----

export function starterWorkflow(context: EditorContext): EditorState {
  const { locale } = context;
  const first = context.agents[0];
  const map: AgentKeyMap = first ? { [starterAgentKey]: first.agentId } : {};
  const ai: WorkflowNode = {
    key: 'native_starter_ai',
    type: 'AI',
    label: textFor(T.starterAiLabel, locale),
    description: textFor(T.starterAiDescription, locale),
  };
  if (first) ai.agentKey = starterAgentKey;
  const human = assignHumans(
    {
      key: 'native_starter_human',
      type: 'HUMAN_GATE',
      label: textFor(T.starterHumanLabel, locale),
      description: textFor(T.starterHumanDescription, locale),
    },
    firstHumanIds(context),
    context,
  );
  return {
    nodes: [ai, human],
    edges: [{ fromNodeKey: ai.key, toNodeKey: human.key, instruction: textFor(T.starterEdge, locale) }],
    map,
  };
}

const nonEmpty = (values: string[] | undefined) => (values ?? []).filter((value) => value.trim() !== '');

/** The editor as built from the stored configuration (or the starter when it has no nodes). */
export function loadEditor(config: WorkflowConfig | undefined, context: EditorContext): EditorState {
  const stored = config?.workflowNodes ?? [];
  const source: EditorState =
    stored.length > 0
      ? { nodes: stored, edges: config?.workflowEdges ?? [], map: { ...(config?.agentKeyMap ?? {}) } }
      : starterWorkflow(context);
  let map = source.map;
  const first = context.agents[0];
  const nodes = source.nodes.map((node) => {
    if (node.type === 'AI') {
      if ((node.agentKey && map[node.agentKey]) || !first) return node;
      const key = freeKey(map, constructedKey(node.key, first.agentId), first.agentId);
      map = { ...map, [key]: first.agentId };
      return { ...node, agentKey: key };
    }
    if (node.type === 'HUMAN_GATE') {
      const ids = nonEmpty(node.targetUserIds);
      const labels = nonEmpty(node.targetLabels);
      const title = (node.approvalTitle ?? '').trim();
      if ((ids.length > 0 || labels.length > 0) && title !== '') return node;
      const nextIds = ids.length > 0 ? ids : firstHumanIds(context);
      const nextLabels = labels.length > 0 ? labels : nextIds.map((id) => memberName(context.humans, id));
      return {
        ...node,
        targetUserIds: nextIds,
        targetLabels: nextLabels,
        approvalTitle: title || approvalTitle(nextLabels, nodeLabel(node, context.locale), context.locale),
      };
    }
    return node;
  });
  return { nodes, edges: source.edges, map };
}

// ---- Edits ----

function replaceNode(state: EditorState, key: string, change: (node: WorkflowNode) => WorkflowNode): EditorState {
  return { ...state, nodes: state.nodes.map((node) => (node.key === key ? change(node) : node)) };
}

export function renameNode(state: EditorState, key: string, label: string, context: EditorContext): EditorState {
  return replaceNode(state, key, (node) => {
    const renamed = { ...node, label };
    if (node.type !== 'HUMAN_GATE') return renamed;
    const labels = node.targetLabels ?? [];
    return { ...renamed, approvalTitle: approvalTitle(labels, nodeLabel(renamed, context.locale), context.locale) };
  });
}

export function changeNodeType(
  state: EditorState,
  key: string,
  type: 'AI' | 'HUMAN_GATE',
  context: EditorContext,
): EditorState {
  const node = state.nodes.find((candidate) => candidate.key === key);
  if (!node || node.type === type) return state;
  if (type === 'AI') {
    const base: WorkflowNode = {
      ...withoutAssignees(node),
      type: 'AI',
      description: node.description || textFor(T.aiDescription, context.locale),
    };
    const assigned = assignFirstAgent(base, state.map, context);
    return { ...replaceNode(state, key, () => assigned.node), map: assigned.map };
  }
  const base: WorkflowNode = {
    ...withoutAgent(node),
    type: 'HUMAN_GATE',
    description: node.description || textFor(T.humanDescription, context.locale),
  };
  return replaceNode(state, key, () => assignHumans(base, firstHumanIds(context), context));
}

/** An empty agent id removes the node's agent key. */
export function pickAgent(state: EditorState, key: string, agentId: string): EditorState {
  if (!agentId) return replaceNode(state, key, withoutAgent);
  const picked = agentKeyFor(state.map, key, agentId);
  return { ...replaceNode(state, key, (node) => ({ ...node, agentKey: picked.key })), map: picked.map };
}

/** Ticks or unticks a member; unticking the last one keeps exactly that member. */
export function toggleHuman(state: EditorState, key: string, memberId: string, context: EditorContext): EditorState {
  return replaceNode(state, key, (node) => {
    const ids = node.targetUserIds ?? [];
    let next = ids.includes(memberId) ? ids.filter((id) => id !== memberId) : [...ids, memberId];
    next = Array.from(new Set(next));
    if (next.length === 0) next = [memberId];
    return assignHumans(node, next, context);
  });
}

export function addNode(
  state: EditorState,
  type: 'AI' | 'HUMAN_GATE',
  context: EditorContext,
  now: number = Date.now(),
): EditorState {
  const n = state.nodes.length + 1;
  const { locale } = context;
  const key = `native_manual_${now.toString(36)}_${n}`;
  let node: WorkflowNode;
  let map = state.map;
  if (type === 'AI') {
    const assigned = assignFirstAgent(
      { key, type, label: textFor(C.aiNode(n), locale), description: textFor(T.aiDescription, locale) },
      map,
      context,
    );
    node = assigned.node;
    map = assigned.map;
  } else {
    node = assignHumans(
      { key, type, label: textFor(C.humanNode(n), locale), description: textFor(T.humanDescription, locale) },
      firstHumanIds(context),
      context,
    );
  }
  const last = state.nodes[state.nodes.length - 1];
  const edges = last
    ? [...state.edges, { fromNodeKey: last.key, toNodeKey: key, instruction: textFor(T.continueEdge, locale) }]
    : state.edges;
  return { nodes: [...state.nodes, node], edges, map };
}

/** Drops the node and every edge touching it; neighbours stay unconnected, the map keeps its keys. */
export function removeNode(state: EditorState, key: string): EditorState {
  return {
    nodes: state.nodes.filter((node) => node.key !== key),
    edges: state.edges.filter((edge) => edge.fromNodeKey !== key && edge.toNodeKey !== key),
    map: state.map,
  };
}

// ---- Validation, routing and saving ----

/** The warning for the first node that cannot run as it stands, or none. */
export function validationWarning(state: EditorState, locale: string): string | undefined {
  for (const node of state.nodes) {
    const label = nodeLabel(node, locale);
    if (node.type === 'AI' && (!node.agentKey || !state.map[node.agentKey])) {
      return textFor(C.needsAi(label), locale);
    }
    if (node.type === 'HUMAN_GATE') {
      const assigned = nonEmpty(node.targetUserIds).length > 0 || nonEmpty(node.targetLabels).length > 0;
      if (!assigned || (node.approvalTitle ?? '').trim() === '') return textFor(C.needsHumanAssignee(label), locale);
    }
  }
  return undefined;
}

/** The node the chat routes to first: the stored entry when it is still there, else the first node. */
export function entryNode(state: EditorState, config: WorkflowConfig | undefined): WorkflowNode | undefined {
  const entryKey = config?.entryNodeKey || state.nodes[0]?.key;
  return state.nodes.find((node) => node.key === entryKey) ?? state.nodes[0];
}

export function routingText(state: EditorState, config: WorkflowConfig | undefined, context: EditorContext): string {
  const { locale } = context;
  const entry = entryNode(state, config);
  if (!entry) return textFor(T.notSet, locale);
  const label = nodeLabel(entry, locale);
  if (entry.type === 'HUMAN_GATE') {
    const names = entry.targetLabels
      ? entry.targetLabels
      : (entry.targetUserIds ?? []).map((id) => memberName(context.humans, id));
    return textFor(C.waitFor(joinNames(names) ?? T.humanTeammate, label), locale);
  }
  const agentId = entry.agentKey ? state.map[entry.agentKey] : undefined;
  const agent = agentId ? context.agents.find((candidate) => candidate.agentId === agentId) : undefined;
  if (agent) return `${agent.name} · ${label}`;
  return textFor(T.pickEntryAi, locale);
}

/**
 * The PATCH body. The entry key is the node the routing line shows: when the stored entry node
 * was removed, the first node's key (the service refuses a key that names no node).
 */
export function saveBody(state: EditorState, config: WorkflowConfig | undefined): WorkflowDraft {
  const keys = new Set(state.nodes.map((node) => node.key));
  const body: WorkflowDraft = {
    workflowRules: config?.workflowRules ?? [],
    workflowNodes: state.nodes,
    workflowEdges: state.edges.filter((edge) => keys.has(edge.fromNodeKey) && keys.has(edge.toNodeKey)),
    agentKeyMap: state.map,
  };
  const entry = entryNode(state, config)?.key;
  if (entry !== undefined) body.entryNodeKey = entry;
  if (config?.approvalPolicy !== undefined) body.approvalPolicy = config.approvalPolicy;
  return body;
}

// ---- Recommended template ----

const recommended: Record<string, string> = {
  'contract-review': 'contract-risk-ladder',
  'customer-follow-up': 'merchant-ops-loop',
  'operations-coordinator': 'merchant-ops-loop',
  'research-assistant': 'merchant-ops-loop',
  'browser-qa': 'merchant-ops-loop',
  'coding-assistant': 'merchant-ops-loop',
};

/** The collaboration template offered for a profession (not the one a task template start applies). */
export function recommendedWorkflowTemplate(professionId: string | null | undefined): string {
  return (professionId && recommended[professionId]) || 'sales-strike-team';
}
