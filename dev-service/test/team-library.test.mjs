import { test, describe, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { signedInService, devPost } from './helpers.mjs';
import { presetMembers } from '../src/presets.mjs';

describe('AI team library', () => {
  let service;
  let api;
  before(async () => ({ service, api } = await signedInService()));
  after(() => service.close());
  beforeEach(() => service.reset());

  const state = async () => (await (await fetch(`${service.url}/__dev/state`)).json()).data;

  test('preset member ids are known base agents for direct chats and new AI members', async () => {
    assert.equal(presetMembers.length, new Set(presetMembers.map((m) => m.id)).size);
    const dm = await api.post('/workspace/direct-session', { memberId: 'risk', projectId: 'proj-ops' });
    assert.equal(dm.status, 201);
    assert.equal(dm.data.agent.name, 'Rex');
    assert.equal(dm.data.agent.baseAgentId, 'risk');
    const added = await api.post('/workspace/sessions/ses-group/session-agents', {
      name: 'Iris',
      baseAgentId: 'intake',
    });
    assert.equal(added.status, 201);
    assert.equal(added.data.baseAgentId, 'intake');
    for (const [path, body] of [
      ['/workspace/direct-session', { memberId: 'no-such-member' }],
      ['/workspace/sessions/ses-group/session-agents', { name: 'X', baseAgentId: 'no-such-agent' }],
    ]) {
      assert.equal((await api.post(path, body)).status, 404, path);
    }
  });

  test('the state view holds session memory and session agents', async () => {
    await api.patch('/workspace/sessions/ses-group/memory', {
      summaryText: 's',
      preferredStyle: { agentGrowthProfiles: { risk: {} } },
    });
    const view = await state();
    assert.deepEqual(view.sessionMemory['ses-group'].preferredStyle, { agentGrowthProfiles: { risk: {} } });
    assert.ok(view.sessionAgents.some((a) => a.id === 'sa-mira'));
  });

  test('named seeds: a large catalogue with a repeated AI, an empty catalogue, a project without groups', async () => {
    assert.equal((await devPost(service, '/__dev/reset', { seed: 'team-library' })).status, 200);
    const catalog = (await api.get('/workspace/agent-catalog?stage=v1')).data.items;
    assert.ok(catalog.length > 30);
    assert.ok(catalog.some((c) => c.id === 'cat-lib-off' && c.enabled === false));
    const summary = (await api.get('/workspace/agent-library/summary')).data;
    assert.ok(summary.duplicateInstanceCount >= 1);
    const board = (await api.get('/workspace/sessions/ses-group-2/session-agents')).data.items;
    assert.ok(board.every((a) => a.status === 'RUNNING'));

    await devPost(service, '/__dev/reset', { seed: 'team-empty-catalog' });
    assert.deepEqual((await api.get('/workspace/agent-catalog?stage=v1')).data.items, []);

    await devPost(service, '/__dev/reset', { seed: 'team-no-groups' });
    const view = await state();
    assert.deepEqual(
      view.sessions.filter((s) => s.projectId === 'proj-solo').map((s) => s.id),
      ['ses-solo-dm'],
    );

    assert.equal((await devPost(service, '/__dev/reset', { seed: 'team-nothing' })).status, 400);
  });
});
