// The facade against the real dev-service on loopback: the shapes both sides agree on.
// (The multipart upload is left to the browser end-to-end tests: jsdom's FormData does not
// serialise through Node's fetch.)
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
// @ts-expect-error dev-service is plain JavaScript without type declarations
import { startDevService } from '../../../dev-service/src/server.mjs';
import { backendApi } from './backendApi';
import { hasAuthToken, resetSilentReloginThrottle } from './core';

interface Service {
  url: string;
  close: () => Promise<void>;
}

let service: Service;
let base: string;

beforeAll(async () => {
  service = (await startDevService({ host: '127.0.0.1', port: 0 })) as Service;
  base = service.url;
});
afterAll(async () => {
  await service.close();
});
beforeEach(async () => {
  resetSilentReloginThrottle();
  await fetch(`${base}/__dev/reset`, { method: 'POST' });
});

describe('against dev-service', () => {
  it('signs in automatically and reads the workspace', async () => {
    const home = await backendApi.workspaceHome(base);
    expect(hasAuthToken()).toBe(true);
    expect(home.projects.length).toBeGreaterThan(0);
    const sessionId = home.sessions[0]?.id ?? (await backendApi.ensureQuickdropSession(base)).sessionId;
    const detail = await backendApi.sessionDetail(base, sessionId);
    expect(detail.session.id).toBe(sessionId);
    const sent = await backendApi.sendMessage(base, sessionId, { text: 'hello from the facade' });
    expect(sent.taskId).toBeTruthy();
    const tasks = await backendApi.listTasks(base, sessionId);
    expect(tasks.map((t) => t.id)).toContain(sent.taskId);
    const audit = await backendApi.taskAudit(base, sent.taskId);
    expect(audit.task.id).toBe(sent.taskId);
  });

  it('round-trips the company profile and session memory', async () => {
    const home = await backendApi.workspaceHome(base);
    const projectId = home.projects[0].id;
    const saved = await backendApi.saveCompanyGoals(base, { vision: 'Ship it', values: ['Care'], projectId });
    expect(await backendApi.companyGoals(base, projectId)).toEqual(saved);
    const sessionId = (await backendApi.ensureQuickdropSession(base)).sessionId;
    await Promise.all([
      backendApi.updateSessionMemory(base, sessionId, (m) => ({
        ...m,
        confirmedFacts: [...(m.confirmedFacts ?? []), 'one'],
      })),
      backendApi.updateSessionMemory(base, sessionId, (m) => ({
        ...m,
        confirmedFacts: [...(m.confirmedFacts ?? []), 'two'],
      })),
    ]);
    const memory = await backendApi.sessionMemory(base, sessionId);
    expect(memory.confirmedFacts).toEqual(expect.arrayContaining(['one', 'two']));
  });
});

describe('the 401 rules against dev-service', () => {
  it('a revoked token is replaced by one silent sign-in and the call succeeds', async () => {
    await backendApi.workspaceHome(base);
    const before = localStorage.getItem('varnu_auth_token');
    await fetch(`${base}/__dev/reset`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ revokeTokens: true }),
    });
    const home = await backendApi.workspaceHome(base);
    expect(home.projects.length).toBeGreaterThan(0);
    expect(localStorage.getItem('varnu_auth_token')).not.toBe(before);
  });
});
