import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FetchDouble, type Answer } from './test-support/fetchDouble';

vi.mock('../settings', async () => (await import('./test-support/fetchDouble')).testSettings);

import { AccountEndedError, accountScope, endAccountScope } from './accountScope';
import { backendApi } from './backendApi';
import { apiFetch, resetSilentReloginThrottle, storeAuthTokens } from './core';

const base = 'https://api.example.test';
const ok = (data: unknown) => ({ json: { success: true, data } });
const list = (...items: unknown[]) => ok({ items });

let api: FetchDouble;
beforeEach(() => {
  api = new FetchDouble().install();
  resetSilentReloginThrottle();
  storeAuthTokens('first-account', 'first-csrf');
});
afterEach(() => {
  vi.unstubAllGlobals();
});

/** An answer held until `release` is called. */
function held(answer: Answer) {
  let release: () => void = () => undefined;
  let called = false;
  const gate = new Promise<void>((resolve) => (release = resolve));
  return {
    handler: () => {
      called = true;
      return gate.then(() => answer);
    },
    called: () => called,
    release: () => release(),
  };
}

describe('a sign-out ends the requests of the account', () => {
  it('a request made after it is never sent', async () => {
    const scope = accountScope();
    endAccountScope();
    await expect(apiFetch(base, '/workspace/home', { scope })).rejects.toBeInstanceOf(AccountEndedError);
    expect(api.calls).toEqual([]);
    // The next account's requests go out as ever.
    api.on('GET', '/workspace/home', ok({}));
    await expect(apiFetch(base, '/workspace/home')).resolves.toMatchObject({ status: 200 });
  });

  it('a request on its way is cut off: its answer is never read', async () => {
    const slow = held(ok({ id: 't1' }));
    api.on('POST', '/workspace/tasks/t1/retry', slow.handler);
    const retried = backendApi.retryTask(base, 't1');
    await vi.waitFor(() => expect(api.calls).toHaveLength(1));
    endAccountScope();
    slow.release();
    await expect(retried).rejects.toBeInstanceOf(AccountEndedError);
  });

  // Each operation makes a request after an await on one whose failure it tolerates. That one is held while the
  // account signs out and the next one signs in, then answered: nothing more may be sent.
  it.each<[string, () => Promise<unknown>, (double: FetchDouble, hold: ReturnType<typeof held>) => void]>([
    [
      'starting a chat from a task template (the profession workflow is a best effort)',
      () => backendApi.useTemplate(base, 'tpl-1', { title: 'Launch' }),
      (double, hold) => {
        double.on('GET', '/workspace/projects', list({ id: 'p1' }));
        double.on('POST', '/workspace/sessions', ok({ id: 'ses-new' }));
        double.on('GET', '/workspace/templates', list({ id: 'tpl-1', name: 'Launch' }));
        double.on('GET', '/workspace/collaboration-templates', list());
        double.on('GET', '/workspace/approval-strategy-templates', list());
        double.on('POST', '/workspace/sessions/ses-new/collaboration-template/apply', hold.handler);
        double.on('POST', '/workspace/tasks', ok({ id: 't1' }));
      },
    ],
    [
      'saving the company goals (a failed search for the stored profile counts as none)',
      () => backendApi.saveCompanyGoals(base, { projectId: 'p1' }),
      (double, hold) => {
        double.on('GET', '/workspace/projects', list({ id: 'p1' }));
        double.on('GET', /\/memory-items/u, hold.handler);
        double.on('POST', '/workspace/projects/p1/memory-items', ok({ id: 'm1' }));
      },
    ],
    [
      "a source card's action (a failed look-up of the chat's project counts as none)",
      () => backendApi.sourceAction(base, 'src-1', 'summarize', { sessionId: 's1', title: 'A page' }),
      (double, hold) => {
        double.on('GET', '/workspace/sessions/s1', hold.handler);
        double.on('POST', '/workspace/tasks', ok({ id: 't9' }));
      },
    ],
    [
      'finding or making the quick-drop chat',
      () => backendApi.ensureQuickdropSession(base),
      (double, hold) => {
        double.on('GET', '/workspace/sessions?limit=80&slim=true&withTotal=false', hold.handler);
        double.on('GET', '/workspace/projects', list({ id: 'p1' }));
        double.on('POST', '/workspace/sessions', ok({ id: 'ses-new' }));
      },
    ],
    [
      'writing a chat memory (read, change, save)',
      () => backendApi.updateSessionMemory(base, 's1', (memory) => ({ ...memory, summaryText: 'changed' })),
      (double, hold) => {
        double.on('GET', '/workspace/sessions/s1/memory', hold.handler);
        double.on('PATCH', '/workspace/sessions/s1/memory', ok({}));
      },
    ],
  ])('%s sends nothing after the sign-out', async (_name, run, routes) => {
    const hold = held({ status: 500, json: { error: 'DOWN' } });
    routes(api, hold);
    const outcome = run();
    await vi.waitFor(() => expect(hold.called()).toBe(true));
    const sent = api.calls.length;
    endAccountScope();
    storeAuthTokens('next-account', 'next-csrf');
    hold.release();
    await expect(outcome).rejects.toBeInstanceOf(AccountEndedError);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(api.calls.slice(sent).map((call) => `${call.method} ${call.path}`)).toEqual([]);
  });

  it('a renewed sign-in of the same account ends nothing: the operation goes on with the new token', async () => {
    const first = held(list({ id: 'p1' }));
    api.on('GET', '/workspace/projects', first.handler);
    api.on('POST', '/workspace/sessions', ok({ id: 'ses-new' }));
    const started = backendApi.useTemplate(base, 'tpl-1', { title: 'Launch' });
    await vi.waitFor(() => expect(api.calls).toHaveLength(1));
    storeAuthTokens('renewed', 'renewed-csrf');
    first.release();
    await expect(started).resolves.toMatchObject({ sessionId: 'ses-new', projectId: 'p1' });
    expect(api.callsTo('POST', '/workspace/sessions')[0].headers.Authorization).toBe('Bearer renewed');
  });
});
