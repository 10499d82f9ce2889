// The default workspace: one project, a group chat and a direct chat, their AI
// members, events covering every card the client draws, tasks of several
// statuses, approvals (some pending), memory, artifacts, templates, connectors
// and schedules. Times are relative to the moment of seeding.
import { eventRecord, sessionRecord } from './records.mjs';

export const QA_PHONE = '13800000000';
export const QA_CODE = '123456';

export function defaultFixtures(base = Date.now()) {
  const at = (minutesAgo) => new Date(base - minutesAgo * 60_000).toISOString();

  const users = [
    {
      id: 'user-qa',
      name: 'QA Operator',
      email: 'qa@varnu.test',
      phone: QA_PHONE,
      code: QA_CODE,
      password: 'varnu-qa-pass',
      status: 'ACTIVE',
      emailVerified: true,
    },
    {
      id: 'user-unverified',
      name: 'New Hire',
      email: 'unverified@varnu.test',
      password: 'varnu-qa-pass',
      status: 'ACTIVE',
      emailVerified: false,
    },
    {
      id: 'user-inactive',
      name: 'Former Staff',
      email: 'inactive@varnu.test',
      password: 'varnu-qa-pass',
      status: 'DISABLED',
      emailVerified: true,
    },
  ];

  const projects = [
    {
      id: 'proj-ops',
      code: 'merchant-ops',
      name: 'Northwind Retail Ops',
      professionIds: ['merchant-ops'],
      createdAt: at(60 * 24 * 30),
    },
  ];

  const sessions = [
    sessionRecord({
      id: 'ses-group',
      projectId: 'proj-ops',
      title: 'Launch war room',
      defaultAgentId: 'sa-mira',
      at: at(5),
      createdAt: at(60 * 24 * 7),
      pinned: true,
      taskCount: 4,
    }),
    sessionRecord({
      id: 'ses-dm-iris',
      projectId: 'proj-ops',
      title: 'DM · Iris',
      defaultAgentId: 'sa-iris',
      at: at(40),
      createdAt: at(60 * 24 * 3),
      taskCount: 1,
      reportPolicy: 'always',
      governanceLevel: 'strict',
    }),
  ];

  const sessionAgents = [
    {
      id: 'sa-mira',
      sessionId: 'ses-group',
      baseAgentId: 'cat-planner',
      name: 'Mira',
      status: 'RUNNING',
      currentTaskTitle: 'Draft the launch checklist',
      roleTitle: 'Launch planner',
      responsibility: 'Plans and tracks the launch',
      skillPackageIds: ['planning'],
    },
    {
      id: 'sa-otto',
      sessionId: 'ses-group',
      baseAgentId: 'cat-analyst',
      name: 'Otto',
      status: 'IDLE',
      currentTaskTitle: null,
      roleTitle: 'Data analyst',
      responsibility: 'Reads the numbers',
      skillPackageIds: ['analytics'],
    },
    {
      id: 'sa-iris',
      sessionId: 'ses-dm-iris',
      baseAgentId: 'cat-legal',
      name: 'Iris',
      status: 'IDLE',
      currentTaskTitle: null,
      roleTitle: 'Contract reviewer',
      responsibility: 'Reviews supplier contracts',
      skillPackageIds: ['contract-review'],
    },
    {
      id: 'sa-old',
      sessionId: 'ses-group',
      baseAgentId: 'cat-analyst',
      name: 'Retired Rex',
      status: 'ARCHIVED',
      currentTaskTitle: null,
      roleTitle: 'Former analyst',
      responsibility: '',
      skillPackageIds: [],
    },
  ];

  const task = (id, sessionId, agent, title, status, minutesAgo, extra = {}) => ({
    id,
    projectId: 'proj-ops',
    sessionId,
    sessionAgentId: agent,
    agentId: agent,
    title,
    inputText: extra.inputText ?? title,
    outputText: extra.outputText ?? null,
    outputJson: extra.outputJson ?? null,
    status,
    workPackageKind: extra.workPackageKind ?? null,
    routeSource: 'seed',
    startedAt: status === 'QUEUED' ? null : at(minutesAgo - 1),
    finishedAt: ['COMPLETED', 'FAILED'].includes(status) ? at(minutesAgo - 3) : null,
    cancelledAt: status === 'CANCELLED' ? at(minutesAgo - 2) : null,
    createdAt: at(minutesAgo),
    updatedAt: at(Math.max(minutesAgo - 3, 0)),
  });

  const tasks = [
    task('task-checklist', 'ses-group', 'sa-mira', 'Draft the launch checklist', 'IN_PROGRESS', 30),
    task('task-pricing', 'ses-group', 'sa-otto', 'Compare competitor pricing', 'COMPLETED', 120, {
      outputText: 'Our bundle is 8% below the median competitor price.',
    }),
    task('task-discount', 'ses-group', 'sa-mira', 'Approve the 15% launch discount', 'WAITING_APPROVAL', 20),
    task('task-import', 'ses-group', 'sa-otto', 'Import last quarter sales', 'FAILED', 200, {
      outputText: 'The sales export was empty.',
    }),
    task('task-contract', 'ses-dm-iris', 'sa-iris', 'Review the supplier contract', 'QUEUED', 45, {
      workPackageKind: 'review',
    }),
    task('task-cancelled', 'ses-group', 'sa-otto', 'Rebuild the old dashboard', 'CANCELLED', 400),
  ];

  const traces = {
    'task-pricing': [
      {
        id: 'tr-1',
        traceType: 'STATUS_CHANGE',
        status: 'RUNNING',
        sessionAgentId: 'sa-otto',
        title: 'Started',
        outputSummary: 'Task picked up',
        createdAt: at(119),
      },
      {
        id: 'tr-2',
        traceType: 'TOOL_CALL',
        status: 'SUCCESS',
        sessionAgentId: 'sa-otto',
        title: 'Web search',
        toolName: 'web.search',
        inputSummary: 'competitor bundle prices',
        createdAt: at(118),
      },
      {
        id: 'tr-3',
        traceType: 'MEMORY_SYNC',
        status: 'SUCCESS',
        sessionAgentId: 'sa-otto',
        title: 'Pricing memory',
        metadata: { outputPreview: 'Last year we priced at 49.' },
        createdAt: at(118),
      },
      {
        id: 'tr-4',
        traceType: 'MODEL_EXECUTION',
        status: 'SUCCESS',
        sessionAgentId: 'sa-otto',
        outputSummary: 'Computed the median',
        createdAt: at(117),
      },
    ],
    'task-discount': [
      {
        id: 'tr-5',
        traceType: 'ACTION_APPROVAL',
        status: 'PENDING',
        sessionAgentId: 'sa-mira',
        title: 'Discount approval',
        inputSummary: '15% off for launch week',
        createdAt: at(19),
      },
    ],
  };

  const handoffs = {
    'task-pricing': [
      {
        id: 'ho-1',
        sessionId: 'ses-group',
        fromTaskId: 'task-pricing',
        toTaskId: 'task-checklist',
        fromSessionAgentId: 'sa-otto',
        toSessionAgentId: 'sa-mira',
        status: 'ACCEPTED',
        title: 'Pricing to checklist',
        instruction: 'Use the pricing gap in the checklist',
        contextSummary: 'Bundle 8% below median',
        payload: { priority: 'high' },
        createdAt: at(116),
        updatedAt: at(110),
      },
    ],
  };

  const approvals = [
    {
      id: 'appr-discount',
      projectId: 'proj-ops',
      sessionId: 'ses-group',
      status: 'PENDING',
      summary: 'Approve the 15% launch discount',
      context: 'Mira wants to publish a 15% discount for launch week.',
      createdAt: at(19),
      taskId: 'task-discount',
      riskLevel: 'HIGH',
      agentName: 'Mira',
      professionLabel: 'Merchant operations',
    },
    {
      id: 'appr-email',
      projectId: 'proj-ops',
      sessionId: 'ses-group',
      status: 'PENDING',
      summary: 'Send the supplier reminder e-mail',
      context: 'Otto drafted a reminder to three suppliers.',
      createdAt: at(15),
      taskId: 'task-checklist',
      riskLevel: 'LOW',
      agentName: 'Otto',
      professionLabel: 'Merchant operations',
    },
    {
      id: 'appr-old',
      projectId: 'proj-ops',
      sessionId: 'ses-group',
      status: 'APPROVED',
      summary: 'Publish the FAQ page',
      context: 'Approved last week.',
      createdAt: at(60 * 24 * 5),
      taskId: null,
      riskLevel: 'MEDIUM',
      agentName: 'Mira',
      professionLabel: 'Merchant operations',
    },
  ];

  const ev = (id, sessionId, eventType, minutesAgo, fields = {}) =>
    eventRecord(sessionId, { ...fields, id, eventType }, at(minutesAgo));
  const mira = { actorKind: 'AI_AGENT', actorLabel: 'Mira', actorId: 'sa-mira' };
  const otto = { actorKind: 'AI_AGENT', actorLabel: 'Otto', actorId: 'sa-otto' };
  const me = { actorKind: 'HUMAN', actorLabel: 'QA Operator', actorId: 'user-qa' };

  const events = {
    'ses-group': [
      ev('ev-g1', 'ses-group', 'SESSION_CREATED', 60 * 24 * 7, { title: 'Launch war room created' }),
      ev('ev-g2', 'ses-group', 'USER_MESSAGE', 125, { ...me, body: 'How do we compare on price?' }),
      ev('ev-g3', 'ses-group', 'TASK_CREATED', 120, {
        ...me,
        title: 'Compare competitor pricing',
        body: 'Compare competitor pricing',
        taskId: 'task-pricing',
        payload: { status: 'QUEUED', workPackageKind: 'research' },
      }),
      ev('ev-g4', 'ses-group', 'AI_MESSAGE', 117, {
        ...otto,
        body: 'Our bundle is 8% below the median competitor price.',
        taskId: 'task-pricing',
        payload: { status: 'COMPLETED' },
      }),
      ev('ev-g5', 'ses-group', 'SOURCE_FOUND', 116, {
        ...otto,
        title: 'Competitor price sheet',
        body: 'Three competitors list the bundle between 52 and 58.',
        payload: {
          sourceId: 'src-prices',
          sourceTitle: 'Competitor price sheet',
          sourceUrl: 'https://example.com/prices',
        },
      }),
      ev('ev-g6', 'ses-group', 'ARTIFACT_UPLOADED', 115, {
        ...otto,
        title: 'pricing-comparison.xlsx',
        payload: {
          artifactId: 'art-pricing',
          artifactTitle: 'pricing-comparison.xlsx',
          analysisSummary: 'Six competitors, two bundles each.',
          qualityStatus: 'PASS',
          qualityScore: 0.92,
          qualityReviewRequired: false,
          qualityFailedCheckKeys: [],
        },
      }),
      ev('ev-g7', 'ses-group', 'AGENT_HANDOFF', 114, {
        ...otto,
        title: 'Mira',
        body: 'Pricing done, checklist next',
        taskId: 'task-pricing',
        payload: { fromAgentName: 'Otto', toAgentName: 'Mira', reason: 'The checklist needs the pricing gap' },
      }),
      ev('ev-g8', 'ses-group', 'PLAN_PROPOSED', 31, {
        ...mira,
        title: 'Launch plan',
        taskId: 'task-checklist',
        payload: { planText: '1. Freeze prices\n2. Brief the stores\n3. Publish the discount' },
      }),
      ev('ev-g9', 'ses-group', 'TASK_CREATED', 30, {
        ...me,
        title: 'Draft the launch checklist',
        body: 'Draft the launch checklist',
        taskId: 'task-checklist',
        payload: { status: 'RUNNING' },
      }),
      ev('ev-g10', 'ses-group', 'APPROVAL_REQUESTED', 19, {
        ...mira,
        title: 'Approve the 15% launch discount',
        body: 'Publishing a 15% discount needs your approval.',
        taskId: 'task-discount',
        approvalId: 'appr-discount',
        payload: { riskLevel: 'HIGH', status: 'PENDING' },
      }),
      ev('ev-g11', 'ses-group', 'APPROVAL_REQUESTED', 15, {
        ...otto,
        title: 'Send the supplier reminder e-mail',
        body: 'Three suppliers will get a reminder.',
        taskId: 'task-checklist',
        payload: { approval_id: 'appr-email', risk: 'low' },
      }),
      ev('ev-g12', 'ses-group', 'AI_MESSAGE', 5, {
        ...mira,
        body: 'The checklist is half done; waiting on the discount decision.',
      }),
    ],
    'ses-dm-iris': [
      ev('ev-d1', 'ses-dm-iris', 'USER_MESSAGE', 46, { ...me, body: 'Please review the supplier contract.' }),
      ev('ev-d2', 'ses-dm-iris', 'TASK_CREATED', 45, {
        ...me,
        title: 'Review the supplier contract',
        body: 'Review the supplier contract',
        taskId: 'task-contract',
        payload: { workPackageKind: 'review' },
      }),
      ev('ev-d3', 'ses-dm-iris', 'AI_MESSAGE', 40, {
        actorKind: 'AI_AGENT',
        actorLabel: 'Iris',
        actorId: 'sa-iris',
        body: '我会先检查付款条款。',
      }),
    ],
  };

  const memoryItems = [
    {
      id: 'mem-tone',
      projectId: 'proj-ops',
      title: 'Brand tone',
      summaryText: 'Friendly, short sentences, no jargon.',
      content: 'Friendly, short sentences, no jargon.',
      memoryType: 'PREFERENCE',
      visibility: 'PROJECT',
      sourceType: 'MANUAL',
      sourceSessionId: null,
      sourceTaskId: null,
      sourceArtifactId: null,
      tags: ['varnu', 'style'],
      pinned: true,
      importanceScore: 4,
      approvalStatus: 'APPROVED',
      createdAt: at(60 * 24 * 10),
      updatedAt: at(60 * 24 * 2),
    },
    {
      id: 'mem-margin',
      projectId: 'proj-ops',
      title: 'Minimum margin',
      summaryText: 'Never discount below a 20% margin.',
      content: 'Never discount below a 20% margin.',
      memoryType: 'CONSTRAINT',
      visibility: 'PROJECT',
      sourceType: 'SESSION_SUMMARY',
      sourceSessionId: 'ses-group',
      sourceTaskId: null,
      sourceArtifactId: null,
      tags: ['pricing'],
      pinned: false,
      importanceScore: 5,
      approvalStatus: 'PENDING',
      createdAt: at(60 * 24 * 4),
      updatedAt: at(60 * 24 * 4),
    },
    {
      id: 'mem-private',
      projectId: 'proj-ops',
      title: 'Iris prefers clause numbers',
      summaryText: 'Quote clause numbers in reviews.',
      content: 'Quote clause numbers in reviews.',
      memoryType: 'FACT',
      visibility: 'PRIVATE',
      sourceType: 'TASK_OUTPUT',
      sourceSessionId: 'ses-dm-iris',
      sourceTaskId: 'task-contract',
      sourceArtifactId: null,
      tags: ['native-client'],
      pinned: false,
      importanceScore: 2,
      approvalStatus: 'DRAFT',
      createdAt: at(60 * 24),
      updatedAt: at(60 * 24),
    },
  ];

  const artifacts = [
    {
      id: 'art-pricing',
      projectId: 'proj-ops',
      sessionId: 'ses-group',
      taskId: 'task-pricing',
      name: 'pricing-comparison.xlsx',
      artifactType: 'SPREADSHEET',
      role: 'OUTPUT',
      mimeType: 'text/csv',
      size: 58,
      createdAt: at(115),
      metadataJson: {
        contentKind: 'SHEET',
        memoryItemId: null,
        analysisStatus: 'DONE',
        analysisSummary: 'Six competitors, two bundles each.',
        analysisPreview: 'competitor,bundle,price',
        parserName: 'sheet-parser',
        isExtractedText: false,
      },
      content: 'competitor,bundle,price\nAcme,Starter,52\nGlobex,Starter,58\n',
    },
    {
      id: 'art-brief',
      projectId: 'proj-ops',
      sessionId: 'ses-dm-iris',
      taskId: 'task-contract',
      name: 'supplier-contract.txt',
      artifactType: 'DOC',
      role: 'INPUT',
      mimeType: 'text/plain',
      size: 35,
      createdAt: at(44),
      metadataJson: {
        contentKind: 'TEXT',
        memoryItemId: 'mem-private',
        analysisStatus: 'PENDING',
        isExtractedText: true,
      },
      content: 'Payment due 60 days after delivery.',
    },
  ];

  const taskTemplates = [
    {
      id: 'tpl-weekly-report',
      name: 'Weekly sales report',
      category: 'Reporting',
      description: 'Summarise the week in sales with the top three changes.',
      defaultTaskType: 'REPORT',
      defaultMode: 'QUALITY',
      estimatedCostHint: '0.40',
    },
    {
      id: 'tpl-contract-check',
      name: 'Contract quick check',
      category: 'Legal',
      description: 'Find the risky clauses of a contract.',
      defaultTaskType: 'REVIEW',
      defaultMode: 'QUALITY',
      estimatedCostHint: 'cheap',
    },
  ];

  const team = (id, name, description, nodes) => ({ id, name, category: 'Collaboration', description, nodes });
  const collaborationTemplates = [
    team('sales-strike-team', 'Sales strike team', 'Prospect, pitch and follow up as one team.', [
      'Prospector',
      'Closer',
    ]),
    team('contract-risk-ladder', 'Contract risk ladder', 'Escalate contract risks step by step.', [
      'Reviewer',
      'Counsel',
    ]),
    team('proposal-delivery-team', 'Proposal delivery team', 'Write and deliver proposals on time.', [
      'Writer',
      'Editor',
    ]),
    team('merchant-ops-loop', 'Merchant ops loop', 'Run the daily store operations loop.', ['Planner', 'Analyst']),
  ];

  const approvalStrategyTemplates = [
    {
      id: 'approve-high-risk',
      name: 'Approve high risk only',
      category: 'Approval',
      description: 'Only high-risk actions wait for a person.',
      policy: { mode: 'HIGH_RISK_ONLY' },
    },
    {
      id: 'approve-everything',
      name: 'Approve everything',
      category: 'Approval',
      description: '',
      policy: { mode: 'ALL' },
    },
  ];

  const catalog = [
    {
      id: 'cat-planner',
      agentName: 'planner',
      label: { en: 'Planner', zh: '规划师' },
      summary: { en: 'Turns goals into plans.', zh: '把目标变成计划。' },
      suggestedTeam: { en: 'Operations', zh: '运营' },
      category: 'operations',
      tags: ['planning'],
      enabled: true,
      rolloutStage: 'v1',
      recommendedSkillPackageIds: ['planning'],
      humanReviewRequired: false,
    },
    {
      id: 'cat-analyst',
      agentName: 'analyst',
      label: { en: 'Analyst', zh: '分析师' },
      summary: { en: 'Reads data and finds trends.', zh: '读数据，找趋势。' },
      suggestedTeam: { en: 'Operations', zh: '运营' },
      category: 'data',
      tags: ['analytics'],
      enabled: true,
      rolloutStage: 'v1',
      recommendedSkillPackageIds: ['analytics'],
      humanReviewRequired: false,
    },
    {
      id: 'cat-legal',
      agentName: 'legal',
      label: { en: 'Contract reviewer', zh: '合同审阅' },
      summary: { en: 'Reviews contracts for risk.', zh: '审阅合同风险。' },
      suggestedTeam: { en: 'Legal', zh: '法务' },
      category: 'legal',
      tags: ['contract-review'],
      enabled: true,
      rolloutStage: 'v1',
      recommendedSkillPackageIds: ['contract-review'],
      humanReviewRequired: true,
    },
    {
      id: 'cat-beta',
      agentName: 'beta-writer',
      label: { en: 'Copywriter (beta)', zh: '文案（测试）' },
      summary: { en: 'Writes launch copy.', zh: '撰写文案。' },
      suggestedTeam: { en: 'Marketing', zh: '市场' },
      category: 'marketing',
      tags: ['writing'],
      enabled: false,
      rolloutStage: 'v2',
      recommendedSkillPackageIds: [],
      humanReviewRequired: false,
    },
  ];

  const humans = [
    {
      id: 'user-qa',
      kind: 'HUMAN',
      name: 'QA Operator',
      role: 'Owner',
      archived: false,
      projectId: 'proj-ops',
      sessionId: null,
      sourceAgentId: null,
      baseAgentId: null,
    },
    {
      id: 'user-lee',
      kind: 'HUMAN',
      name: 'Lee Store Manager',
      role: 'Approver',
      archived: false,
      projectId: 'proj-ops',
      sessionId: null,
      sourceAgentId: null,
      baseAgentId: null,
    },
  ];

  const connectorProviders = [
    { id: 'google', label: 'Google Workspace', scope: 'user', configured: true },
    { id: 'github', label: 'GitHub', scope: 'user', configured: true },
    { id: 'notion', label: 'Notion', scope: 'workspace', configured: false },
  ];
  const connections = [{ provider: 'google', providerEmail: 'qa@varnu.test', providerUserId: 'g-1001' }];

  const schedules = [
    {
      id: 'sch-morning',
      enabled: true,
      triggerType: 'cron',
      cronExpr: '0 9 * * 1-5',
      fireAt: null,
      promptText: 'Post the morning sales pulse',
      projectId: 'proj-ops',
      sessionId: 'ses-group',
      agentId: 'sa-otto',
      latestRun: { status: 'SUCCESS', workspaceTaskId: 'task-pricing' },
      createdAt: at(60 * 24 * 20),
    },
    {
      id: 'sch-paused',
      enabled: false,
      triggerType: 'cron',
      cronExpr: '30 17 * * 5',
      fireAt: null,
      promptText: 'Friday stock check',
      projectId: 'proj-ops',
      sessionId: 'ses-group',
      agentId: null,
      latestRun: null,
      createdAt: at(60 * 24 * 9),
    },
  ];

  const sessionMemory = {
    'ses-group': {
      summaryText: 'Launch in two weeks; discount pending approval.',
      confirmedFacts: ['Bundle is 8% below the median competitor price'],
      openQuestions: ['Do stores have enough stock?'],
      preferredStyle: { agentTraining: {}, agentGrowthProfiles: {}, agentSkillContracts: {} },
    },
  };

  return {
    users,
    projects,
    sessions,
    sessionAgents,
    tasks,
    traces,
    handoffs,
    approvals,
    events,
    memoryItems,
    artifacts,
    taskTemplates,
    collaborationTemplates,
    approvalStrategyTemplates,
    catalog,
    humans,
    connectorProviders,
    connections,
    schedules,
    sessionMemory,
    workflows: {},
    usage: { monthTokens: 182340 },
  };
}

/** A workspace with only the QA user: no projects, sessions or data. */
export function emptyFixtures(base = Date.now()) {
  const full = defaultFixtures(base);
  return {
    ...full,
    projects: [],
    sessions: [],
    sessionAgents: [],
    tasks: [],
    traces: {},
    handoffs: {},
    approvals: [],
    events: {},
    memoryItems: [],
    artifacts: [],
    schedules: [],
    sessionMemory: {},
    workflows: {},
    connections: [],
    usage: { monthTokens: 0 },
  };
}
