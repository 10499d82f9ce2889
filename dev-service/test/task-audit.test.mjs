import { test, describe, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { signedInService, devPost } from './helpers.mjs';

const receipt = (patch = {}) => ({
  title: 'Browser QA result receipt',
  text: 'Checkout works',
  status: 'SUCCESS',
  workPackageKind: 'browser_qa',
  toolName: 'varnu-browser-service',
  source: 'varnu-browser-service',
  browserService: true,
  browserMode: 'headed',
  captureMode: 'qa',
  targetUrl: 'https://shop.test',
  sourceUrls: ['https://shop.test/a'],
  screenshotUrls: [],
  ...patch,
});

describe('browser-QA receipts and audit controls', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());
  beforeEach(() => service.reset());

  const launch = (text) =>
    api.post('/workspace/tasks', {
      sessionId: 'ses-group',
      inputText: text,
      workPackageHint: { kind: 'browser_qa', source: 'native-composer', selectedBy: 'user' },
    });

  test('a browser-QA receipt becomes a TOOL_RESULT trace of the newest browser-QA task of that chat', async () => {
    const older = (await launch('/browser_qa first')).data.id;
    const newer = (await launch('/browser_qa second')).data.id;
    await api.post('/workspace/tasks', { sessionId: 'ses-group', inputText: 'plain task after' });
    const answer = await api.post(
      '/workspace/sessions/ses-group/tool-result',
      receipt({ status: 'FAILED', failureReason: 'timeout' }),
    );
    assert.ok(answer.data.traceId);
    const traces = (await api.get(`/workspace/tasks/${newer}/traces`)).data.items;
    assert.equal(traces.length, 1);
    assert.deepEqual(
      [traces[0].traceType, traces[0].status, traces[0].toolName, traces[0].outputSummary, traces[0].errorMessage],
      ['TOOL_RESULT', 'FAILED', 'varnu-browser-service', 'Checkout works', 'timeout'],
    );
    assert.equal(traces[0].metadata.targetUrl, 'https://shop.test');
    assert.deepEqual(traces[0].metadata.sourceUrls, ['https://shop.test/a']);
    assert.equal((await api.get(`/workspace/tasks/${older}/traces`)).data.items.length, 0);
  });

  test('other receipts, and chats without a browser-QA task, add no trace', async () => {
    const task = (await launch('/browser_qa only')).data.id;
    const memory = await api.post(
      '/workspace/sessions/ses-group/tool-result',
      receipt({ workPackageKind: 'memory_training' }),
    );
    assert.equal(memory.data.traceId, undefined);
    const elsewhere = await api.post('/workspace/sessions/ses-dm-iris/tool-result', receipt());
    assert.equal(elsewhere.data.traceId, undefined);
    assert.equal((await api.get(`/workspace/tasks/${task}/traces`)).data.items.length, 0);
  });

  test('test controls append traces and handoffs, and the state view shows them with session memory', async () => {
    const traces = await devPost(service, '/__dev/tasks/task-import/traces', {
      traces: [{ traceType: 'TOOL_ERROR', title: 'Export', toolName: 'sheets', errorMessage: 'empty' }],
    });
    assert.equal(traces.status, 200);
    const handoffs = await devPost(service, '/__dev/tasks/task-import/handoffs', {
      handoffs: [{ title: 'To Mira', instruction: 'Check' }],
    });
    assert.equal(handoffs.status, 200);
    const listed = (await api.get('/workspace/tasks/task-import/traces')).data.items;
    assert.deepEqual(
      listed.map((t) => [t.traceType, t.toolName, t.errorMessage]),
      [['TOOL_ERROR', 'sheets', 'empty']],
    );
    assert.ok(listed[0].id && listed[0].createdAt);
    const ho = (await api.get('/workspace/tasks/task-import/handoffs')).data.items;
    assert.deepEqual(
      [ho[0].title, ho[0].status, ho[0].fromTaskId, ho[0].sessionId],
      ['To Mira', 'PENDING', 'task-import', 'ses-group'],
    );
    await api.patch('/workspace/sessions/ses-group/memory', {
      summaryText: 's',
      confirmedFacts: [],
      openQuestions: [],
      preferredStyle: {},
    });
    const state = (await (await fetch(`${service.url}/__dev/state`)).json()).data;
    assert.equal(state.traces['task-import'].length, 1);
    assert.equal(state.handoffs['task-import'].length, 1);
    assert.equal(state.sessionMemory['ses-group'].summaryText, 's');
  });

  test('the controls refuse unknown tasks and malformed lists', async () => {
    assert.equal((await devPost(service, '/__dev/tasks/task-nope/traces', { traces: [] })).status, 404);
    assert.equal((await devPost(service, '/__dev/tasks/task-import/traces', { traces: 'x' })).status, 400);
    assert.equal((await devPost(service, '/__dev/tasks/task-import/handoffs', { handoffs: [1] })).status, 400);
  });
});
