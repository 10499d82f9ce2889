// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../settings', async () => (await import('./test-support/fetchDouble')).testSettings);

import {
  artifactDownloadUrl,
  finiteNumber,
  normalizeMemoryType,
  normalizeReportPolicy,
  normalizeTaskStatus,
  normalizeTraceType,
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
  traceContent,
} from './mappers';

const now = '2026-03-04T05:06:07.089Z';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(now));
});
afterEach(() => vi.useRealTimers());

describe('toProject', () => {
  it('fills defaults and detects the profession', () => {
    expect(toProject({ id: 'p1', code: 'ops-7', name: 'Content Marketing' })).toEqual({
      id: 'p1',
      professionId: 'marketing',
      name: 'Content Marketing',
      createdAt: now,
    });
    expect(toProject({ id: 'p2', name: '' })).toEqual({
      id: 'p2',
      professionId: 'contract-review',
      name: 'Varnu Team',
      createdAt: now,
    });
  });
});

describe('toSession', () => {
  it.each([
    [
      { id: 's', title: 'DM · Iris', defaultAgentId: 'a1' },
      { type: 'DIRECT', name: 'Iris', memberId: 'a1' },
    ],
    [
      { id: 's', title: 'DM ·   Iris', defaultAgentId: '' },
      { type: 'DIRECT', name: 'Iris', memberId: undefined },
    ],
    [
      { id: 's', title: 'Direct · Rex', defaultAgentId: 'a2' },
      { type: 'DIRECT', name: 'Direct · Rex', memberId: 'a2' },
    ],
    [
      { id: 's', title: 'Room', defaultAgentId: 'a3' },
      { type: 'GROUP', name: 'Room', memberId: undefined },
    ],
    [{ id: 's' }, { type: 'GROUP', name: 'Team chat', memberId: undefined }],
  ])('%j', (input, expected) => {
    const session = toSession(input);
    expect({ type: session.type, name: session.name, memberId: session.memberId }).toEqual(expected);
    expect(session.unreadCount).toBe(0);
  });

  it.each([
    [{ lastActivityAt: 'L', updatedAt: 'U', createdAt: 'C' }, 'L'],
    [{ updatedAt: 'U', createdAt: 'C' }, 'U'],
    [{ createdAt: 'C' }, 'C'],
    [{}, now],
  ])('last message time of %j is %j', (input, expected) => {
    expect(toSession({ id: 's', ...input }).lastMessageAt).toBe(expected);
  });
});

describe('task status and tasks', () => {
  it.each([
    ['in_progress', 'RUNNING'],
    ['WAITING_APPROVAL', 'PAUSED'],
    ['Done', 'SUCCESS'],
    ['completed', 'SUCCESS'],
    ['error', 'FAILED'],
    ['cancelled', 'CANCELLED'],
    ['blocked', 'BLOCKED'],
    ['', 'QUEUED'],
    [undefined, 'QUEUED'],
    ['weird', 'QUEUED'],
  ])('%j is %j', (input, expected) => {
    expect(normalizeTaskStatus(input)).toBe(expected);
  });

  it('titles a task by its input, cut to 80, then "Workspace task"', () => {
    const input = 'x'.repeat(200);
    expect(toTask({ id: 't', inputText: input }).title).toBe('x'.repeat(80));
    expect(toTask({ id: 't' }).title).toBe('Workspace task');
  });

  it('maps every field with its fallbacks and names the agent from the list', () => {
    const agents = [
      { id: 'sa0', name: 'Other' },
      { id: 'sa1', name: 'Iris' },
    ];
    expect(
      toTask(
        {
          id: 't1',
          projectId: 'p',
          sessionId: 's',
          sessionAgentId: 'sa1',
          agentId: 'ag',
          title: 'Do',
          status: 'running',
          inputText: 'in',
          outputText: '',
          outputJson: { a: 1 },
          workPackageKind: 'plan',
          routeSource: 'rule',
          startedAt: 'S',
          cancelledAt: 'X',
          updatedAt: 'U',
        },
        agents,
      ),
    ).toEqual({
      id: 't1',
      projectId: 'p',
      sessionId: 's',
      agentId: 'sa1',
      title: 'Do',
      agent: 'Iris',
      status: 'RUNNING',
      inputText: 'in',
      outputText: null,
      outputJson: { a: 1 },
      workPackageKind: 'plan',
      routeSource: 'rule',
      startedAt: 'S',
      finishedAt: 'X',
      createdAt: 'U',
    });
    const bare = toTask({ id: 't2', agentId: 'ag' });
    expect([bare.agentId, bare.agent, bare.projectId, bare.finishedAt, bare.createdAt]).toEqual([
      'ag',
      undefined,
      null,
      null,
      now,
    ]);
    expect('workPackageKind' in bare).toBe(false);
  });
});

describe('traces', () => {
  it.each([
    ['ACTION_APPROVAL', 'pending', 'APPROVAL_REQUEST'],
    ['action_approval', 'APPROVED', 'APPROVAL_RESULT'],
    ['STATUS_CHANGE', '', 'STATUS'],
    ['MODEL_EXECUTION', '', 'THOUGHT'],
    ['ARTIFACT_READ', '', 'TOOL_CALL'],
    ['artifact_write', '', 'TOOL_RESULT'],
    ['CONTEXT_COMPRESSION', '', 'MEMORY_HIT'],
    ['MEMORY_SYNC', '', 'MEMORY_HIT'],
    ['AUDIT_SYNC', '', 'MEMORY_FEEDBACK'],
    ['tool_error', '', 'TOOL_ERROR'],
    ['THOUGHT', '', 'NOTE'],
    ['STATUS', '', 'NOTE'],
    [undefined, '', 'NOTE'],
  ])('%j with status %j is %j', (type, status, expected) => {
    expect(normalizeTraceType(type, status)).toBe(expected);
  });

  it('joins trimmed summaries and text previews in order', () => {
    expect(
      traceContent({
        outputSummary: ' out ',
        inputSummary: '',
        errorMessage: 42,
        metadata: { outputPreview: ' op ', inputPreview: 7 },
      }),
    ).toBe('out\n42\nop');
  });

  it('numbers an id-less trace and falls back to the title, then "Trace recorded"', () => {
    const third = toTrace('t1', { title: 'Step', outputSummary: '  ' }, 2);
    expect([third.id, third.content, third.title, third.createdAt]).toEqual(['t1-trace-2', 'Step', 'Step', now]);
    const blank = toTrace('t1', { id: 9, metadata: { outputPreview: ' ' } }, 0);
    expect([blank.id, blank.content, blank.title]).toEqual(['9', 'Trace recorded', undefined]);
    const tool = toTrace('t1', { toolName: 'grep', sessionAgentId: 'sa' }, 0);
    expect([tool.title, tool.toolName, tool.agentId]).toEqual(['grep', 'grep', 'sa']);
  });
});

describe('toHandoff', () => {
  it('keeps the status unvalidated and fills defaults', () => {
    expect(toHandoff({ id: 'h', sessionId: 's', fromTaskId: 'f', status: 'weird' })).toEqual({
      id: 'h',
      sessionId: 's',
      fromTaskId: 'f',
      toTaskId: null,
      fromSessionAgentId: null,
      toSessionAgentId: null,
      status: 'weird',
      title: 'AI handoff',
      instruction: null,
      contextSummary: null,
      payload: null,
      createdAt: now,
    });
    expect(toHandoff({ id: 'h', updatedAt: 'U' }).status).toBe('PENDING');
  });
});

describe('toSessionAgent', () => {
  it.each([
    [
      { id: 'a', name: 'iris', status: 'running' },
      { name: 'iris', avatar: 'I', state: 'running' },
    ],
    [
      { id: 'a', currentTaskTitle: 'Reading' },
      { name: 'AI', avatar: 'A', state: 'running' },
    ],
    [
      { id: 'a', name: 'Rex', status: 'IDLE' },
      { name: 'Rex', avatar: 'R', state: 'idle' },
    ],
  ])('%j', (input, expected) => {
    expect(toSessionAgent(input)).toMatchObject({ agentId: 'a', ...expected });
  });

  it('maps the base agent and role title', () => {
    expect(toSessionAgent({ id: 'a', sessionId: 's', baseAgentId: 'b', roleTitle: 'Risk' })).toEqual({
      agentId: 'a',
      sessionId: 's',
      sourceAgentId: 'b',
      name: 'AI',
      avatar: 'A',
      state: 'idle',
      lastGrowth: 'Risk',
    });
  });
});

describe('memory items', () => {
  it.each([
    ['fact', 'FACT'],
    ['Glossary', 'GLOSSARY'],
    ['other', 'CUSTOM'],
    [undefined, 'CUSTOM'],
  ])('memory type %j is %j', (input, expected) => {
    expect(normalizeMemoryType(input)).toBe(expected);
  });

  it.each([
    [7, 7],
    ['7', 7],
    [' 2.5 ', 2.5],
    ['high', undefined],
    ['', undefined],
    [Number.NaN, undefined],
    [Infinity, undefined],
    [null, undefined],
  ])('finiteNumber(%j) is %j', (input, expected) => {
    expect(finiteNumber(input)).toBe(expected);
  });

  it('uses a lone content as title, summary and content', () => {
    const item = toMemoryItem({
      id: 'm',
      projectId: 'p',
      content: 'Only content',
      visibility: 'private',
      importanceScore: '7',
    });
    expect([item.title, item.summary, item.content, item.visibility, item.importanceScore]).toEqual([
      'Only content',
      'Only content',
      'Only content',
      'PRIVATE',
      7,
    ]);
  });

  it('fills every default', () => {
    expect(
      toMemoryItem({
        id: 'm',
        projectId: 'p',
        pinned: 'yes',
        tags: 'x',
        importanceScore: 'high',
        sourceType: 'artifact',
        approvalStatus: 'approved',
      }),
    ).toEqual({
      id: 'm',
      projectId: 'p',
      title: 'Memory',
      type: 'CUSTOM',
      visibility: 'PROJECT',
      summary: 'Memory',
      content: 'Memory',
      source: 'ARTIFACT',
      sourceSessionId: null,
      sourceTaskId: null,
      sourceArtifactId: null,
      tags: [],
      pinned: false,
      approvalStatus: 'APPROVED',
      createdAt: now,
    });
    const other = toMemoryItem({
      id: 'm',
      sourceType: 'WEB',
      approvalStatus: 'maybe',
      createdAt: 'C',
      pinned: true,
      tags: ['a'],
    });
    expect([other.source, other.approvalStatus, other.updatedAt, other.pinned, other.tags]).toEqual([
      'MANUAL',
      undefined,
      'C',
      true,
      ['a'],
    ]);
  });

  it('reads the summary counters as numbers', () => {
    expect(toMemorySummary({ total: '4', pinned: 1, privateCount: null })).toEqual({
      total: 4,
      pinned: 1,
      synced: 0,
      privateCount: 0,
      pending: 0,
      draft: 0,
      rejected: 0,
      approved: 0,
    });
  });
});

describe('artifacts', () => {
  it('builds the download URL under the normalised base with the id encoded', () => {
    expect(artifactDownloadUrl('https://api.example.test/b/', 'a b')).toBe(
      'https://api.example.test/b/workspace/artifacts/a%20b/download',
    );
    expect(artifactDownloadUrl('', 'x/y')).toBe('http://127.0.0.1:8080/workspace/artifacts/x%2Fy/download');
  });

  it('prefers the content kind for the type, lower-cased', () => {
    const artifact = toArtifact(
      'http://127.0.0.1:8080',
      {
        id: 'a1',
        artifactType: 'doc',
        taskId: 't',
        metadataJson: {
          contentKind: 'PDF',
          analysisSummary: 'sum',
          parserName: 7,
          isExtractedText: 'true',
          memoryItemId: 'm',
        },
      },
      'fallback',
    );
    expect(artifact).toEqual({
      id: 'a1',
      sessionId: 'fallback',
      taskId: 't',
      type: 'pdf',
      memoryItemId: 'm',
      contentKind: 'PDF',
      analysisSummary: 'sum',
      isExtractedText: false,
      title: 'Output',
      downloadUrl: 'http://127.0.0.1:8080/workspace/artifacts/a1/download',
      createdAt: now,
    });
  });

  it.each([
    [{ id: 'a', artifactType: 'IMAGE' }, 'image'],
    [{ id: 'a', metadataJson: 'not an object' }, 'doc'],
    [{ id: 'a', metadataJson: { contentKind: 5 }, artifactType: 'Sheet' }, 'sheet'],
  ])('type of %j is %j', (input, expected) => {
    expect(toArtifact('', input).type).toBe(expected);
    expect(toArtifact('', input).sessionId).toBe('');
  });
});

describe('templates', () => {
  it('maps task templates with their cost hint', () => {
    expect(
      toTaskTemplates([
        { id: 't1', name: 'Review', estimatedCostHint: '0.25', category: 'Legal' },
        { id: 't2', defaultTaskType: 'CHAT', estimatedCostHint: 'cheap' },
        { id: 't3' },
      ]),
    ).toEqual([
      {
        id: 't1',
        title: 'Review',
        category: 'Legal',
        description: 'Reusable task starter',
        estimatedCostUsd: 0.25,
        estimatedDurationS: 90,
        usedCount: 0,
      },
      {
        id: 't2',
        title: 't2',
        category: 'CHAT',
        description: 'Reusable task starter',
        estimatedCostUsd: 0,
        estimatedDurationS: 90,
        usedCount: 0,
      },
      {
        id: 't3',
        title: 't3',
        category: 'Task',
        description: 'Reusable task starter',
        estimatedCostUsd: 0,
        estimatedDurationS: 90,
        usedCount: 0,
      },
    ]);
  });

  it.each([
    ['Collaboration', 120],
    ['Approval', 30],
  ])('maps %s templates', (category, duration) => {
    expect(toTeamTemplates([{ id: 'c1', estimatedCostHint: 5 }], category, duration)).toEqual([
      {
        id: 'c1',
        title: 'c1',
        category,
        description: `${category} template`,
        estimatedCostUsd: 0,
        estimatedDurationS: duration,
        usedCount: 0,
      },
    ]);
  });
});

describe('session settings', () => {
  it.each([
    ['always', 'always'],
    ['silent', 'silent'],
    ['on_complete', 'on_complete'],
    ['ALWAYS', 'on_complete'],
    [undefined, 'on_complete'],
  ])('report policy %j is %j', (input, expected) => {
    expect(normalizeReportPolicy(input)).toBe(expected);
  });

  it('keeps the whole title and calls only "DM · " direct', () => {
    expect(toSessionSettings({ id: 's', projectId: 'p', title: 'Direct · Rex', reportPolicy: 'ALWAYS' }, 3)).toEqual({
      sessionId: 's',
      projectId: 'p',
      name: 'Direct · Rex',
      type: 'GROUP',
      pinned: false,
      memberCount: 3,
      createdAt: now,
      reportPolicy: 'on_complete',
      governanceLevel: 'normal',
    });
    const dm = toSessionSettings({ id: 's', title: 'DM · Iris', pinned: true, governanceLevel: 'custom' }, 0);
    expect([dm.type, dm.name, dm.pinned, dm.governanceLevel]).toEqual(['DIRECT', 'DM · Iris', true, 'custom']);
  });
});
