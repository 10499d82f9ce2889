import { test, describe, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { withService, client, signedInService, devPost } from './helpers.mjs';
import { defaultFixtures } from '../src/fixtures.mjs';

describe('test controls', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());
  beforeEach(() => service.reset());

  test('the log keeps raw query texts in order and filters by method, path glob and seq', async () => {
    await api.get('/workspace/sessions?withTotal=false&limit=80&slim=true');
    await api.get('/workspace/sessions/ses-group/events?limit=80');
    await api.post('/workspace/tasks', { sessionId: 'ses-group', inputText: 'hi' });
    const all = (await (await fetch(`${service.url}/__dev/log`)).json()).data.entries;
    assert.deepEqual(
      all.map((e) => [e.method, e.path]),
      [
        ['GET', '/workspace/sessions'],
        ['GET', '/workspace/sessions/ses-group/events'],
        ['POST', '/workspace/tasks'],
      ],
    );
    assert.equal(all[0].query, 'withTotal=false&limit=80&slim=true');
    assert.equal(all[2].body.inputText, 'hi');
    assert.equal(all[2].headers['content-type'], 'application/json');
    assert.equal(all[2].status, 201);
    const filter = async (q) =>
      (await (await fetch(`${service.url}/__dev/log?${q}`)).json()).data.entries.map((e) => e.path);
    assert.deepEqual(await filter('method=post'), ['/workspace/tasks']);
    assert.deepEqual(await filter('path=/workspace/sessions/*/events'), ['/workspace/sessions/ses-group/events']);
    assert.deepEqual(
      await filter('path=/workspace/**'),
      all.map((e) => e.path),
    );
    assert.deepEqual(await filter(`since=${all[1].seq}`), ['/workspace/tasks']);
    assert.ok(!all.some((e) => e.path.startsWith('/__dev/')), 'test controls are not logged');
  });

  test('the log marks a request whose client went away before its answer as closed, and one answered not', async () => {
    await devPost(service, '/__dev/fault', { method: 'GET', path: '/health', delayMs: 60_000, times: 1 });
    const entries = async () => (await (await fetch(`${service.url}/__dev/log?path=/health`)).json()).data.entries;
    // Polls the log until `pick` finds something, within a deadline a slow machine meets.
    const until = async (pick) => {
      for (const end = Date.now() + 10_000; Date.now() < end; await new Promise((r) => setTimeout(r, 25))) {
        const found = pick(await entries());
        if (found) return found;
      }
      throw new Error('the log never showed it');
    };
    const abort = new AbortController();
    const held = fetch(`${service.url}/health`, { signal: abort.signal }).catch((error) => error);
    await until((list) => list[0]);
    abort.abort();
    assert.equal((await held).name, 'AbortError');
    const gone = await until((list) => list.find((e) => e.closed));
    assert.equal(gone.status, null);
    assert.equal((await fetch(`${service.url}/health`)).status, 200);
    const answered = await until((list) => list.find((e) => e.status !== null));
    assert.equal(answered.closed, undefined);
  });

  test('completing a task sets its status and output and adds the reply to its chat', async () => {
    const made = await api.post('/workspace/tasks', {
      sessionId: 'ses-group',
      sessionAgentId: 'sa-otto',
      inputText: 'Count the stock',
    });
    const res = await devPost(service, `/__dev/tasks/${made.data.id}/complete`, { outputText: '42 boxes' });
    assert.equal(res.status, 200);
    const task = (await api.get(`/workspace/tasks/${made.data.id}`)).data;
    assert.equal(task.status, 'COMPLETED');
    assert.equal(task.outputText, '42 boxes');
    assert.ok(task.finishedAt);
    const last = (await api.get('/workspace/sessions/ses-group/events?limit=1')).data.items[0];
    assert.deepEqual(
      [last.eventType, last.actorKind, last.actorLabel, last.body],
      ['AI_MESSAGE', 'AI_AGENT', 'Otto', '42 boxes'],
    );
    assert.equal((await devPost(service, '/__dev/tasks/task-nope/complete', {})).status, 404);
  });

  test('the state view holds the workflows as saved', async () => {
    const empty = (await (await fetch(`${service.url}/__dev/state`)).json()).data;
    assert.deepEqual(empty.workflows, {});
    const saved = await api.patch('/workspace/sessions/ses-group/workflow-config', {
      entryNodeKey: 'n1',
      workflowRules: [],
      agentKeyMap: { k1: 'sa-mira' },
      workflowNodes: [{ key: 'n1', type: 'AI', label: 'First', agentKey: 'k1' }],
      workflowEdges: [],
    });
    assert.equal(saved.status, 200);
    const after = (await (await fetch(`${service.url}/__dev/state`)).json()).data;
    assert.equal(after.workflows['ses-group'].entryNodeKey, 'n1');
    assert.deepEqual(after.workflows['ses-group'].agentKeyMap, { k1: 'sa-mira' });
    assert.equal(after.workflows['ses-group'].isCustomized, true);
  });

  test('a client hanging up mid-upload leaves the service answering', async () => {
    const socket = net.connect(service.port, '127.0.0.1');
    await new Promise((r) => socket.once('connect', r));
    socket.write(
      [
        'POST /workspace/artifacts/upload HTTP/1.1',
        `Host: 127.0.0.1:${service.port}`,
        'Content-Type: multipart/form-data; boundary=cut',
        'Content-Length: 100000',
        '',
        '',
        '--cut\r\nContent-Disposition: form-data; name="file"; filename="a.bin"\r\n\r\npartial bytes',
      ].join('\r\n'),
    );
    await new Promise((r) => setTimeout(r, 50));
    socket.destroy();
    await new Promise((r) => setTimeout(r, 50));
    const health = await fetch(`${service.url}/health`);
    assert.equal(health.status, 200);
    const entry = service.log.find((e) => e.path === '/workspace/artifacts/upload');
    assert.equal(entry.error, 'MULTIPART_INCOMPLETE', 'the cut body is recorded, not left pending');
    assert.equal(service.state.artifacts.length, defaultFixtures().artifacts.length, 'nothing stored');
  });
});

test('an oversized JSON body is refused with 413 and the log keeps only the newest entries', async () => {
  const service = await withService({ logLimit: 3 });
  try {
    const api = await client(service);
    const huge = await fetch(`${service.url}/workspace/tasks`, {
      method: 'POST',
      headers: {
        Authorization: `Bearer ${api.tokens.token}`,
        'X-CSRF-Token': api.tokens.csrfToken,
        'Content-Type': 'application/json',
      },
      body: JSON.stringify({ sessionId: 'ses-group', inputText: 'x'.repeat(11 * 1024 * 1024) }),
    });
    assert.equal(huge.status, 413);
    assert.equal((await huge.json()).error.code, 'PAYLOAD_TOO_LARGE');
    for (let i = 0; i < 5; i += 1) await api.get(`/workspace/tasks/task-pricing?n=${i}`);
    assert.deepEqual(
      service.log.map((e) => e.query),
      ['n=2', 'n=3', 'n=4'],
    );
  } finally {
    await service.close();
  }
});

test('the default seed gives the chat events for every card kind and a realistic spread', () => {
  const f = defaultFixtures();
  const group = f.events['ses-group'];
  const has = (pred) => group.some(pred);
  assert.ok(
    has((e) => e.eventType === 'APPROVAL_REQUESTED' && e.approvalId),
    'approval card by approvalId',
  );
  assert.ok(
    has((e) => e.eventType === 'APPROVAL_REQUESTED' && !e.approvalId && e.payload.approval_id),
    'approval card by payload id',
  );
  assert.ok(
    has((e) => typeof e.payload.sourceId === 'string'),
    'source card',
  );
  assert.ok(
    has((e) => e.eventType === 'ARTIFACT_UPLOADED' && e.payload.artifactId && e.payload.qualityStatus),
    'output card with quality',
  );
  assert.ok(
    has((e) => e.eventType.includes('HANDOFF')),
    'handoff card',
  );
  assert.ok(
    has((e) => e.eventType.includes('PLAN') && e.payload.planText),
    'plan card',
  );
  assert.ok(
    has((e) => e.eventType === 'TASK_CREATED' && e.taskId),
    'task card',
  );
  assert.ok(
    has((e) => e.eventType === 'USER_MESSAGE') && has((e) => e.actorKind === 'AI_AGENT'),
    'user and assistant messages',
  );
  // Every card reference resolves to a seeded record.
  for (const e of Object.values(f.events).flat()) {
    if (e.taskId)
      assert.ok(
        f.tasks.some((t) => t.id === e.taskId),
        e.id,
      );
    const approval = e.approvalId ?? e.payload.approval_id;
    if (approval)
      assert.ok(
        f.approvals.some((a) => a.id === approval),
        e.id,
      );
    if (e.payload.artifactId)
      assert.ok(
        f.artifacts.some((a) => a.id === e.payload.artifactId),
        e.id,
      );
  }
  assert.ok(new Set(f.tasks.map((t) => t.status)).size >= 5, 'tasks of several statuses');
  assert.equal(f.approvals.filter((a) => a.status === 'PENDING').length, 2);
  assert.deepEqual(f.collaborationTemplates.map((t) => t.id).sort(), [
    'contract-risk-ladder',
    'merchant-ops-loop',
    'proposal-delivery-team',
    'sales-strike-team',
  ]);
  assert.ok(
    f.sessions.some((s) => s.title.startsWith('DM · ')) && f.sessions.some((s) => !s.title.startsWith('DM · ')),
  );
});
