import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { countAuthEvents, FetchDouble, type RecordedCall } from './test-support/fetchDouble';

vi.mock('../settings', async () => (await import('./test-support/fetchDouble')).testSettings);

import { backendApi } from './backendApi';
import { getAuthToken, resetSilentReloginThrottle, storeAuthTokens } from './core';
import type { SessionMemory } from './records/sessions';

const base = 'https://api.example.test';
const local = 'http://127.0.0.1:8080';
const list = (...items: unknown[]) => ({ json: { success: true, data: { items } } });
const hint = (language: string) => ({ language, confidence: 0.8, source: 'native-client' });

let api: FetchDouble;
let events: ReturnType<typeof countAuthEvents>;

beforeEach(() => {
  api = new FetchDouble().install();
  events = countAuthEvents();
  resetSilentReloginThrottle();
});
afterEach(() => {
  events.stop();
  vi.unstubAllGlobals();
});

const bodyOf = (method: string, path: string, index = 0) => api.callsTo(method, path)[index]?.body;

describe('sign-in operations', () => {
  it('trims and lower-cases the e-mail, and signs in with the QA pair without acceptTerms', async () => {
    api.on('POST', '/auth/login', { json: { token: 't' } });
    await backendApi.loginWithPassword(base, '  Someone@Example.TEST ', ' pw ');
    await backendApi.loginWithLocalQa(base);
    expect(api.calls.map((c) => c.body)).toEqual([
      { email: 'someone@example.test', password: ' pw ' },
      { phone: '13800000000', code: '123456' },
    ]);
  });

  it('sends the QA sign-in to a local service at once when no silent re-sign-in ran', async () => {
    api.on('POST', '/auth/login', { json: { token: 't' } });
    await backendApi.loginWithLocalQa(`${local}/`);
    expect(api.calls.map((c) => c.url)).toEqual([`${local}/auth/login`]);
  });

  it('signs out without a request', async () => {
    storeAuthTokens('t', 'c');
    expect(await backendApi.signOut()).toEqual({ ok: true });
    expect(getAuthToken()).toBeNull();
    expect(api.calls).toHaveLength(0);
  });
});

describe('ensureQuickdropSession', () => {
  it.each([
    [
      [
        { id: 'dm', title: 'DM · Iris' },
        { id: 'direct', title: 'Direct · Rex' },
      ],
      'direct',
    ],
    [
      [
        { id: 'dm1', title: 'DM · Iris' },
        { id: 'dm2', title: 'DM · Rex' },
      ],
      'dm1',
    ],
    [
      [
        { id: 'gone', status: 'DELETED' },
        { id: 'kept', status: 'deleted' },
      ],
      'kept',
    ],
    [[{ id: 'untitled' }], 'untitled'],
  ])('chooses from %j', async (sessions, expected) => {
    api.on('GET', '/workspace/sessions?limit=80&slim=true&withTotal=false', list(...sessions));
    expect(await backendApi.ensureQuickdropSession(base)).toEqual({ sessionId: expected });
    expect(api.lines).toEqual(['GET /workspace/sessions?limit=80&slim=true&withTotal=false']);
  });

  it("names the chosen chat's project, so both become current together", async () => {
    api.on('GET', '/workspace/sessions?limit=80&slim=true&withTotal=false', list({ id: 's1', projectId: 'p7' }));
    expect(await backendApi.ensureQuickdropSession(base)).toEqual({ sessionId: 's1', projectId: 'p7' });
  });

  it('creates a project with the default profession and uses the session it brings', async () => {
    api
      .on('GET', '/workspace/sessions?limit=80&slim=true&withTotal=false', list())
      .on('GET', '/workspace/projects', list())
      .on('POST', '/workspace/projects', { json: { id: 'p1', sessions: [{ id: 's-new' }] } });
    expect(await backendApi.ensureQuickdropSession(base)).toEqual({ sessionId: 's-new' });
    expect(api.lines).toEqual([
      'GET /workspace/sessions?limit=80&slim=true&withTotal=false',
      'GET /workspace/projects',
      'POST /workspace/projects',
    ]);
    expect(bodyOf('POST', '/workspace/projects')).toEqual({ professionIds: ['contract-review'] });
  });

  it('reads the projects again and opens the command room when the new project has no session', async () => {
    api
      .on('GET', '/workspace/sessions?limit=80&slim=true&withTotal=false', list())
      .on('GET', '/workspace/projects', list(), list({ id: 'p1' }))
      .on('POST', '/workspace/projects', { json: { id: 'p1', sessions: [] } })
      .on('POST', '/workspace/sessions', { json: { id: 's1' } });
    expect(await backendApi.ensureQuickdropSession(base)).toEqual({ sessionId: 's1' });
    expect(api.lines.slice(2)).toEqual([
      'POST /workspace/projects',
      'GET /workspace/projects',
      'POST /workspace/sessions',
    ]);
    expect(bodyOf('POST', '/workspace/sessions')).toEqual({
      projectId: 'p1',
      title: 'Operations command room',
      sessionMode: 'CHAT',
    });
    expect(api.callsTo('POST', '/workspace/sessions')[0].headers['Content-Type']).toBe('application/json');
  });

  it('fails when no project can be found or made', async () => {
    api
      .on('GET', '/workspace/sessions?limit=80&slim=true&withTotal=false', list())
      .on('GET', '/workspace/projects', list())
      .on('POST', '/workspace/projects', { json: { id: 'p1' } });
    await expect(backendApi.ensureQuickdropSession(base)).rejects.toThrow('No workspace project available');
    expect(api.callsTo('POST', '/workspace/sessions')).toHaveLength(0);
  });
});

describe('sessions', () => {
  it('builds the chat from events, oldest first, dropping empty ones', async () => {
    api
      .on('GET', '/workspace/sessions/s%201', { json: { id: 's 1', title: 'Room' } })
      .on(
        'GET',
        '/workspace/sessions/s%201/events?limit=80',
        list(
          { id: 'e3', eventType: 'USER_MESSAGE', body: 'third', createdAt: '2026-01-01T00:00:03Z' },
          { id: 'empty', eventType: 'USER_MESSAGE', createdAt: '2026-01-01T00:00:00Z' },
          { id: 'e1', eventType: 'USER_MESSAGE', body: 'first', createdAt: '2026-01-01T00:00:01Z' },
          { id: 'e2a', eventType: 'USER_MESSAGE', body: 'tie a', createdAt: '2026-01-01T00:00:02Z' },
          { id: 'e2b', eventType: 'USER_MESSAGE', body: 'tie b', createdAt: '2026-01-01T00:00:02Z' },
        ),
      );
    const detail = await backendApi.sessionDetail(base, 's 1');
    expect(detail.session.name).toBe('Room');
    expect(detail.messages.map((m) => m.id)).toEqual(['e1', 'e2a', 'e2b', 'e3']);
  });

  it('counts active AI members for the settings, and the task count after an update', async () => {
    api
      .on('GET', '/workspace/sessions/s1', { json: { id: 's1', title: 'Direct · Rex', taskCount: 9 } })
      .on(
        'GET',
        '/workspace/sessions/s1/session-agents',
        list({ id: 'a', status: 'archived' }, { id: 'b' }, { id: 'c', status: 'RUNNING' }),
      )
      .on('PATCH', '/workspace/sessions/s1', { json: { id: 's1', taskCount: 4, pinned: true } });
    const settings = await backendApi.sessionSettings(base, 's1');
    expect([settings.memberCount, settings.type]).toEqual([2, 'GROUP']);
    const updated = await backendApi.updateSession(base, 's1', { pinned: true });
    expect([updated.memberCount, updated.pinned]).toEqual([4, true]);
    expect(bodyOf('PATCH', '/workspace/sessions/s1')).toEqual({ pinned: true });
  });

  it('falls back to the task count when the agent list fails', async () => {
    api
      .on('GET', '/workspace/sessions/s1', { json: { id: 's1', taskCount: 3 } })
      .on('GET', '/workspace/sessions/s1/session-agents', { status: 500, json: {} });
    expect((await backendApi.sessionSettings(base, 's1')).memberCount).toBe(3);
  });

  it('opens a direct session with only the given fields', async () => {
    api.on('POST', '/workspace/direct-session', { json: { session: { id: 's', title: 'DM · Iris' } } });
    const result = await backendApi.openDirectSession(base, {
      projectId: '',
      memberId: 'm1',
      name: 'Iris',
      responsibility: '',
    });
    expect(bodyOf('POST', '/workspace/direct-session')).toEqual({ memberId: 'm1', name: 'Iris', responsibility: '' });
    expect(result.agent).toBeNull();
    expect(result.session.type).toBe('DIRECT');
  });

  it('adds an agent omitting an empty base agent', async () => {
    api.on('POST', '/workspace/sessions/s1/session-agents', { json: { id: 'a1', name: 'Rex' } });
    const agent = await backendApi.addSessionAgent(base, 's1', {
      name: 'Rex',
      baseAgentId: '',
      skillPackageIds: ['k'],
    });
    expect(bodyOf('POST', '/workspace/sessions/s1/session-agents')).toEqual({ name: 'Rex', skillPackageIds: ['k'] });
    expect(agent.agentId).toBe('a1');
  });

  it('form-encodes the library summary session and sends no query without one', async () => {
    api.on('GET', /^\/workspace\/agent-library\/summary/, { json: { joinedAiCount: 1 } });
    await backendApi.agentLibrarySummary(base, 's 1&x');
    await backendApi.agentLibrarySummary(base);
    expect(api.lines).toEqual([
      'GET /workspace/agent-library/summary?sessionId=s+1%26x',
      'GET /workspace/agent-library/summary',
    ]);
  });
});

describe('tasks and messages', () => {
  it('lists tasks with agent names, and sends nothing for an empty session', async () => {
    api
      .on(
        'GET',
        '/workspace/sessions/s1/tasks?limit=30&order=desc',
        list({ id: 't2', sessionAgentId: 'a1' }, { id: 't1' }),
      )
      .on('GET', '/workspace/sessions/s1/session-agents', list({ id: 'a1', name: 'Iris' }));
    const tasks = await backendApi.listTasks(base, 's1');
    expect(tasks.map((t) => [t.id, t.agent])).toEqual([
      ['t2', 'Iris'],
      ['t1', undefined],
    ]);
    expect(await backendApi.listTasks(base, '')).toEqual([]);
    expect(api.calls).toHaveLength(2);
  });

  it('audits a task, with failing side lists empty', async () => {
    api
      .on('GET', '/workspace/tasks/t1', { json: { id: 't1', status: 'done' } })
      .on(
        'GET',
        '/workspace/tasks/t1/traces',
        list(
          { traceType: 'ACTION_APPROVAL', status: 'PENDING' },
          { traceType: 'TOOL_CALL' },
          { traceType: 'ARTIFACT_WRITE' },
          { traceType: 'MEMORY_SYNC' },
          { traceType: 'X' },
        ),
      )
      .on('GET', '/workspace/tasks/t1/handoffs', { status: 500, json: {} });
    const audit = await backendApi.taskAudit(base, 't1');
    expect(audit.task.status).toBe('SUCCESS');
    expect(audit.traces.map((t) => t.id)).toEqual([
      't1-trace-0',
      't1-trace-1',
      't1-trace-2',
      't1-trace-3',
      't1-trace-4',
    ]);
    expect(audit.handoffs).toEqual([]);
    expect(audit.summary).toEqual({
      totalTraces: 5,
      approvalsCount: 1,
      memoryHits: 1,
      toolCallsCount: 2,
      handoffCount: 0,
    });
  });

  it('retries a task with an empty object', async () => {
    api.on('POST', '/workspace/tasks/t1/retry', { json: { id: 't1', status: 'QUEUED' } });
    await backendApi.retryTask(base, 't1');
    expect(bodyOf('POST', '/workspace/tasks/t1/retry')).toEqual({});
  });

  it.each([
    {
      name: 'blank text',
      message: { text: '   ' },
      body: {
        title: 'Native client message',
        inputText: '',
        artifactIds: [],
        requireConfirmation: false,
        chatScope: 'SESSION',
        recipientMode: 'ALL',
        languageHint: hint('en'),
      },
    },
    {
      name: 'human confirmation kind',
      message: { text: ' 请确认 ', workPackageKind: '  human_confirm ' },
      body: {
        title: '请确认',
        inputText: '请确认',
        requireConfirmation: true,
        languageHint: hint('zh'),
        workPackageHint: { kind: 'human_confirm', source: 'native-composer', selectedBy: 'user' },
      },
    },
    {
      name: 'a direct agent without scope',
      message: {
        text: 'hi',
        sessionAgentId: 'a1',
        targetAgentName: 'Iris',
        attachments: [
          { fileId: 'f1', name: 'x' },
          { fileId: '', name: 'y' },
        ],
      },
      body: {
        sessionAgentId: 'a1',
        targetAgentName: 'Iris',
        artifactIds: ['f1'],
        chatScope: 'DIRECT',
        recipientMode: 'MENTIONED',
      },
    },
    {
      name: 'caller scope wins',
      message: {
        text: 'x'.repeat(100),
        sessionAgentId: 'a1',
        chatScope: 'SESSION' as const,
        recipientMode: 'ALL' as const,
        requireConfirmation: true,
      },
      body: { title: 'x'.repeat(80), chatScope: 'SESSION', recipientMode: 'ALL', requireConfirmation: true },
    },
  ])('sendMessage: $name', async ({ message, body }) => {
    api.on('POST', '/workspace/tasks', { json: { id: 'task-1', status: 'QUEUED' } });
    const result = await backendApi.sendMessage(base, 's1', message);
    expect(result).toEqual({ ok: true, taskId: 'task-1', task: { id: 'task-1', status: 'QUEUED' } });
    const sent = bodyOf('POST', '/workspace/tasks') as Record<string, unknown>;
    expect(sent).toMatchObject({ sessionId: 's1', taskType: 'CHAT', mode: 'FAST', ...body });
    if (!('workPackageHint' in body)) expect(sent).not.toHaveProperty('workPackageHint');
    if (!message.sessionAgentId) expect(sent).not.toHaveProperty('sessionAgentId');
  });

  it('quick messages attach the dropped items by id', async () => {
    api.on('POST', '/workspace/tasks', { json: { id: 't' } });
    await backendApi.sendQuickMessage(base, 's1', { text: 'see', itemIds: ['i1', 'i2'] });
    expect((bodyOf('POST', '/workspace/tasks') as { artifactIds: string[] }).artifactIds).toEqual(['i1', 'i2']);
  });
});

describe('messageAction', () => {
  it('writes memory: private for an agent scope, with metadata', async () => {
    api.on('POST', '/workspace/projects/p1/memory-items', { json: { id: 'm1' } });
    const result = await backendApi.messageAction(base, 'msg1', 'write-memory', {
      text: '  remember this fact about the customer account  ',
      projectId: 'p1',
      sessionId: 's1',
      scope: 'AGENT',
      taskId: 't1',
      agentId: 'a1',
      agentName: 42,
    });
    expect(result).toEqual({ ok: true, messageId: 'msg1', action: 'write-memory', memoryId: 'm1' });
    expect(bodyOf('POST', '/workspace/projects/p1/memory-items')).toEqual({
      title: 'remember this fact about the customer account'.slice(0, 48),
      content: 'remember this fact about the customer account',
      summaryText: 'remember this fact about the customer account',
      memoryType: 'FACT',
      visibility: 'PRIVATE',
      sourceSessionId: 's1',
      sourceTaskId: 't1',
      tags: ['varnu', 'message-action', 'native-client'],
      metadata: { source: 'message-action', sourceMessageId: 'msg1', relatedAgentId: 'a1' },
    });
  });

  it.each([
    [
      'continue-training',
      undefined,
      {
        title: 'Continue: ' + 'a'.repeat(32),
        requireConfirmation: false,
        kind: 'continue',
        intent: 'continue-training',
      },
    ],
    [
      'handle-block',
      undefined,
      {
        title: 'Needs confirmation: ' + 'a'.repeat(28),
        requireConfirmation: true,
        kind: 'confirmation',
        intent: 'handle-block',
      },
    ],
    [
      'advance',
      'turn_into_plan',
      { title: 'Follow up: ' + 'a'.repeat(32), requireConfirmation: false, kind: 'advance', intent: 'turn_into_plan' },
    ],
  ])('%s creates a follow-up task', async (action, intent, expected) => {
    api.on('POST', '/workspace/tasks', { json: { id: 'tk' } });
    const text = 'a'.repeat(60);
    const result = await backendApi.messageAction(base, 'msg', action, { text, sessionId: 's1', intent });
    expect(result).toEqual({ ok: true, messageId: 'msg', action, taskId: 'tk' });
    expect(bodyOf('POST', '/workspace/tasks')).toEqual({
      sessionId: 's1',
      taskType: 'CHAT',
      title: expected.title,
      inputText: text,
      artifactIds: [],
      mode: 'QUALITY',
      requireConfirmation: expected.requireConfirmation,
      chatScope: 'SESSION',
      recipientMode: 'ALL',
      languageHint: hint('en'),
      workPackageHint: {
        kind: expected.kind,
        source: 'native-message-context-menu',
        sourceMessageId: 'msg',
        intent: expected.intent,
      },
    });
  });

  it.each([
    ['write-memory', { text: 'x' }, 'PROJECT_AND_TEXT_REQUIRED_FOR_MEMORY'],
    ['write-memory', { projectId: 'p', text: '  ' }, 'PROJECT_AND_TEXT_REQUIRED_FOR_MEMORY'],
    ['advance', { text: 'x', sessionId: 7 }, 'SESSION_AND_TEXT_REQUIRED_FOR_MESSAGE_ACTION'],
    ['advance', null, 'SESSION_AND_TEXT_REQUIRED_FOR_MESSAGE_ACTION'],
  ])('%s with %j fails with %s and sends nothing', async (action, context, message) => {
    await expect(backendApi.messageAction(base, 'm', action, context as never)).rejects.toThrow(message);
    expect(api.calls).toHaveLength(0);
  });
});

describe('sourceAction', () => {
  it('looks the project up, tolerates its failure, and uses the id for a blank title', async () => {
    api
      .on('GET', '/workspace/sessions/s1', { status: 500, json: {} })
      .on('POST', '/workspace/tasks', { json: { id: 'tk' } });
    const result = await backendApi.sourceAction(base, 'src-1', 'summarize', {
      sessionId: 's1',
      title: '  ',
      url: ' https://u.test ',
    });
    expect(result).toEqual({ ok: true, sourceId: 'src-1', action: 'summarize', taskId: 'tk' });
    expect(api.lines).toEqual(['GET /workspace/sessions/s1', 'POST /workspace/tasks']);
    const prompt = 'Summarize this source into a tight brief with bullets and next actions.\n\nsrc-1\nhttps://u.test';
    expect(bodyOf('POST', '/workspace/tasks')).toEqual({
      sessionId: 's1',
      taskType: 'CHAT',
      title: 'summarize: src-1',
      inputText: prompt,
      artifactIds: [],
      mode: 'QUALITY',
      requireConfirmation: false,
      chatScope: 'SESSION',
      recipientMode: 'ALL',
      languageHint: hint('en'),
      workPackageHint: {
        kind: 'source-summarize',
        source: 'native-source-card',
        sourceId: 'src-1',
        sourceUrl: 'https://u.test',
      },
    });
  });

  it('saves a source to the looked-up project', async () => {
    api
      .on('GET', '/workspace/sessions/s1', { json: { id: 's1', projectId: 'p9' } })
      .on('POST', '/workspace/projects/p9/memory-items', { json: { id: 'm9' } });
    const title = 'T'.repeat(100);
    const result = await backendApi.sourceAction(base, 'src', 'save', { sessionId: 's1', title });
    expect(result).toEqual({ ok: true, sourceId: 'src', action: 'save', memoryId: 'm9' });
    expect(bodyOf('POST', '/workspace/projects/p9/memory-items')).toMatchObject({
      title: 'T'.repeat(80),
      content: title,
      memoryType: 'FACT',
      visibility: 'PROJECT',
      sourceSessionId: 's1',
      tags: ['varnu', 'source-card', 'native-client'],
      metadata: { source: 'source-card', sourceId: 'src' },
    });
  });

  it.each([
    ['save', {}, 'PROJECT_REQUIRED_FOR_SOURCE_SAVE'],
    ['cite', { projectId: 'p' }, 'SESSION_REQUIRED_FOR_SOURCE_ACTION'],
  ])('%s with %j fails with %s', async (action, context, message) => {
    await expect(backendApi.sourceAction(base, 'src', action, context)).rejects.toThrow(message);
    expect(api.calls).toHaveLength(0);
  });
});

describe('useTemplate', () => {
  function arrange(projects: unknown[], lists: { task?: unknown[]; collab?: unknown[]; approval?: unknown[] }) {
    api
      .on('GET', '/workspace/projects', list(...projects))
      .on('POST', '/workspace/sessions', { json: { id: 'ns' } })
      .on('GET', '/workspace/templates', list(...(lists.task ?? [])))
      .on('GET', '/workspace/collaboration-templates', list(...(lists.collab ?? [])))
      .on(
        'GET',
        '/workspace/approval-strategy-templates',
        lists.approval ? list(...lists.approval) : { status: 500, json: {} },
      );
  }

  it('applies a collaboration template to the new session', async () => {
    arrange([{ id: 'p1' }], { collab: [{ id: 'c1' }] });
    api.on('POST', '/workspace/sessions/ns/collaboration-template/apply', { json: {} });
    expect(await backendApi.useTemplate(base, 'c1', { title: 'Go' })).toEqual({ sessionId: 'ns', projectId: 'p1' });
    expect(bodyOf('POST', '/workspace/sessions')).toEqual({
      projectId: 'p1',
      title: 'Go',
      templateId: 'c1',
      sessionMode: 'CHAT',
    });
    expect(bodyOf('POST', '/workspace/sessions/ns/collaboration-template/apply')).toEqual({
      templateId: 'c1',
      replaceExisting: true,
    });
  });

  it('applies an approval-strategy template', async () => {
    arrange([{ id: 'p1' }], { approval: [{ id: 'ap' }] });
    api.on('POST', '/workspace/sessions/ns/approval-strategy-template/apply', { json: {} });
    expect(await backendApi.useTemplate(base, 'ap')).toEqual({ sessionId: 'ns', projectId: 'p1' });
    expect(bodyOf('POST', '/workspace/sessions')).toMatchObject({ title: 'Template session' });
    expect(bodyOf('POST', '/workspace/sessions/ns/approval-strategy-template/apply')).toEqual({ templateId: 'ap' });
  });

  it('starts a task template after the profession workflow, even when that apply fails', async () => {
    arrange([{ id: 'p0' }, { id: 'p2', code: 'founder-desk' }], {
      task: [{ id: 'tt', name: 'Weekly', description: 'Do the weekly', defaultTaskType: 'REPORT' }],
    });
    api
      .on('POST', '/workspace/sessions/ns/collaboration-template/apply', { status: 500, json: {} })
      .on('POST', '/workspace/tasks', { json: { id: 'task-9' } });
    const result = await backendApi.useTemplate(base, 'tt', { projectId: 'p2' });
    expect(result).toEqual({ sessionId: 'ns', projectId: 'p2', taskId: 'task-9' });
    const order = api.lines.filter((line) => line.startsWith('POST'));
    expect(order).toEqual([
      'POST /workspace/sessions',
      'POST /workspace/sessions/ns/collaboration-template/apply',
      'POST /workspace/tasks',
    ]);
    expect(bodyOf('POST', '/workspace/sessions/ns/collaboration-template/apply')).toEqual({
      templateId: 'sales-strike-team',
      replaceExisting: true,
    });
    expect(bodyOf('POST', '/workspace/tasks')).toEqual({
      sessionId: 'ns',
      title: 'Weekly',
      taskType: 'REPORT',
      inputText: 'Do the weekly',
      mode: 'QUALITY',
      templateId: 'tt',
      templateInputs: {},
      memoryPolicy: { useSessionMemory: true, useProjectMemory: true, maxProjectMemoryItems: 6 },
    });
  });

  it('uses merchant-ops-loop for a project that is not listed, and the fallbacks of a bare template', async () => {
    arrange([{ id: 'p0' }], { task: [{ id: 'tt' }] });
    api
      .on('POST', '/workspace/sessions/ns/collaboration-template/apply', { json: {} })
      .on('POST', '/workspace/tasks', { json: { id: 'k' } });
    await backendApi.useTemplate(base, 'tt', { projectId: 'elsewhere', inputText: 'mine', templateInputs: { a: 1 } });
    expect(bodyOf('POST', '/workspace/sessions/ns/collaboration-template/apply')).toEqual({
      templateId: 'merchant-ops-loop',
      replaceExisting: true,
    });
    expect(bodyOf('POST', '/workspace/tasks')).toMatchObject({
      title: 'Template task',
      taskType: 'CUSTOM',
      inputText: 'mine',
      templateInputs: { a: 1 },
    });
  });

  it('keeps the session for an unknown id, and fails without any project', async () => {
    arrange([{ id: 'p1' }], {});
    expect(await backendApi.useTemplate(base, 'nope')).toEqual({ sessionId: 'ns', projectId: 'p1' });
    expect(api.lines.filter((line) => line.startsWith('POST'))).toEqual(['POST /workspace/sessions']);
    const fresh = new FetchDouble().on('GET', '/workspace/projects', list()).install();
    await expect(backendApi.useTemplate(base, 'x')).rejects.toThrow('PROJECT_REQUIRED_FOR_TEMPLATE');
    expect(fresh.lines).toEqual(['GET /workspace/projects']);
  });
});

describe('approvals, notifications and reminders', () => {
  it('reads only the first project and decides without a body or content type', async () => {
    api
      .on('GET', '/workspace/projects', list({ id: 'p1' }, { id: 'p2' }))
      .on(
        'GET',
        '/workspace/projects/p1/action-approvals',
        list(
          { id: 'a1', status: 'PENDING', summary: 'Pay' },
          { id: 'a2', status: 'pending' },
          { id: 'a3', status: 'PENDING' },
        ),
      )
      .on('POST', '/workspace/action-approvals/a%2F1/approve', { json: { ok: true } });
    storeAuthTokens('t', 'c');
    const approvals = await backendApi.listApprovals(base);
    expect(approvals).toHaveLength(3);
    expect(api.callsTo('GET', '/workspace/projects/p2/action-approvals')).toHaveLength(0);
    const notes = await backendApi.notifications(base);
    expect(notes).toEqual([
      { id: 'a1', title: 'Pay', body: undefined, read: false, createdAt: undefined, kind: 'APPROVAL' },
      { id: 'a3', title: 'Approval needed', body: undefined, read: false, createdAt: undefined, kind: 'APPROVAL' },
    ]);
    expect(await backendApi.reminders(base)).toEqual([
      { id: 'pending-approvals', kind: 'PENDING', message: '2 approvals waiting', count: 2 },
    ]);
    await backendApi.decideApproval(base, 'a/1', 'approve');
    const decision = api.callsTo('POST', '/workspace/action-approvals/a%2F1/approve')[0];
    expect(decision.rawBody).toBeUndefined();
    expect(decision.headers['Content-Type']).toBeUndefined();
    expect(decision.headers['X-CSRF-Token']).toBe('c');
  });

  it.each([
    [[{ status: 'PENDING' }], [{ id: 'pending-approvals', kind: 'PENDING', message: '1 approval waiting', count: 1 }]],
    [[{ status: 'APPROVED' }], []],
  ])('reminders for %j', async (approvals, expected) => {
    api
      .on('GET', '/workspace/projects', list({ id: 'p1' }))
      .on('GET', '/workspace/projects/p1/action-approvals', list(...approvals));
    expect(await backendApi.reminders(base)).toEqual(expected);
  });

  it('turns a failed approval read into empty notifications and reminders', async () => {
    api.on('GET', '/workspace/projects', { status: 500, json: {} });
    expect(await backendApi.notifications(base)).toEqual([]);
    expect(await backendApi.reminders(base)).toEqual([]);
    expect(await backendApi.listApprovals(base).catch((e: Error) => e.name)).toBe('ApiRequestError');
  });
});

describe('memory items', () => {
  it('sends nothing without a project and asks for 30 with limit 0', async () => {
    expect(await backendApi.listMemoryItems(base, '', {})).toEqual({ items: [] });
    expect(api.calls).toHaveLength(0);
    api.on('GET', /memory-items\?/, { json: { items: [{ id: 'm', projectId: 'p' }], summary: { total: 3 } } });
    const result = await backendApi.listMemoryItems(base, 'p', { limit: 0, visibility: 'PRIVATE' });
    expect(api.lines).toEqual(['GET /workspace/projects/p/memory-items?limit=30&visibility=PRIVATE']);
    expect(result.summary?.total).toBe(3);
    expect(result.items[0].id).toBe('m');
  });

  it('cuts the title to 160 and the summary to 4000 characters', async () => {
    api.on('POST', '/workspace/projects/p/memory-items', { json: { id: 'm' } });
    const text = 'y'.repeat(5000);
    await backendApi.createMemoryItem(base, 'p', { text: ` ${text} `, pinned: false, sourceTaskId: '' });
    const body = bodyOf('POST', '/workspace/projects/p/memory-items') as Record<string, unknown>;
    expect(body).toEqual({
      title: 'y'.repeat(160),
      content: text,
      summaryText: 'y'.repeat(4000),
      memoryType: 'FACT',
      visibility: 'PROJECT',
      tags: ['native-client'],
      pinned: false,
    });
  });

  it('refuses an empty text before sending', async () => {
    await expect(backendApi.createMemoryItem(base, 'p', { text: '   ' })).rejects.toThrow('MEMORY_SUMMARY_REQUIRED');
    expect(api.calls).toHaveLength(0);
  });

  it('saves an artifact without analysis as its output line', async () => {
    api.on('POST', '/workspace/projects/p/memory-items', { json: { id: 'm' } });
    await backendApi.saveArtifactToMemory(base, 'p', {
      id: 'a1',
      sessionId: 's1',
      type: 'pdf',
      isExtractedText: false,
      title: 'Report',
      downloadUrl: '',
      createdAt: '',
    });
    expect(bodyOf('POST', '/workspace/projects/p/memory-items')).toEqual({
      title: 'Report',
      content: 'Output: Report',
      summaryText: 'Output: Report',
      memoryType: 'FACT',
      visibility: 'PROJECT',
      sourceSessionId: 's1',
      sourceArtifactId: 'a1',
      tags: ['native-client', 'artifact'],
      metadata: { source: 'native-artifacts-drawer', artifactType: 'pdf' },
    });
  });

  it('joins analysis, preview, output and kind with blank lines', async () => {
    api.on('POST', '/workspace/projects/p/memory-items', { json: { id: 'm' } });
    await backendApi.saveArtifactToMemory(base, 'p', {
      id: 'a1',
      sessionId: '',
      taskId: 't',
      type: 'doc',
      isExtractedText: true,
      title: 'R',
      downloadUrl: '',
      createdAt: '',
      analysisSummary: 'S',
      analysisPreview: 'P',
      contentKind: 'PDF',
      parserName: 'pdf-x',
    });
    expect(bodyOf('POST', '/workspace/projects/p/memory-items')).toMatchObject({
      content: 'S\n\nP\n\nOutput: R\n\nKind: PDF',
      sourceTaskId: 't',
      metadata: { source: 'native-artifacts-drawer', artifactType: 'doc', parserName: 'pdf-x' },
    });
    expect(bodyOf('POST', '/workspace/projects/p/memory-items')).not.toHaveProperty('sourceSessionId');
  });
});

describe('company goals', () => {
  const lookup = '/workspace/projects/p1/memory-items?q=Varnu+company+profile&limit=20';

  it('falls back to the project default when the stored item is not a profile, then replaces it', async () => {
    api
      .on('GET', '/workspace/projects', list({ id: 'p1', code: 'browser-qa' }))
      .on('GET', lookup, list({ id: 'm1', tags: ['varnu-company-profile'], content: 'free text' }))
      .on('PATCH', '/workspace/memory-items/m1', { json: {} });
    const profile = await backendApi.companyGoals(base, 'unknown-project');
    expect(profile.vision).toBe('Explore · Click · Verify · Report · 巡检 · 点击 · 验证 · 报告');
    expect(api.lines).toEqual(['GET /workspace/projects', `GET ${lookup}`]);
    const saved = await backendApi.saveCompanyGoals(base, { ...profile, vision: ' New vision ', projectId: 'p1' });
    expect(saved.vision).toBe('New vision');
    const body = bodyOf('PATCH', '/workspace/memory-items/m1') as Record<string, unknown>;
    expect(body).toEqual({
      title: 'Varnu company profile',
      content: JSON.stringify(saved, null, 2),
      summaryText: JSON.stringify(saved, null, 2),
      memoryType: 'DECISION',
      visibility: 'PROJECT',
      tags: ['varnu', 'varnu-company-profile'],
      pinned: true,
      importanceScore: 5,
    });
  });

  it('reads a stored profile found by title, from summaryText when content is empty', async () => {
    const stored = { vision: 'V', values: ['a'] };
    api
      .on('GET', '/workspace/projects', list({ id: 'p1' }))
      .on(
        'GET',
        lookup,
        list(
          { id: 'x', title: 'Other' },
          { id: 'm1', title: 'Varnu company profile', content: '', summaryText: JSON.stringify(stored) },
        ),
      );
    expect(await backendApi.companyGoals(base)).toEqual({
      vision: 'V',
      mission: '',
      values: ['a'],
      priorities: [],
      goals: [],
    });
  });

  it('creates the item in the given project when none exists, tolerating a failed lookup', async () => {
    api
      .on('GET', '/workspace/projects', list({ id: 'p1' }))
      .on('GET', '/workspace/projects/p7/memory-items?q=Varnu+company+profile&limit=20', { status: 500, json: {} })
      .on('POST', '/workspace/projects/p7/memory-items', { json: { id: 'new' } });
    await backendApi.saveCompanyGoals(base, { vision: 'V', projectId: 'p7' });
    expect(api.lines).toEqual([
      'GET /workspace/projects',
      'GET /workspace/projects/p7/memory-items?q=Varnu+company+profile&limit=20',
      'POST /workspace/projects/p7/memory-items',
    ]);
  });

  it('fails to save without any project, and reads the default without one', async () => {
    api.on('GET', '/workspace/projects', list());
    await expect(backendApi.saveCompanyGoals(base, { vision: 'V' })).rejects.toThrow(
      'PROJECT_REQUIRED_FOR_COMPANY_PROFILE',
    );
    expect((await backendApi.companyGoals(base)).vision).toContain('modular AI workforce');
  });
});

describe('artifacts and uploads', () => {
  it('lists artifacts with limit, session and project in this order', async () => {
    api.on('GET', /^\/workspace\/artifacts\?/, list({ id: 'a1' }));
    const artifacts = await backendApi.listArtifacts(base, { sessionId: 's 1', projectId: 'p1' });
    expect(api.lines).toEqual(['GET /workspace/artifacts?limit=30&sessionId=s%201&projectId=p1']);
    expect(artifacts[0]).toMatchObject({
      id: 'a1',
      sessionId: 's 1',
      downloadUrl: `${base}/workspace/artifacts/a1/download`,
    });
  });

  function partsOf(call: RecordedCall): [string, string][] {
    return [...(call.body as FormData).entries()].map(([name, value]) =>
      typeof value === 'string' ? [name, value] : [name, `${value.name}|${value.type}`],
    );
  }

  it('posts the form parts in order with the tokens and cookies', async () => {
    storeAuthTokens('tok', 'csrf');
    api.on('POST', '/workspace/artifacts/upload', { json: { success: true, data: { id: 'a1', name: 'notes.txt' } } });
    const file = new File(['hello'], 'notes.txt');
    const result = await backendApi.uploadArtifactFile(`${base}/`, file, { projectId: 'p1', taskId: 't1' });
    const call = api.calls[0];
    expect(partsOf(call)).toEqual([
      ['file', 'notes.txt|application/octet-stream'],
      ['projectId', 'p1'],
      ['taskId', 't1'],
      ['role', 'INPUT'],
    ]);
    expect(call.headers).toEqual({ Authorization: 'Bearer tok', 'X-CSRF-Token': 'csrf' });
    expect(call.credentials).toBe('include');
    expect(result).toEqual({
      ok: true,
      fileId: 'a1',
      url: `${base}/workspace/artifacts/a1/download`,
      name: 'notes.txt',
      artifact: expect.objectContaining({ id: 'a1', sessionId: '' }),
    });
  });

  it('keeps a known MIME type and the session part', async () => {
    api.on('POST', '/workspace/artifacts/upload', { json: { id: 'a2' } });
    await backendApi.uploadArtifactFile(base, new File(['x'], 'p.png', { type: 'image/png' }), {
      projectId: 'p',
      sessionId: 's',
    });
    expect(partsOf(api.calls[0]).map(([name, value]) => `${name}=${value}`)).toEqual([
      'file=p.png|image/png',
      'projectId=p',
      'sessionId=s',
      'role=INPUT',
    ]);
  });

  it('against a local service: drops the tokens on 401, signs in with the QA pair and uploads once more', async () => {
    storeAuthTokens('stale', 'stale-c');
    api
      .on('POST', '/workspace/artifacts/upload', { status: 401, json: {} }, { json: { id: 'a3' } })
      .on('POST', '/auth/login', { json: { token: 'new', csrfToken: 'newc' } });
    const result = await backendApi.uploadArtifactFile(local, new File(['x'], 'x.bin'), { projectId: 'p' });
    expect(result.fileId).toBe('a3');
    expect(api.lines).toEqual([
      'POST /workspace/artifacts/upload',
      'POST /auth/login',
      'POST /workspace/artifacts/upload',
    ]);
    expect(api.calls[1].body).toEqual({ phone: '13800000000', code: '123456', acceptTerms: true });
    expect(api.calls[2].headers).toEqual({ Authorization: 'Bearer new', 'X-CSRF-Token': 'newc' });
  });

  it('against a remote service: announces the lost session and fails with AUTH_REQUIRED', async () => {
    storeAuthTokens('stale', '');
    const before = events.count;
    api.on('POST', '/workspace/artifacts/upload', { status: 401, json: {} });
    await expect(backendApi.uploadArtifactFile(base, new File(['x'], 'x'), { projectId: 'p' })).rejects.toMatchObject({
      name: 'AuthRequiredError',
      message: 'AUTH_REQUIRED',
    });
    expect(api.calls).toHaveLength(1);
    expect(getAuthToken()).toBeNull();
    expect(events.count - before).toBe(1);
  });

  it.each([
    [{ status: 413, json: { error: 'FILE_TOO_LARGE' } }, 'FILE_TOO_LARGE'],
    [{ status: 413, text: '' }, 'UPLOAD_FAILED_413'],
    [{ status: 400, json: { error: { message: 'Bad part' } } }, 'Bad part'],
    [{ status: 200, json: { data: { name: 'no id' } } }, 'UPLOAD_FAILED_200'],
    [{ status: 200, json: { success: false, data: { id: 'still-ok' } } }, null],
  ])('answer %j gives %j', async (answer, message) => {
    api.on('POST', '/workspace/artifacts/upload', answer);
    const outcome = backendApi.uploadArtifactFile(base, new File(['x'], 'x'), { projectId: 'p' });
    if (message === null) expect((await outcome).fileId).toBe('still-ok');
    else {
      const error = await outcome.catch((e: unknown) => e);
      expect(error).toBeInstanceOf(Error);
      expect((error as Error).name).toBe('Error');
      expect((error as Error).message).toBe(message);
    }
  });
});

describe('templates, schedules, connectors, home and usage', () => {
  it('lists the three catalogues, each failure giving an empty part', async () => {
    api
      .on('GET', '/workspace/templates', list({ id: 't1' }))
      .on('GET', '/workspace/collaboration-templates', { status: 500, json: {} })
      .on('GET', '/workspace/approval-strategy-templates', list({ id: 'a1' }));
    const templates = await backendApi.listTemplates(base);
    expect(templates.map((t) => [t.id, t.category, t.estimatedDurationS])).toEqual([
      ['t1', 'Task', 90],
      ['a1', 'Approval', 30],
    ]);
  });

  it('creates and runs schedules omitting empty targets', async () => {
    api.on('POST', '/schedules', { json: {} }).on('POST', '/schedules/sc%201/run-now', { json: { id: 'sc 1' } });
    await backendApi.createSchedule(base, {
      triggerType: 'cron',
      cronExpr: '0 9 * * *',
      promptText: 'p',
      projectId: 'p1',
      sessionId: '',
    });
    await backendApi.runScheduleNow(base, 'sc 1');
    expect(bodyOf('POST', '/schedules')).toEqual({
      triggerType: 'cron',
      cronExpr: '0 9 * * *',
      promptText: 'p',
      projectId: 'p1',
      enabled: true,
    });
    expect(bodyOf('POST', '/schedules/sc%201/run-now')).toEqual({});
  });

  it('sends DELETEs without a content type and the OAuth start with its body', async () => {
    api
      .on('DELETE', '/connectors/git%20hub', { json: {} })
      .on('POST', '/connectors/oauth/start', { json: { authorizeUrl: 'https://a.test' } });
    await backendApi.disconnectConnector(base, 'git hub');
    const answer = await backendApi.startConnectorOAuth(base, 'github', 'varnu://localhost/#/chats');
    expect(api.calls[0].headers['Content-Type']).toBeUndefined();
    expect(api.calls[0].rawBody).toBeUndefined();
    expect(bodyOf('POST', '/connectors/oauth/start')).toEqual({
      provider: 'github',
      returnUrl: 'varnu://localhost/#/chats',
    });
    expect(answer.authorizeUrl).toBe('https://a.test');
  });

  it('builds reports and the neural overview from recent tasks', async () => {
    api.on('GET', '/workspace/home', {
      json: {
        recentTasks: [
          { id: 't1', title: 'Pulse', status: 'in_progress', updatedAt: 'U' },
          { id: 't2', status: 'RUNNING', inputText: 'in', finishedAt: 'F' },
          { id: 't3', status: 'DONE' },
        ],
      },
    });
    const reports = await backendApi.reports(base);
    expect(reports[0]).toEqual({ id: 't1', taskId: 't1', title: 'Pulse', summary: 'in_progress', createdAt: 'U' });
    expect(reports[1]).toMatchObject({ title: 'Task update', summary: 'in', createdAt: 'F' });
    expect(await backendApi.neuralOverview(base)).toEqual({
      bossPulse: 'Pulse',
      unreadSignals: 2,
      signalsToday: 3,
      pulseMemoryCount: 0,
    });
  });

  it.each([
    [{ status: 500, json: {} }, 0],
    [{ json: { monthTokens: 1234 } }, 1234],
    [{ json: { monthTokens: 'lots' } }, 0],
  ])('usage answer %j gives %j tokens', async (answer, tokens) => {
    api.on('GET', '/workspace/usage/summary', answer);
    expect(await backendApi.usageSummary(base)).toEqual({ tokensMonth: tokens });
  });
});

describe('session memory', () => {
  it('patches the four fields as a plain PATCH', async () => {
    api.on('PATCH', '/workspace/sessions/s1/memory', { json: {} });
    await backendApi.patchSessionMemory(base, 's1', {
      summaryText: 'S',
      confirmedFacts: [],
      openQuestions: ['q'],
      preferredStyle: {},
      extra: 1,
    });
    expect(bodyOf('PATCH', '/workspace/sessions/s1/memory')).toEqual({
      summaryText: 'S',
      confirmedFacts: [],
      openQuestions: ['q'],
      preferredStyle: {},
    });
  });

  it('serialises concurrent changes of one chat so neither is lost, and survives a failed change', async () => {
    let stored: SessionMemory = {
      summaryText: 'S',
      confirmedFacts: ['f'],
      openQuestions: [],
      preferredStyle: { agentTraining: {} },
    };
    api
      .on('GET', '/workspace/sessions/s1/memory', () => ({ json: { success: true, data: structuredClone(stored) } }))
      .on('PATCH', '/workspace/sessions/s1/memory', (call) => {
        stored = call.body as SessionMemory;
        return { json: { success: true } };
      });
    const train = (agent: string) => (memory: SessionMemory) => ({
      ...memory,
      preferredStyle: {
        ...memory.preferredStyle,
        agentTraining: { ...memory.preferredStyle?.agentTraining, [agent]: { note: agent } },
      },
    });
    const first = backendApi.updateSessionMemory(base, 's1', train('a1'));
    const failing = backendApi.updateSessionMemory(base, 's1', () => {
      throw new Error('change refused');
    });
    const second = backendApi.updateSessionMemory(base, 's1', train('a2'));
    await expect(failing).rejects.toThrow('change refused');
    await Promise.all([first, second]);
    expect(stored.preferredStyle?.agentTraining).toEqual({ a1: { note: 'a1' }, a2: { note: 'a2' } });
    expect(stored.confirmedFacts).toEqual(['f']);
    expect(api.lines).toEqual([
      'GET /workspace/sessions/s1/memory',
      'PATCH /workspace/sessions/s1/memory',
      'GET /workspace/sessions/s1/memory',
      'GET /workspace/sessions/s1/memory',
      'PATCH /workspace/sessions/s1/memory',
    ]);
  });

  it('keeps the queue of a chat when an earlier change settles while a later one runs', async () => {
    let releaseSecond: () => void = () => {};
    const secondRead = new Promise<void>((resolve) => (releaseSecond = resolve));
    let reads = 0;
    api
      .on('GET', '/workspace/sessions/s2/memory', async () => {
        reads += 1;
        if (reads === 2) await secondRead;
        return { json: { summaryText: `read ${reads}` } };
      })
      .on('PATCH', '/workspace/sessions/s2/memory', { json: {} });
    const same = (memory: SessionMemory) => memory;
    const first = backendApi.updateSessionMemory(base, 's2', same);
    const second = backendApi.updateSessionMemory(base, 's2', same);
    await first;
    const third = backendApi.updateSessionMemory(base, 's2', same);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(reads).toBe(2);
    releaseSecond();
    await Promise.all([second, third]);
    expect(api.lines.slice(2)).toEqual([
      'GET /workspace/sessions/s2/memory',
      'PATCH /workspace/sessions/s2/memory',
      'GET /workspace/sessions/s2/memory',
      'PATCH /workspace/sessions/s2/memory',
    ]);
  });
});
