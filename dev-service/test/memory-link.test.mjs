// A memory item made from an output marks the output as in memory; deleting the item unmarks it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { signedInService } from './helpers.mjs';

let service;
let api;
before(async () => ({ service, api } = await signedInService()));
after(() => service.close());

const pointer = async (id) => {
  const items = (await api.get('/workspace/artifacts?limit=30&sessionId=ses-group')).data.items;
  return items.find((a) => a.id === id)?.metadataJson?.memoryItemId ?? null;
};

test('an item with sourceArtifactId links the artifact, and its deletion unlinks it', async () => {
  assert.equal(await pointer('art-pricing'), null);
  const made = await api.post('/workspace/projects/proj-ops/memory-items', {
    title: 'pricing-comparison.xlsx',
    content: 'Six competitors',
    memoryType: 'FACT',
    visibility: 'PROJECT',
    sourceArtifactId: 'art-pricing',
    tags: ['native-client', 'artifact'],
  });
  assert.equal(made.status, 201);
  assert.equal(await pointer('art-pricing'), made.data.id);
  const listed = (await api.get('/workspace/artifacts?limit=30&sessionId=ses-group')).data.items.find(
    (a) => a.id === 'art-pricing',
  );
  assert.equal(listed.metadataJson.analysisSummary, 'Six competitors, two bundles each.', 'the other metadata stays');
  assert.equal((await api.del(`/workspace/memory-items/${made.data.id}`)).status, 200);
  assert.equal(await pointer('art-pricing'), null);
});

test('items without a known artifact link nothing and still save', async () => {
  for (const sourceArtifactId of [undefined, 'art-missing']) {
    const made = await api.post('/workspace/projects/proj-ops/memory-items', {
      content: 'Plain fact',
      sourceArtifactId,
    });
    assert.equal(made.status, 201);
  }
  assert.equal(await pointer('art-pricing'), null);
});
