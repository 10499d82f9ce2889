// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { SessionAgent, WorkflowConfig, WorkflowNode } from '../../api';
import {
  addNode,
  agentKeyFor,
  approvalTitle,
  changeNodeType,
  humanCandidates,
  loadEditor,
  pickAgent,
  recommendedWorkflowTemplate,
  removeNode,
  renameNode,
  routingText,
  saveBody,
  starterAgentKey,
  toggleHuman,
  validationWarning,
} from './editor';
import type { EditorContext, EditorState } from './editor';

const agent = (agentId: string, name: string, lastGrowth?: string): SessionAgent => ({
  agentId,
  name,
  avatar: name[0] ?? '',
  state: 'idle',
  ...(lastGrowth ? { lastGrowth } : {}),
});

const agents = [agent('sa-mira', 'Mira'), agent('sa-otto', 'Otto')];
const humans = humanCandidates(
  [
    { id: 'u1', kind: 'HUMAN', name: 'Lee', role: 'Approver' },
    { id: 'u2', kind: 'HUMAN', name: 'Kim' },
    { id: 'u3', kind: 'HUMAN', name: 'Gone', archived: true },
    { id: 'a1', kind: 'AI_AGENT', name: 'Bot' },
  ],
  'en',
);
const en: EditorContext = { agents, humans, locale: 'en' };
const zh: EditorContext = { agents, humans, locale: 'zh' };

function node(key: string, patch: Partial<WorkflowNode> = {}): WorkflowNode {
  return { key, type: 'AI', label: key, ...patch };
}

describe('candidates and titles', () => {
  it('keeps human, unarchived members in order, and falls back to the stand-by owner by locale', () => {
    expect(humans).toEqual([
      { id: 'u1', name: 'Lee', role: 'Approver' },
      { id: 'u2', name: 'Kim' },
    ]);
    expect(humanCandidates([], 'en')).toEqual([{ id: 'owner', name: 'Me', role: 'Owner' }]);
    expect(humanCandidates(undefined, 'zh')).toEqual([{ id: 'owner', name: '我', role: '负责人' }]);
  });

  it.each([
    [['Lee', 'Kim'], 'Review', 'en', 'Needs human: Lee, Kim · Review'],
    [['Lee', 'Kim'], 'Review', 'zh', '待真人处理：Lee、Kim · Review'],
    [[], 'Review', 'en', 'Needs human: human teammate · Review'],
    [[], '复核', 'zh', '待真人处理：真人成员 · 复核'],
  ])('approval title of %j and %s in %s', (names, label, locale, title) => {
    expect(approvalTitle(names, label, locale)).toBe(title);
  });
});

describe('agent keys', () => {
  it('reuses the first key already mapped to the agent', () => {
    const map = { a: 'sa-otto', b: 'sa-mira', c: 'sa-mira' };
    expect(agentKeyFor(map, 'n1', 'sa-mira')).toEqual({ key: 'b', map });
  });

  it('builds "native_" + the sanitised node key (28) + "_" + the sanitised agent id (16)', () => {
    const nodeKey = 'step one/with spaces & a very long tail indeed';
    const agentId = 'agent:id.with.dots-and-more-than-16';
    const { key, map } = agentKeyFor({}, nodeKey, agentId);
    expect(key).toBe('native_step_one_with_spaces___a_ver_agent_id_with_do');
    expect(map).toEqual({ [key]: agentId });
  });

  it('appends "_2", "_3", … when the constructed key is already mapped to a different agent', () => {
    // "sa.x" and "sa:x" sanitise to the same id, so both would build "native_n1_sa_x".
    const map = { native_n1_sa_x: 'sa.x', native_n1_sa_x_2: 'sa;x' };
    const picked = agentKeyFor(map, 'n1', 'sa:x');
    expect(picked.key).toBe('native_n1_sa_x_3');
    expect(picked.map).toEqual({ ...map, native_n1_sa_x_3: 'sa:x' });
    expect(agentKeyFor({}, 'n1', 'sa:x').key).toBe('native_n1_sa_x');
  });
});

describe('loading', () => {
  it('a chat without stored nodes gets the starter, its AI node on the first agent', () => {
    const state = loadEditor({ workflowNodes: [] }, en);
    expect(state.nodes.map((n) => [n.key, n.type, n.label, n.agentKey])).toEqual([
      ['native_starter_ai', 'AI', 'AI first pass', starterAgentKey],
      ['native_starter_human', 'HUMAN_GATE', 'Human review', undefined],
    ]);
    expect(state.map).toEqual({ [starterAgentKey]: 'sa-mira' });
    expect(state.nodes[1]).toMatchObject({
      targetUserIds: ['u1'],
      targetLabels: ['Lee'],
      approvalTitle: 'Needs human: Lee · Human review',
      description: 'Wait for a human teammate before continuing',
    });
    expect(state.edges).toEqual([
      { fromNodeKey: 'native_starter_ai', toNodeKey: 'native_starter_human', instruction: 'Hand off for human review' },
    ]);
    expect(routingText(state, undefined, en)).toBe('Mira · AI first pass');
  });

  it('the starter is built in the active language', () => {
    const state = loadEditor(undefined, zh);
    expect(state.nodes.map((n) => n.label)).toEqual(['AI 初筛', '真人确认']);
    expect(state.nodes[1]?.approvalTitle).toBe('待真人处理：Lee · 真人确认');
    expect(state.edges[0]?.instruction).toBe('交给真人确认');
  });

  it('without agents the starter AI node is unassigned and the warning names it', () => {
    const context = { ...en, agents: [] };
    const state = loadEditor(undefined, context);
    expect(state.nodes[0]?.agentKey).toBeUndefined();
    expect(state.map).toEqual({});
    expect(validationWarning(state, 'en')).toBe('"AI first pass" needs an AI assignee.');
    expect(validationWarning(state, 'zh')).toBe('“AI first pass” 还没有指定 AI。');
  });

  it('keeps mapped AI keys, re-keys unmapped ones to the first agent, and repairs human gates', () => {
    const config: WorkflowConfig = {
      entryNodeKey: 'plan',
      workflowNodes: [
        node('plan', { agentKey: 'k-plan' }),
        node('draft', { agentKey: 'k-lost' }),
        node('gate-ok', {
          type: 'HUMAN_GATE',
          targetUserIds: ['u2'],
          targetLabels: ['Kim'],
          approvalTitle: 'Kim signs',
        }),
        node('gate-empty', { type: 'HUMAN_GATE', targetUserIds: [''], targetLabels: [], approvalTitle: '  ' }),
        node('gate-ids', { type: 'HUMAN_GATE', targetUserIds: ['u2'], approvalTitle: '' }),
        node('gate-title', { type: 'HUMAN_GATE', approvalTitle: ' Keep me ' }),
      ],
      workflowEdges: [{ fromNodeKey: 'plan', toNodeKey: 'draft' }],
      agentKeyMap: { 'k-plan': 'sa-otto' },
    };
    const state = loadEditor(config, en);
    expect(state.nodes[0]?.agentKey).toBe('k-plan');
    expect(state.nodes[1]?.agentKey).toBe('native_draft_sa-mira');
    expect(state.map).toEqual({ 'k-plan': 'sa-otto', 'native_draft_sa-mira': 'sa-mira' });
    expect(state.nodes[2]).toEqual(config.workflowNodes?.[2]);
    expect(state.nodes[3]).toMatchObject({
      targetUserIds: ['u1'],
      targetLabels: ['Lee'],
      approvalTitle: 'Needs human: Lee · gate-empty',
    });
    expect(state.nodes[4]).toMatchObject({
      targetUserIds: ['u2'],
      targetLabels: ['Kim'],
      approvalTitle: 'Needs human: Kim · gate-ids',
    });
    expect(state.nodes[5]).toMatchObject({ targetUserIds: ['u1'], targetLabels: ['Lee'], approvalTitle: 'Keep me' });
    expect(validationWarning(state, 'en')).toBeUndefined();
  });

  it('keeps an unmapped AI key when the chat has no agents', () => {
    const state = loadEditor({ workflowNodes: [node('a', { agentKey: 'ghost' })] }, { ...en, agents: [] });
    expect(state.nodes[0]?.agentKey).toBe('ghost');
    expect(validationWarning(state, 'en')).toBe('"a" needs an AI assignee.');
  });
});

describe('edits', () => {
  const start = (): EditorState => loadEditor(undefined, en);

  it('renaming a human gate rebuilds its approval title with the display label', () => {
    const state = renameNode(start(), 'native_starter_human', 'Sign-off · 签字', en);
    expect(state.nodes[1]).toMatchObject({ label: 'Sign-off · 签字', approvalTitle: 'Needs human: Lee · Sign-off' });
    const ai = renameNode(start(), 'native_starter_ai', 'Plan', en);
    expect(ai.nodes[0]).toMatchObject({ label: 'Plan', agentKey: starterAgentKey });
  });

  it('switches types: to human loses the agent key, to AI loses the assignees and reuses the first agent key', () => {
    const human = changeNodeType(start(), 'native_starter_ai', 'HUMAN_GATE', en);
    expect(human.nodes[0]).toEqual({
      key: 'native_starter_ai',
      type: 'HUMAN_GATE',
      label: 'AI first pass',
      description: 'Let AI organize goals, risks, and next steps first',
      targetUserIds: ['u1'],
      targetLabels: ['Lee'],
      approvalTitle: 'Needs human: Lee · AI first pass',
    });
    const back = changeNodeType(human, 'native_starter_human', 'AI', en);
    expect(back.nodes[1]).toEqual({
      key: 'native_starter_human',
      type: 'AI',
      label: 'Human review',
      description: 'Wait for a human teammate before continuing',
      agentKey: starterAgentKey,
    });
    expect(changeNodeType(start(), 'native_starter_ai', 'AI', en)).toEqual(start());
    const bare = { nodes: [node('x', { description: '' })], edges: [], map: {} };
    expect(changeNodeType(bare, 'x', 'HUMAN_GATE', en).nodes[0]?.description).toBe(
      'Wait for a human teammate before continuing',
    );
    const noAgents = changeNodeType(human, 'native_starter_human', 'AI', { ...en, agents: [] });
    expect(noAgents.nodes[1]?.agentKey).toBeUndefined();
  });

  it('picking an AI sets a key by the rule; the empty choice removes it and turns the routing line', () => {
    const otto = pickAgent(start(), 'native_starter_ai', 'sa-otto');
    expect(otto.nodes[0]?.agentKey).toBe('native_native_starter_ai_sa-otto');
    expect(otto.map['native_native_starter_ai_sa-otto']).toBe('sa-otto');
    expect(routingText(otto, undefined, en)).toBe('Otto · AI first pass');
    const none = pickAgent(otto, 'native_starter_ai', '');
    expect(none.nodes[0]?.agentKey).toBeUndefined();
    expect(routingText(none, undefined, en)).toBe('Pick an AI for the entry node');
    expect(validationWarning(none, 'en')).toBe('"AI first pass" needs an AI assignee.');
  });

  it('ticks and unticks human assignees; the last ticked member stays', () => {
    let state = toggleHuman(start(), 'native_starter_human', 'u2', en);
    expect(state.nodes[1]).toMatchObject({
      targetUserIds: ['u1', 'u2'],
      targetLabels: ['Lee', 'Kim'],
      approvalTitle: 'Needs human: Lee, Kim · Human review',
    });
    state = toggleHuman(state, 'native_starter_human', 'u1', en);
    expect(state.nodes[1]).toMatchObject({ targetUserIds: ['u2'], targetLabels: ['Kim'] });
    state = toggleHuman(state, 'native_starter_human', 'u2', en);
    expect(state.nodes[1]).toMatchObject({ targetUserIds: ['u2'], targetLabels: ['Kim'] });
  });

  it('adds nodes at the end joined to the last one; an AI node reuses the first agent key', () => {
    const now = 1_700_000_000_000;
    let state = addNode(start(), 'AI', en, now);
    const key = `native_manual_${now.toString(36)}_3`;
    expect(state.nodes[2]).toEqual({
      key,
      type: 'AI',
      label: 'AI node 3',
      description: 'Handled by AI',
      agentKey: starterAgentKey,
    });
    expect(state.edges[1]).toEqual({
      fromNodeKey: 'native_starter_human',
      toNodeKey: key,
      instruction: 'Continue to next step',
    });
    state = addNode(state, 'HUMAN_GATE', zh, now + 1);
    expect(state.nodes[3]).toMatchObject({
      type: 'HUMAN_GATE',
      label: '真人节点 4',
      description: '等待真人成员处理后继续',
      targetUserIds: ['u1'],
      approvalTitle: '待真人处理：Lee · 真人节点 4',
    });
    const first = addNode({ nodes: [], edges: [], map: {} }, 'AI', en, now);
    expect(first.edges).toEqual([]);
    expect(first.nodes[0]?.label).toBe('AI node 1');
  });

  it('removing the middle of three leaves the ends unconnected and the map whole', () => {
    const three = addNode(start(), 'AI', en, 1);
    const state = removeNode(three, 'native_starter_human');
    expect(state.nodes.map((n) => n.key)).toEqual(['native_starter_ai', 'native_manual_1_3']);
    expect(state.edges).toEqual([]);
    expect(state.map).toEqual(three.map);
  });
});

describe('routing and saving', () => {
  const config: WorkflowConfig = {
    entryNodeKey: 'gate',
    workflowRules: [{ rule: 1 }],
    approvalPolicy: { mode: 'ALL' },
    workflowNodes: [
      node('plan', { agentKey: 'k' }),
      node('gate', {
        type: 'HUMAN_GATE',
        targetUserIds: ['u1', 'u2'],
        targetLabels: ['Lee', 'Kim'],
        approvalTitle: 't',
      }),
    ],
    workflowEdges: [
      { fromNodeKey: 'plan', toNodeKey: 'gate' },
      { fromNodeKey: 'gate', toNodeKey: 'gone' },
    ],
    agentKeyMap: { k: 'sa-otto' },
  };

  it('the routing line follows the stored entry node, in both languages', () => {
    const state = loadEditor(config, en);
    expect(routingText(state, config, en)).toBe('Wait for Lee, Kim · gate');
    expect(routingText(state, config, zh)).toBe('先等 Lee、Kim · gate');
    const ids = { ...state, nodes: state.nodes.map((n) => (n.key === 'gate' ? { ...n, targetLabels: undefined } : n)) };
    expect(routingText(ids as EditorState, config, en)).toBe('Wait for Lee, Kim · gate');
    expect(routingText({ nodes: [], edges: [], map: {} }, config, zh)).toBe('未配置');
  });

  it('sends the stored entry key, rules and policy, the whole map and only edges between kept nodes', () => {
    const state = loadEditor(config, en);
    expect(saveBody(state, config)).toEqual({
      entryNodeKey: 'gate',
      workflowRules: [{ rule: 1 }],
      workflowNodes: state.nodes,
      workflowEdges: [{ fromNodeKey: 'plan', toNodeKey: 'gate' }],
      agentKeyMap: { k: 'sa-otto' },
      approvalPolicy: { mode: 'ALL' },
    });
  });

  it('once the stored entry node is removed, the save sends the first node key the routing line shows', () => {
    const state = removeNode(loadEditor(config, en), 'gate');
    expect(routingText(state, config, en)).toBe('Otto · plan');
    expect(saveBody(state, config).entryNodeKey).toBe('plan');
  });

  it('without a stored configuration the rules are an empty list and no policy is sent', () => {
    const body = saveBody(loadEditor(undefined, en), undefined);
    expect(body.workflowRules).toEqual([]);
    expect(body.entryNodeKey).toBe('native_starter_ai');
    expect('approvalPolicy' in body).toBe(false);
  });

  it.each([
    ['contract-review', 'contract-risk-ladder'],
    ['customer-follow-up', 'merchant-ops-loop'],
    ['operations-coordinator', 'merchant-ops-loop'],
    ['research-assistant', 'merchant-ops-loop'],
    ['browser-qa', 'merchant-ops-loop'],
    ['coding-assistant', 'merchant-ops-loop'],
    ['proposal-writer', 'sales-strike-team'],
    ['developer', 'sales-strike-team'],
    ['product', 'sales-strike-team'],
    [undefined, 'sales-strike-team'],
  ])('profession %s is offered %s', (profession, template) => {
    expect(recommendedWorkflowTemplate(profession)).toBe(template);
  });
});
