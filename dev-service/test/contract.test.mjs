// Every endpoint the client calls, with its exact query text, answers 2xx with the
// fields the client reads (never an empty body or null).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withService, client } from './helpers.mjs';

const fields = (obj, keys, where) => {
  assert.ok(obj && typeof obj === 'object', `${where}: no object`);
  for (const k of keys) assert.ok(k in obj, `${where}: missing ${k}`);
};
const items = (data, keys, where) => {
  assert.ok(Array.isArray(data.items), `${where}: no items list`);
  assert.ok(data.items.length > 0, `${where}: empty list in the default seed`);
  for (const item of data.items) fields(item, keys, where);
};

const SESSION = [
  'id',
  'projectId',
  'title',
  'status',
  'defaultAgentId',
  'lastActivityAt',
  'updatedAt',
  'createdAt',
  'pinned',
  'taskCount',
  'reportPolicy',
  'governanceLevel',
];
const AGENT = ['id', 'sessionId', 'baseAgentId', 'name', 'status', 'currentTaskTitle', 'roleTitle'];
const TASK = [
  'id',
  'projectId',
  'sessionId',
  'sessionAgentId',
  'agentId',
  'title',
  'inputText',
  'outputText',
  'outputJson',
  'status',
  'workPackageKind',
  'routeSource',
  'startedAt',
  'finishedAt',
  'cancelledAt',
  'createdAt',
  'updatedAt',
];
const EVENT = [
  'id',
  'eventType',
  'actorKind',
  'actorLabel',
  'actorId',
  'title',
  'body',
  'taskId',
  'approvalId',
  'createdAt',
  'payload',
];
const MEMORY = [
  'id',
  'projectId',
  'title',
  'summaryText',
  'content',
  'memoryType',
  'visibility',
  'sourceType',
  'sourceSessionId',
  'sourceTaskId',
  'sourceArtifactId',
  'tags',
  'pinned',
  'importanceScore',
  'approvalStatus',
  'createdAt',
  'updatedAt',
];
const TEMPLATE = ['id', 'name', 'category', 'description'];

const reads = [
  ['/auth/me', (d) => fields(d, ['user'], 'me')],
  ['/workspace/bootstrap', (d) => fields(d.user, ['name', 'email'], 'bootstrap')],
  ['/workspace/projects', (d) => items(d, ['id', 'code', 'name', 'createdAt'], 'projects')],
  ['/workspace/sessions?limit=80&slim=true&withTotal=false', (d) => items(d, SESSION, 'sessions')],
  ['/workspace/sessions/ses-group', (d) => fields(d, SESSION, 'session')],
  ['/workspace/sessions/ses-group/events?limit=80', (d) => items(d, EVENT, 'events')],
  ['/workspace/sessions/ses-group/session-agents', (d) => items(d, AGENT, 'agents')],
  [
    '/workspace/agent-library/summary',
    (d) => fields(d, ['joinedAiCount', 'availableCatalogCount', 'duplicateInstanceCount'], 'summary'),
  ],
  ['/workspace/agent-library/summary?sessionId=ses-group', (d) => fields(d, ['joinedAiCount'], 'summary of a chat')],
  [
    '/workspace/agent-catalog?stage=v1',
    (d) =>
      items(
        d,
        [
          'id',
          'agentName',
          'label',
          'summary',
          'suggestedTeam',
          'category',
          'tags',
          'enabled',
          'rolloutStage',
          'recommendedSkillPackageIds',
          'humanReviewRequired',
        ],
        'catalog',
      ),
  ],
  [
    '/workspace/members',
    (d) =>
      items(
        d,
        ['id', 'kind', 'name', 'role', 'archived', 'projectId', 'sessionId', 'sourceAgentId', 'baseAgentId'],
        'members',
      ),
  ],
  [
    '/workspace/sessions/ses-group/workflow-config',
    (d) => {
      fields(
        d,
        [
          'sessionId',
          'isCustomized',
          'entryNodeKey',
          'workflowRules',
          'workflowNodes',
          'workflowEdges',
          'agentKeyMap',
          'approvalPolicy',
        ],
        'workflow',
      );
      for (const n of d.workflowNodes)
        fields(
          n,
          ['key', 'type', 'label', 'description', 'agentKey', 'targetUserIds', 'targetLabels', 'approvalTitle'],
          'node',
        );
      for (const e of d.workflowEdges) fields(e, ['fromNodeKey', 'toNodeKey', 'instruction'], 'edge');
    },
  ],
  [
    '/workspace/sessions/ses-group/memory',
    (d) => {
      fields(d, ['summaryText', 'confirmedFacts', 'openQuestions', 'preferredStyle'], 'memory');
      fields(d.preferredStyle, ['agentTraining', 'agentGrowthProfiles', 'agentSkillContracts'], 'style');
    },
  ],
  ['/workspace/sessions/ses-group/tasks?limit=30&order=desc', (d) => items(d, TASK, 'tasks')],
  ['/workspace/tasks/task-pricing', (d) => fields(d, TASK, 'task')],
  [
    '/workspace/tasks/task-pricing/traces',
    (d) => items(d, ['id', 'traceType', 'status', 'sessionAgentId', 'title', 'createdAt'], 'traces'),
  ],
  [
    '/workspace/tasks/task-pricing/handoffs',
    (d) =>
      items(
        d,
        [
          'id',
          'sessionId',
          'fromTaskId',
          'toTaskId',
          'fromSessionAgentId',
          'toSessionAgentId',
          'status',
          'title',
          'instruction',
          'contextSummary',
          'payload',
          'createdAt',
          'updatedAt',
        ],
        'handoffs',
      ),
  ],
  [
    '/workspace/templates',
    (d) => items(d, [...TEMPLATE, 'defaultTaskType', 'defaultMode', 'estimatedCostHint'], 'templates'),
  ],
  ['/workspace/collaboration-templates', (d) => items(d, TEMPLATE, 'collaboration templates')],
  ['/workspace/approval-strategy-templates', (d) => items(d, TEMPLATE, 'approval templates')],
  [
    '/workspace/projects/proj-ops/action-approvals',
    (d) =>
      items(
        d,
        ['id', 'status', 'summary', 'context', 'createdAt', 'taskId', 'riskLevel', 'agentName', 'professionLabel'],
        'approvals',
      ),
  ],
  [
    '/workspace/projects/proj-ops/memory-items?limit=30',
    (d) => {
      items(d, MEMORY, 'memory items');
      fields(
        d.summary,
        ['total', 'pinned', 'synced', 'privateCount', 'pending', 'draft', 'rejected', 'approved'],
        'memory summary',
      );
    },
  ],
  ['/workspace/projects/proj-ops/memory-items?limit=30&visibility=PROJECT', (d) => items(d, MEMORY, 'project memory')],
  [
    '/workspace/projects/proj-ops/memory-items?q=Varnu+company+profile&limit=20',
    (d) => assert.ok(Array.isArray(d.items)),
  ],
  [
    '/workspace/artifacts?limit=30&sessionId=ses-group&projectId=proj-ops',
    (d) => {
      items(d, ['id', 'sessionId', 'taskId', 'name', 'artifactType', 'createdAt', 'metadataJson'], 'artifacts');
      for (const a of d.items) assert.equal(typeof a.metadataJson, 'object');
    },
  ],
  [
    '/workspace/home',
    (d) => {
      assert.ok(d.recentTasks.length > 0);
      for (const t of d.recentTasks)
        fields(
          t,
          ['id', 'title', 'outputText', 'inputText', 'status', 'finishedAt', 'updatedAt', 'createdAt'],
          'recent',
        );
    },
  ],
  ['/workspace/usage/summary', (d) => assert.equal(typeof d.monthTokens, 'number')],
  [
    '/connectors/providers',
    (d) => {
      fields(d, ['providers', 'storageReady', 'tokenCryptoReady', 'tokenCryptoReason', 'runtimeReady'], 'providers');
      for (const p of d.providers) fields(p, ['id', 'label', 'scope', 'configured'], 'provider');
    },
  ],
  [
    '/connectors/my-connections',
    (d) => {
      fields(d, ['connections', 'storageReady'], 'connections');
      for (const c of d.connections) fields(c, ['provider', 'providerEmail', 'providerUserId'], 'connection');
    },
  ],
  [
    '/schedules',
    (d) => {
      fields(d, ['schedules', 'storageReady'], 'schedules');
      for (const s of d.schedules)
        fields(
          s,
          [
            'id',
            'enabled',
            'triggerType',
            'cronExpr',
            'fireAt',
            'promptText',
            'latestRun',
            'projectId',
            'sessionId',
            'agentId',
          ],
          'schedule',
        );
    },
  ],
  ['/schedules/health', (d) => fields(d.worker, ['enabled', 'started', 'waitingForTables', 'lastScanAt'], 'health')],
];

test('every read the client makes answers the enveloped fields it uses', async () => {
  const service = await withService();
  try {
    const api = await client(service);
    for (const [path, check] of reads) {
      const res = await api.get(path);
      assert.equal(res.status, 200, `${path}: ${res.text}`);
      assert.equal(res.json.success, true, path);
      assert.notEqual(res.data, null, path);
      check(res.data);
    }
  } finally {
    await service.close();
  }
});

test('every write the client makes answers 2xx, with an id where the client needs one', async () => {
  const service = await withService();
  try {
    const api = await client(service);
    const writes = [
      [
        'POST',
        '/workspace/sessions',
        { projectId: 'proj-ops', title: 'Template session', templateId: 'tpl-weekly-report', sessionMode: 'CHAT' },
        (d) => assert.equal(typeof d.id, 'string'),
      ],
      ['PATCH', '/workspace/sessions/ses-group', { title: 'War room' }, (d) => fields(d, SESSION, 'patched')],
      [
        'POST',
        '/workspace/direct-session',
        { projectId: 'proj-ops', name: 'Ada', roleTitle: 'Analyst', responsibility: 'Numbers' },
        (d) => {
          fields(d.session, SESSION, 'dm');
          fields(d.agent, AGENT, 'dm agent');
        },
      ],
      [
        'POST',
        '/workspace/sessions/ses-group/session-agents',
        { name: 'Bo', roleTitle: 'Writer' },
        (d) => fields(d, AGENT, 'new agent'),
      ],
      ['PATCH', '/workspace/session-agents/sa-otto', { status: 'ARCHIVED' }, (d) => assert.equal(d.status, 'ARCHIVED')],
      [
        'PATCH',
        '/workspace/sessions/ses-group/workflow-config',
        {
          entryNodeKey: 'a',
          workflowRules: [],
          workflowNodes: [{ key: 'a', type: 'AI', label: 'A' }],
          workflowEdges: [],
          agentKeyMap: {},
          approvalPolicy: {},
        },
        () => {},
      ],
      [
        'POST',
        '/workspace/sessions/ses-group/collaboration-template/apply',
        { templateId: 'merchant-ops-loop', replaceExisting: true },
        () => {},
      ],
      [
        'POST',
        '/workspace/sessions/ses-group/approval-strategy-template/apply',
        { templateId: 'approve-high-risk' },
        () => {},
      ],
      [
        'PATCH',
        '/workspace/sessions/ses-group/memory',
        { summaryText: 's', confirmedFacts: [], openQuestions: [], preferredStyle: {} },
        () => {},
      ],
      [
        'POST',
        '/workspace/sessions/ses-group/tool-result',
        {
          title: 'QA run',
          text: 'All green',
          status: 'SUCCESS',
          workPackageKind: 'browser_qa',
          toolName: 'browser',
          source: 'native-browser-qa',
          browserService: true,
          sources: [{ title: 't', url: 'https://example.com', summary: 's' }],
        },
        () => {},
      ],
      [
        'POST',
        '/workspace/tasks',
        {
          sessionId: 'ses-group',
          title: 'Continue: x',
          taskType: 'CHAT',
          inputText: 'x',
          artifactIds: [],
          mode: 'QUALITY',
          requireConfirmation: false,
          chatScope: 'SESSION',
          recipientMode: 'ALL',
          languageHint: { language: 'en', confidence: 0.8, source: 'native-client' },
          workPackageHint: {
            kind: 'continue',
            source: 'native-message-context-menu',
            sourceMessageId: 'ev-g4',
            intent: 'continue-training',
          },
        },
        (d) => assert.equal(typeof d.id, 'string'),
      ],
      [
        'POST',
        '/workspace/tasks',
        {
          sessionId: 'ses-group',
          title: 'Weekly sales report',
          taskType: 'REPORT',
          inputText: 'Summarise',
          mode: 'QUALITY',
          templateId: 'tpl-weekly-report',
          templateInputs: {},
          memoryPolicy: { useSessionMemory: true, useProjectMemory: true, maxProjectMemoryItems: 6 },
        },
        (d) => assert.equal(typeof d.id, 'string'),
      ],
      ['POST', '/workspace/tasks/task-import/retry', {}, (d) => fields(d, TASK, 'retried')],
      ['POST', '/workspace/action-approvals/appr-discount/approve', undefined, () => {}],
      ['POST', '/workspace/action-approvals/appr-email/reject', undefined, () => {}],
      [
        'POST',
        '/workspace/projects/proj-ops/memory-items',
        {
          title: 'Fact',
          content: 'A fact',
          summaryText: 'A fact',
          memoryType: 'FACT',
          visibility: 'PRIVATE',
          sourceSessionId: 'ses-group',
          tags: ['varnu', 'message-action', 'native-client'],
          metadata: { source: 'message-action' },
        },
        (d) => fields(d, MEMORY, 'memory'),
      ],
      [
        'PATCH',
        '/workspace/memory-items/mem-tone',
        {
          title: 'Varnu company profile',
          content: '{}',
          summaryText: '{}',
          memoryType: 'DECISION',
          visibility: 'PROJECT',
          tags: ['varnu', 'varnu-company-profile'],
          pinned: true,
          importanceScore: 5,
        },
        () => {},
      ],
      ['DELETE', '/workspace/memory-items/mem-margin', undefined, () => {}],
      [
        'POST',
        '/connectors/oauth/start',
        { provider: 'google', returnUrl: 'varnu://localhost/me' },
        (d) => assert.match(d.authorizeUrl, /^https?:\/\//),
      ],
      [
        'POST',
        '/connectors/google/test',
        {},
        (d) => fields(d, ['provider', 'providerEmail', 'providerUserId'], 'test'),
      ],
      ['DELETE', '/connectors/google', undefined, () => {}],
      [
        'POST',
        '/schedules',
        {
          triggerType: 'cron',
          cronExpr: '0 9 * * *',
          promptText: 'Every morning',
          projectId: 'proj-ops',
          sessionId: 'ses-group',
          enabled: true,
        },
        () => {},
      ],
      ['PATCH', '/schedules/sch-paused', { enabled: true }, () => {}],
      [
        'POST',
        '/schedules/sch-morning/run-now',
        { projectId: 'proj-ops', sessionId: 'ses-group', agentId: 'sa-mira' },
        (d) => assert.equal(typeof d.latestRun.workspaceTaskId, 'string'),
      ],
      ['DELETE', '/schedules/sch-paused', undefined, () => {}],
    ];
    for (const [method, path, body, check] of writes) {
      const res = await api.call(method, path, body);
      assert.ok(res.status >= 200 && res.status < 300, `${method} ${path}: ${res.status} ${res.text}`);
      assert.equal(res.json.success, true);
      assert.notEqual(res.data, null, path);
      check(res.data);
    }
    const empty = await withService({ seed: 'empty' });
    try {
      const c = await client(empty);
      const made = await c.post('/workspace/projects', { professionIds: ['contract-review'] });
      assert.equal(made.status, 201);
      fields(made.data, ['id', 'code', 'name', 'createdAt', 'sessions'], 'new project');
    } finally {
      await empty.close();
    }
  } finally {
    await service.close();
  }
});
