// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { WorkspaceMember } from '../../api';
import {
  aiPeopleCount,
  connectorCounts,
  conversationsThisMonth,
  countDistinctAiMembers,
  runtimeReady,
  unreadCount,
  userInitial,
  userName,
} from './meValues';

describe('me page values', () => {
  it.each([
    [10_000, 3],
    [1_999, 0],
    [6_000, 2],
    [0, 0],
    [182_340, 46],
  ])('%i tokens give %i conversations', (tokens, conversations) => {
    expect(conversationsThisMonth({ tokensMonth: tokens })).toBe(conversations);
  });

  it('has no conversation count before the usage answer', () => {
    expect(conversationsThisMonth(undefined)).toBeUndefined();
  });

  it.each([
    [undefined, 'U', 'You'],
    [{}, 'U', 'You'],
    [{ name: '', email: 'qa@varnu.test' }, 'Q', ''],
    [{ name: 'ada', email: 'x@y' }, 'A', 'ada'],
    [{ email: 'émile@x' }, 'É', 'You'],
    [{ name: '李雷' }, '李', '李雷'],
  ])('user %j has the initial %s and the heading %s', (user, initial, heading) => {
    expect(userInitial(user)).toBe(initial);
    expect(userName(user, 'You')).toBe(heading);
  });

  const ai = (patch: Partial<WorkspaceMember>): WorkspaceMember => ({ kind: 'AI_AGENT', name: 'Otto', ...patch });

  it('counts live AI members once per source identity and name, in any case', () => {
    const members = [
      ai({ id: 'm1', sourceAgentId: 'agent-1', name: 'Otto' }),
      ai({ id: 'm2', sourceAgentId: 'agent-1', name: 'OTTO' }),
      ai({ id: 'm3', sourceAgentId: 'agent-1', name: 'Mira' }),
      ai({ id: 'm4', baseAgentId: 'base-9', name: 'Otto' }),
      ai({ id: 'm5', name: 'Iris' }),
      ai({ id: 'm6', sourceAgentId: 'agent-2', archived: true }),
      { id: 'h1', kind: 'HUMAN', name: 'Lee' },
    ];
    expect(countDistinctAiMembers(members)).toBe(4);
  });

  it('takes joinedAiCount when present, 0 included, else the distinct members', () => {
    const members = [ai({ id: 'm1' }), ai({ id: 'm2', name: 'Mira' })];
    expect(aiPeopleCount({ joinedAiCount: 0 }, members)).toBe(0);
    expect(aiPeopleCount({ joinedAiCount: 7 }, members)).toBe(7);
    expect(aiPeopleCount({}, members)).toBe(2);
    expect(aiPeopleCount(undefined, [])).toBe(0);
  });

  it('counts unread notifications', () => {
    const item = { id: 'n', title: 't', body: null, createdAt: null, kind: 'APPROVAL' as const, read: false as const };
    expect(unreadCount([])).toBe(0);
    expect(unreadCount([item])).toBe(1);
    expect(unreadCount([item, { ...item, read: true as unknown as false }])).toBe(1);
  });

  it.each([
    [undefined, undefined],
    [{}, true],
    [{ runtimeReady: true, storageReady: true, tokenCryptoReady: true }, true],
    [{ tokenCryptoReady: false }, false],
    [{ storageReady: false }, false],
    [{ runtimeReady: false }, false],
  ])('connector answer %j: runtime ready %s', (answer, ready) => {
    expect(runtimeReady(answer)).toBe(ready);
  });

  it('counts providers and configured ones', () => {
    expect(connectorCounts(undefined)).toEqual({ total: 0, configured: 0 });
    expect(
      connectorCounts({ providers: [{ id: 'a', configured: true }, { id: 'b', configured: false }, { id: 'c' }] }),
    ).toEqual({ total: 3, configured: 1 });
  });
});
