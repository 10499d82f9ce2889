import { test, describe, beforeEach, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { withService, client, signedInService } from './helpers.mjs';

const SESSIONS = '/workspace/sessions?limit=80&slim=true&withTotal=false';

describe('writes change what later reads return', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());
  beforeEach(() => service.reset());

  test('a created session is listed first and readable by id, with an event', async () => {
    const made = await api.post('/workspace/sessions', {
      projectId: 'proj-ops',
      title: 'Operations command room',
      sessionMode: 'CHAT',
    });
    assert.equal(made.status, 201);
    const id = made.data.id;
    const listed = (await api.get(SESSIONS)).data.items;
    assert.equal(listed.filter((s) => s.id === id).length, 1);
    assert.equal(listed.find((s) => !s.pinned).id, id, 'newest unpinned session comes first after the pinned one');
    const one = await api.get(`/workspace/sessions/${encodeURIComponent(id)}`);
    assert.equal(one.data.title, 'Operations command room');
    for (const key of [
      'projectId',
      'status',
      'lastActivityAt',
      'updatedAt',
      'createdAt',
      'pinned',
      'taskCount',
      'reportPolicy',
      'governanceLevel',
    ]) {
      assert.ok(key in one.data, key);
    }
    const events = (await api.get(`/workspace/sessions/${id}/events?limit=80`)).data.items;
    assert.equal(events.length, 1);
    assert.equal(events[0].eventType, 'SESSION_CREATED');
  });

  test('creating a session in an unknown project fails and creates nothing', async () => {
    const before = (await api.get(SESSIONS)).data.items.length;
    const res = await api.post('/workspace/sessions', { projectId: 'proj-missing', title: 'x', sessionMode: 'CHAT' });
    assert.equal(res.status, 404);
    assert.equal(res.json.error.code, 'PROJECT_NOT_FOUND');
    assert.equal((await api.get(SESSIONS)).data.items.length, before);
  });

  test('session patches are kept; bad values are refused without change', async () => {
    const cases = [
      [{ title: 'Renamed room' }, 'title', 'Renamed room'],
      [{ reportPolicy: 'silent' }, 'reportPolicy', 'silent'],
      [{ governanceLevel: 'relaxed' }, 'governanceLevel', 'relaxed'],
      [{ pinned: false }, 'pinned', false],
      [{ status: 'ARCHIVED' }, 'status', 'ARCHIVED'],
    ];
    for (const [patch, key, value] of cases) {
      const res = await api.patch('/workspace/sessions/ses-group', patch);
      assert.equal(res.status, 200);
      assert.equal(res.data[key], value);
      assert.equal((await api.get('/workspace/sessions/ses-group')).data[key], value);
    }
    for (const bad of [
      { reportPolicy: 'ALWAYS' },
      { pinned: 'yes' },
      { status: 'GONE' },
      { colour: 'red' },
      {},
      { title: '  ' },
    ]) {
      const res = await api.patch('/workspace/sessions/ses-group', bad);
      assert.equal(res.status, 400, JSON.stringify(bad));
      assert.equal(res.json.error.code, 'VALIDATION_ERROR');
    }
    assert.equal((await api.get('/workspace/sessions/ses-group')).data.reportPolicy, 'silent');
  });

  test('a left chat stays listed with status DELETED', async () => {
    await api.patch('/workspace/sessions/ses-dm-iris', { status: 'DELETED' });
    const listed = (await api.get(SESSIONS)).data.items;
    assert.equal(listed.find((s) => s.id === 'ses-dm-iris').status, 'DELETED');
  });

  test('PATCHed session memory is read back whole, replacing the old document', async () => {
    const doc = {
      summaryText: 'New summary',
      confirmedFacts: ['a', 'b'],
      openQuestions: [],
      preferredStyle: {
        agentTraining: { 'sa-mira': { notes: ['shorter'], updatedAt: '2026-01-01T00:00:00.000Z' } },
        agentGrowthProfiles: { 'sa-otto': { level: 3, nested: { deep: [1, { x: null }] } } },
        agentSkillContracts: {},
        extra: 'kept',
      },
    };
    assert.equal((await api.patch('/workspace/sessions/ses-group/memory', doc)).status, 200);
    assert.deepEqual((await api.get('/workspace/sessions/ses-group/memory')).data, doc);
    // A second PATCH replaces, it does not merge.
    const smaller = {
      summaryText: '',
      confirmedFacts: [],
      openQuestions: ['q'],
      preferredStyle: { agentTraining: {}, agentGrowthProfiles: {}, agentSkillContracts: {} },
    };
    await api.patch('/workspace/sessions/ses-group/memory', smaller);
    assert.deepEqual((await api.get('/workspace/sessions/ses-group/memory')).data, smaller);
    // A chat without memory reads the empty document, never null.
    const fresh = (await api.get('/workspace/sessions/ses-dm-iris/memory')).data;
    assert.deepEqual(fresh, {
      summaryText: '',
      confirmedFacts: [],
      openQuestions: [],
      preferredStyle: { agentTraining: {}, agentGrowthProfiles: {}, agentSkillContracts: {} },
    });
    // A document shaped like an internal answer is still just stored and read back.
    const lookalike = {
      __raw: true,
      status: 500,
      body: 'x',
      headers: {},
      summaryText: 'odd',
      confirmedFacts: [],
      openQuestions: [],
      preferredStyle: {},
    };
    const put = await api.patch('/workspace/sessions/ses-dm-iris/memory', lookalike);
    assert.equal(put.status, 200);
    assert.deepEqual(put.data, lookalike);
    assert.deepEqual((await api.get('/workspace/sessions/ses-dm-iris/memory')).data, lookalike);
    const bad = await api.patch('/workspace/sessions/ses-group/memory', { confirmedFacts: 'not a list' });
    assert.equal(bad.status, 400);
    assert.deepEqual((await api.get('/workspace/sessions/ses-group/memory')).data, smaller);
  });

  test('a decided approval is no longer pending, in the list and in its chat event; deciding twice is a conflict', async () => {
    const pendingBefore = (await api.get('/workspace/projects/proj-ops/action-approvals')).data.items.filter(
      (a) => a.status === 'PENDING',
    );
    assert.equal(pendingBefore.length, 2);
    const res = await fetch(`${service.url}/workspace/action-approvals/appr-discount/approve`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${api.tokens.token}`, 'X-CSRF-Token': api.tokens.csrfToken },
    });
    assert.equal(res.status, 200);
    const after = (await api.get('/workspace/projects/proj-ops/action-approvals')).data.items;
    assert.equal(after.find((a) => a.id === 'appr-discount').status, 'APPROVED');
    assert.deepEqual(
      after.filter((a) => a.status === 'PENDING').map((a) => a.id),
      ['appr-email'],
    );
    const events = (await api.get('/workspace/sessions/ses-group/events?limit=80')).data.items;
    assert.equal(events.find((e) => e.approvalId === 'appr-discount').payload.status, 'APPROVED');
    assert.equal((await api.get('/workspace/tasks/task-discount')).data.status, 'RUNNING');

    const rejected = await api.post('/workspace/action-approvals/appr-email/reject');
    assert.equal(rejected.status, 200);
    const evEmail = (await api.get('/workspace/sessions/ses-group/events?limit=80')).data.items.find(
      (e) => e.payload.approval_id === 'appr-email',
    );
    assert.equal(evEmail.payload.status, 'REJECTED');
    const again = await api.post('/workspace/action-approvals/appr-email/approve');
    assert.equal(again.status, 409);
    assert.equal(again.json.error.code, 'APPROVAL_ALREADY_DECIDED');
    assert.equal((await api.post('/workspace/action-approvals/appr-old/maybe')).status, 404);
  });

  test('a created schedule is listed with its next fires; pause, edit, run now and delete take effect', async () => {
    const made = await api.post('/schedules', {
      triggerType: 'cron',
      cronExpr: '15 8 * * *',
      promptText: 'Morning brief',
      sessionId: 'ses-group',
      enabled: true,
    });
    assert.equal(made.status, 201);
    const id = made.data.id;
    let listed = (await api.get('/schedules')).data;
    assert.equal(listed.storageReady, true);
    const mine = listed.schedules.find((s) => s.id === id);
    assert.equal(mine.promptText, 'Morning brief');
    assert.match(mine.nextFiresAt, /T08:15:00\.000Z$/);
    const next = Date.parse(mine.nextFiresAt);
    assert.ok(next > Date.now() && next <= Date.now() + 24 * 3600_000, 'the next 08:15 UTC is within a day');

    await api.patch(`/schedules/${id}`, { enabled: false });
    listed = (await api.get('/schedules')).data.schedules;
    assert.equal(listed.find((s) => s.id === id).enabled, false);
    assert.ok(!('nextFiresAt' in listed.find((s) => s.id === id)), 'a paused schedule has no next fire');

    await api.patch(`/schedules/${id}`, { promptText: 'Evening brief', cronExpr: '0 18 * * 1-5' });
    const edited = (await api.get('/schedules')).data.schedules.find((s) => s.id === id);
    assert.equal(edited.promptText, 'Evening brief');
    assert.equal(edited.cronExpr, '0 18 * * 1-5');

    const run = await api.post(`/schedules/${id}/run-now`, {});
    assert.equal(run.status, 200);
    const taskId = run.data.latestRun.workspaceTaskId;
    const task = await api.get(`/workspace/tasks/${taskId}`);
    assert.equal(task.data.inputText, 'Evening brief');
    assert.equal(task.data.sessionId, 'ses-group');

    assert.equal((await api.del(`/schedules/${id}`)).status, 200);
    assert.equal(
      (await api.get('/schedules')).data.schedules.some((s) => s.id === id),
      false,
    );
    assert.equal((await api.del(`/schedules/${id}`)).status, 404);
  });

  test('schedules with a bad cron expression or no prompt are refused and not listed', async () => {
    const before = (await api.get('/schedules')).data.schedules.length;
    for (const body of [
      { triggerType: 'cron', cronExpr: '61 * * * *', promptText: 'x' },
      { triggerType: 'cron', cronExpr: '* * *', promptText: 'x' },
      { triggerType: 'cron', cronExpr: '0 9 * * *', promptText: '  ' },
      { triggerType: 'hourly', cronExpr: '0 9 * * *', promptText: 'x' },
      { triggerType: 'cron', cronExpr: '0 9 * * *', promptText: 'x', sessionId: 'ses-missing' },
    ]) {
      const res = await api.post('/schedules', body);
      assert.ok(res.status === 400 || res.status === 404, `${JSON.stringify(body)} -> ${res.status}`);
    }
    assert.equal((await api.get('/schedules')).data.schedules.length, before);
  });

  test('a posted task is listed newest first, readable, and adds a TASK_CREATED event', async () => {
    const res = await api.post('/workspace/tasks', {
      sessionId: 'ses-group',
      sessionAgentId: 'sa-mira',
      title: 'Check stock',
      taskType: 'CHAT',
      inputText: 'Check stock levels',
      artifactIds: ['art-pricing'],
      mode: 'FAST',
      requireConfirmation: false,
      chatScope: 'DIRECT',
      recipientMode: 'MENTIONED',
      languageHint: { language: 'en', confidence: 0.8, source: 'native-client' },
      workPackageHint: { kind: 'research', source: 'native-composer', selectedBy: 'user' },
    });
    assert.equal(res.status, 201);
    const id = res.data.id;
    assert.equal(typeof id, 'string');
    const tasks = (await api.get('/workspace/sessions/ses-group/tasks?limit=30&order=desc')).data.items;
    assert.equal(tasks[0].id, id);
    const times = tasks.map((t) => t.createdAt);
    assert.deepEqual(times, [...times].sort().reverse());
    assert.equal(tasks[0].workPackageKind, 'research');
    const events = (await api.get('/workspace/sessions/ses-group/events?limit=80')).data.items;
    const created = events.find((e) => e.taskId === id && e.eventType === 'TASK_CREATED');
    assert.equal(created.body, 'Check stock levels');
    const session = (await api.get('/workspace/sessions/ses-group')).data;
    assert.equal(session.lastActivityAt, created.createdAt);

    for (const bad of [
      { sessionId: 'ses-missing', inputText: 'x' },
      { sessionId: 'ses-group' },
      { sessionId: 'ses-group', inputText: 'x', artifactIds: ['art-missing'] },
      { sessionId: 'ses-group', inputText: 'x', chatScope: 'EVERYONE' },
    ]) {
      assert.ok([400, 404].includes((await api.post('/workspace/tasks', bad)).status), JSON.stringify(bad));
    }
  });

  test('events answer the newest `limit`, and injected events show up in the next read', async () => {
    const all = (await api.get('/workspace/sessions/ses-group/events?limit=80')).data.items;
    const three = (await api.get('/workspace/sessions/ses-group/events?limit=3')).data.items;
    assert.deepEqual(
      three.map((e) => e.id),
      all.slice(-3).map((e) => e.id),
    );
    const add = await fetch(`${service.url}/__dev/events`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        sessionId: 'ses-group',
        events: [{ eventType: 'AI_MESSAGE', actorKind: 'AI_AGENT', actorLabel: 'Mira', body: 'Done!' }],
      }),
    });
    assert.equal(add.status, 200);
    const latest = (await api.get('/workspace/sessions/ses-group/events?limit=1')).data.items;
    assert.equal(latest[0].body, 'Done!');
    assert.equal(typeof latest[0].id, 'string');
    // An injected event dated before the rest is not among the newest.
    await fetch(`${service.url}/__dev/events`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        sessionId: 'ses-group',
        events: [{ eventType: 'AI_MESSAGE', body: 'Old news', createdAt: '2000-01-01T00:00:00.000Z' }],
      }),
    });
    const newest = (await api.get('/workspace/sessions/ses-group/events?limit=2')).data.items.map((e) => e.body);
    assert.deepEqual(newest, [all.at(-1).body, 'Done!']);
    const everything = (await api.get('/workspace/sessions/ses-group/events?limit=80')).data.items;
    assert.equal(everything[0].body, 'Old news');
    const bad = await fetch(`${service.url}/__dev/events`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ sessionId: 'ses-missing', events: [] }),
    });
    assert.equal(bad.status, 404);
  });

  test('memory items: create, find by q, filter by visibility, patch and delete', async () => {
    const profile = JSON.stringify({ goals: ['Grow 10%'] }, null, 2);
    const body = {
      title: 'Varnu company profile',
      content: profile,
      summaryText: profile,
      memoryType: 'DECISION',
      visibility: 'PROJECT',
      tags: ['varnu', 'varnu-company-profile'],
      pinned: true,
      importanceScore: 5,
    };
    const made = await api.post('/workspace/projects/proj-ops/memory-items', body);
    assert.equal(made.status, 201);
    const id = made.data.id;
    const found = (await api.get('/workspace/projects/proj-ops/memory-items?q=Varnu+company+profile&limit=20')).data
      .items;
    assert.deepEqual(
      found.map((m) => m.id),
      [id],
    );
    assert.equal(found[0].content, profile);

    const patched = JSON.stringify({ goals: ['Grow 20%'] }, null, 2);
    await api.patch(`/workspace/memory-items/${id}`, { ...body, content: patched, summaryText: patched });
    const again = (await api.get('/workspace/projects/proj-ops/memory-items?q=Varnu+company+profile&limit=20')).data
      .items;
    assert.equal(again.length, 1, 'a patch does not duplicate the profile');
    assert.equal(again[0].content, patched);

    const priv = (await api.get('/workspace/projects/proj-ops/memory-items?limit=30&visibility=PRIVATE')).data;
    assert.ok(priv.items.length > 0 && priv.items.every((m) => m.visibility === 'PRIVATE'));
    assert.equal(priv.summary.total, 4);

    assert.equal((await api.del(`/workspace/memory-items/${id}`)).status, 200);
    assert.equal(
      (await api.get('/workspace/projects/proj-ops/memory-items?q=Varnu+company+profile&limit=20')).data.items.length,
      0,
    );
    assert.equal((await api.del(`/workspace/memory-items/${id}`)).status, 404);
    assert.equal(
      (await api.post('/workspace/projects/proj-ops/memory-items', { title: 'x', content: '' })).status,
      400,
    );
    assert.equal(
      (await api.post('/workspace/projects/proj-ops/memory-items', { content: 'x', memoryType: 'OPINION' })).status,
      400,
    );
  });

  test('workflow config: saved config is read back; a collaboration template replaces it; bad graphs are refused', async () => {
    const wf = (await api.get('/workspace/sessions/ses-group/workflow-config')).data;
    assert.equal(wf.isCustomized, false);
    const mine = {
      entryNodeKey: 'a',
      workflowRules: ['be brief'],
      workflowNodes: [
        { key: 'a', type: 'AI', label: 'Write', agentKey: 'a' },
        { key: 'g', type: 'HUMAN_GATE', label: 'Check', targetUserIds: ['user-qa'], approvalTitle: 'OK?' },
      ],
      workflowEdges: [{ fromNodeKey: 'a', toNodeKey: 'g', instruction: 'send' }],
      agentKeyMap: { a: 'sa-mira' },
      approvalPolicy: { mode: 'ALL' },
    };
    assert.equal((await api.patch('/workspace/sessions/ses-group/workflow-config', mine)).status, 200);
    const saved = (await api.get('/workspace/sessions/ses-group/workflow-config')).data;
    assert.equal(saved.isCustomized, true);
    for (const key of Object.keys(mine)) assert.deepEqual(saved[key], mine[key], key);

    const bad = await api.patch('/workspace/sessions/ses-group/workflow-config', {
      ...mine,
      workflowEdges: [{ fromNodeKey: 'a', toNodeKey: 'zz' }],
    });
    assert.equal(bad.status, 400);
    assert.deepEqual(
      (await api.get('/workspace/sessions/ses-group/workflow-config')).data.workflowEdges,
      mine.workflowEdges,
    );

    assert.equal(
      (
        await api.post('/workspace/sessions/ses-group/collaboration-template/apply', {
          templateId: 'sales-strike-team',
          replaceExisting: true,
        })
      ).status,
      200,
    );
    const applied = (await api.get('/workspace/sessions/ses-group/workflow-config')).data;
    assert.equal(applied.isCustomized, false);
    assert.equal(applied.entryNodeKey, 'sales-strike-team-1');
    assert.equal(
      (
        await api.post('/workspace/sessions/ses-group/collaboration-template/apply', {
          templateId: 'nope',
          replaceExisting: true,
        })
      ).status,
      404,
    );
  });

  test('direct session: created once per member, listed, and found again', async () => {
    const first = await api.post('/workspace/direct-session', {
      projectId: 'proj-ops',
      name: 'Nova',
      roleTitle: 'Researcher',
    });
    assert.equal(first.status, 201);
    assert.equal(first.data.session.title, 'DM · Nova');
    assert.equal(first.data.session.defaultAgentId, first.data.agent.id);
    const again = await api.post('/workspace/direct-session', { projectId: 'proj-ops', name: 'Nova' });
    assert.equal(again.data.session.id, first.data.session.id);
    const agents = (await api.get(`/workspace/sessions/${first.data.session.id}/session-agents`)).data.items;
    assert.deepEqual(
      agents.map((a) => a.name),
      ['Nova'],
    );
    assert.equal((await api.post('/workspace/direct-session', { memberId: 'nobody' })).status, 404);
  });

  test('session agents: added, archived, counted by the library summary', async () => {
    const before = (await api.get('/workspace/agent-library/summary?sessionId=ses-group')).data.joinedAiCount;
    const added = await api.post('/workspace/sessions/ses-group/session-agents', {
      name: 'Pia',
      roleTitle: 'Writer',
      baseAgentId: 'cat-planner',
    });
    assert.equal(added.status, 201);
    let summary = (await api.get('/workspace/agent-library/summary?sessionId=ses-group')).data;
    assert.equal(summary.joinedAiCount, before + 1);
    assert.equal(summary.duplicateInstanceCount, 1, 'Pia and Mira share a catalog agent');
    await api.patch(`/workspace/session-agents/${added.data.id}`, { status: 'ARCHIVED' });
    summary = (await api.get('/workspace/agent-library/summary?sessionId=ses-group')).data;
    assert.equal(summary.joinedAiCount, before);
    const listed = (await api.get('/workspace/sessions/ses-group/session-agents')).data.items;
    assert.equal(listed.find((a) => a.id === added.data.id).status, 'ARCHIVED');
    assert.equal((await api.patch(`/workspace/session-agents/${added.data.id}`, { status: 'SLEEPING' })).status, 400);
  });

  test('a task retry re-queues a failed task and refuses a running one', async () => {
    const retried = await api.post('/workspace/tasks/task-import/retry', {});
    assert.equal(retried.status, 200);
    assert.equal(retried.data.status, 'QUEUED');
    assert.equal((await api.get('/workspace/tasks/task-import')).data.status, 'QUEUED');
    const running = await api.post('/workspace/tasks/task-checklist/retry', {});
    assert.equal(running.status, 409);
    assert.equal((await api.get('/workspace/tasks/task-checklist')).data.status, 'IN_PROGRESS');
  });

  test('connectors: oauth start gives an http address that connects; test and disconnect follow', async () => {
    const start = await api.post('/connectors/oauth/start', { provider: 'github', returnUrl: 'varnu://localhost/' });
    assert.equal(start.status, 200);
    const url = new URL(start.data.authorizeUrl);
    assert.equal(url.protocol, 'http:');
    assert.equal((await api.post('/connectors/github/test', {})).status, 409);
    const consent = await fetch(start.data.authorizeUrl);
    assert.equal(consent.status, 200);
    assert.equal((await fetch(start.data.authorizeUrl)).status, 400, 'an authorisation request is used once');
    const tested = await api.post('/connectors/github/test', {});
    assert.equal(tested.data.provider, 'github');
    assert.ok((await api.get('/connectors/my-connections')).data.connections.some((c) => c.provider === 'github'));
    assert.equal((await api.del('/connectors/github')).status, 200);
    assert.ok(!(await api.get('/connectors/my-connections')).data.connections.some((c) => c.provider === 'github'));
    assert.equal((await api.post('/connectors/oauth/start', { provider: 'notion', returnUrl: '' })).status, 409);
    assert.equal((await api.post('/connectors/oauth/start', { provider: 'myspace', returnUrl: '' })).status, 404);
  });

  test('a project created for a profession comes with its first session', async () => {
    const empty = await withService({ seed: 'empty' });
    try {
      const c = await client(empty);
      assert.deepEqual((await c.get('/workspace/projects')).data.items, []);
      assert.deepEqual((await c.get(SESSIONS)).data.items, []);
      const made = await c.post('/workspace/projects', { professionIds: ['contract-review'] });
      assert.equal(made.status, 201);
      assert.equal(made.data.sessions.length, 1);
      assert.deepEqual(
        (await c.get(SESSIONS)).data.items.map((s) => s.id),
        [made.data.sessions[0].id],
      );
      assert.equal((await c.get('/workspace/projects')).data.items[0].id, made.data.id);
    } finally {
      await empty.close();
    }
  });

  test('path ids are percent-decoded', async () => {
    const odd = await withService({ seed: (f) => ({ ...f, sessions: [{ ...f.sessions[0], id: 'ses a/b' }] }) });
    try {
      const c = await client(odd);
      const res = await c.get(`/workspace/sessions/${encodeURIComponent('ses a/b')}`);
      assert.equal(res.status, 200);
      assert.equal(res.data.id, 'ses a/b');
      assert.equal((await c.get('/workspace/sessions/%E0%A4%A')).status, 400);
    } finally {
      await odd.close();
    }
  });
});
