// Seedable readiness of the connector and schedule answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { signedInService, devPost } from './helpers.mjs';

test('connector and schedule answers report ready flags by default', async () => {
  const { service, api } = await signedInService();
  try {
    const providers = (await api.get('/connectors/providers')).data;
    assert.deepEqual(
      [providers.storageReady, providers.tokenCryptoReady, providers.runtimeReady, providers.tokenCryptoReason],
      [true, true, true, null],
    );
    assert.equal((await api.get('/connectors/my-connections')).data.storageReady, true);
    assert.equal((await api.get('/schedules')).data.storageReady, true);
    const health = (await api.get('/schedules/health')).data;
    assert.deepEqual(
      { ...health.worker, lastScanAt: typeof health.worker.lastScanAt },
      {
        enabled: true,
        started: true,
        waitingForTables: false,
        lastScanAt: 'string',
      },
    );
  } finally {
    await service.close();
  }
});

test('a seed sets flags false, leaves them out and fixes the last scan time; a reset seed changes them', async () => {
  const seed = {
    connectorReadiness: { tokenCryptoReady: false, tokenCryptoReason: 'KMS key missing' },
    connectionsReadiness: { storageReady: false },
    schedulesReadiness: {},
    scheduleHealth: {
      storageReady: true,
      worker: { enabled: true, started: false, lastScanAt: '2026-01-02T03:04:05.000Z' },
    },
  };
  const { service, api } = await signedInService({ seed });
  try {
    const providers = (await api.get('/connectors/providers')).data;
    assert.equal(providers.providers.length, 3, 'the default providers stay');
    assert.equal(providers.tokenCryptoReady, false);
    assert.equal(providers.tokenCryptoReason, 'KMS key missing');
    assert.equal('runtimeReady' in providers, false);
    assert.equal('storageReady' in providers, false);
    assert.equal((await api.get('/connectors/my-connections')).data.storageReady, false);
    const list = (await api.get('/schedules')).data;
    assert.equal('storageReady' in list, false);
    assert.equal(list.schedules.length, 2);
    assert.deepEqual((await api.get('/schedules/health')).data, seed.scheduleHealth);

    const reset = await devPost(service, '/__dev/reset', { seed: { scheduleHealth: { storageReady: false } } });
    assert.equal(reset.status, 200);
    assert.deepEqual((await api.get('/schedules/health')).data, { storageReady: false });
    assert.equal((await api.get('/connectors/providers')).data.runtimeReady, true);
  } finally {
    await service.close();
  }
});
