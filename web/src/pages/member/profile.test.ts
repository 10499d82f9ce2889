// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Artifact, MemoryItem, SessionAgent } from '../../api';
import { task } from '../../testing/fixtures';
import {
  findAgentEntry,
  formatLocalDate,
  normalizeMatchText,
  pickPriorityMemories,
  pickRelatedOutputs,
  pickRelatedTasks,
  readTrainingRecord,
  resolveMember,
  taskBucket,
  type MemberProfile,
} from './profile';

const agent = (agentId: string, patch: Partial<SessionAgent> = {}): SessionAgent => ({
  agentId,
  name: agentId,
  avatar: '',
  state: 'idle',
  ...patch,
});

describe('resolveMember', () => {
  it('resolves a preset member through the first team in table order', () => {
    const resolved = resolveMember('risk', [], 'en');
    expect(resolved?.profile).toEqual({
      id: 'risk',
      name: 'Rex',
      avatar: 'R',
      role: 'Risk',
      professionLabel: 'Contract Review',
      responsibility: 'Risk',
    });
    expect(resolved?.professionId).toBe('contract-review');
    expect(resolveMember('risk', [], 'zh')?.profile.role).toBe('风险');
  });

  it('resolves a board agent that is no preset, its growth serving as role and responsibility', () => {
    const board = [agent('sa-1', { sourceAgentId: 'cat-planner', name: 'Mira', avatar: 'M', lastGrowth: 'Planner' })];
    const resolved = resolveMember('sa-1', board, 'zh');
    expect(resolved?.profile).toEqual({
      id: 'cat-planner',
      name: 'Mira',
      avatar: 'M',
      role: 'Planner',
      professionLabel: '当前会话',
      responsibility: 'Planner',
    });
    expect(resolved?.lookupKeys).toEqual(['cat-planner', 'Mira', 'sa-1', 'cat-planner', 'sa-1']);
  });

  it('knows nothing of an id that neither a preset nor the board holds', () => {
    expect(resolveMember('nobody', [agent('sa-1')], 'en')).toBeUndefined();
  });
});

describe('findAgentEntry and the training record', () => {
  it.each([
    ['Hello, World!', 'hello world'],
    ['contract-review', 'contract review'],
    ['合同 Review_2', '合同 review 2'],
    ['---', ''],
  ])('normalizeMatchText(%j) = %j', (text, expected) => {
    expect(normalizeMatchText(text)).toBe(expected);
  });

  it('takes an exact key first, then the first entry whose texts contain a key, skipping non-objects', () => {
    const map = { other: { agentName: 'Iris Reviewer' }, broken: 'x', iris: { note: 'exact' } };
    expect(findAgentEntry(map, ['iris'])).toEqual({ note: 'exact' });
    expect(findAgentEntry({ a: 'x', b: [1], c: { agentName: 'Iris Reviewer' } }, ['IRIS'])).toEqual({
      agentName: 'Iris Reviewer',
    });
    expect(findAgentEntry({ c: { skillPackageLabel: 'Risk checks' } }, ['risk'])).toBeDefined();
    expect(findAgentEntry(['iris'], ['0'])).toBeUndefined();
    expect(findAgentEntry({ c: { agentName: 'Bob' } }, ['---'])).toBeUndefined();
  });

  it('reads the record, cleaning its lists and leaving out a non-text date', () => {
    const memory = {
      preferredStyle: {
        agentTraining: {
          rex: { summaryText: '  Knows me  ', confirmedFacts: [' a ', '', 3], openQuestions: 'no', updatedAt: 5 },
        },
      },
    };
    expect(readTrainingRecord(memory, ['rex'])).toEqual({
      summaryText: 'Knows me',
      confirmedFacts: ['a', '3'],
      openQuestions: [],
      updatedAt: undefined,
    });
    expect(readTrainingRecord({ preferredStyle: 'x' } as never, ['rex'])).toBeUndefined();
  });
});

const profile: MemberProfile = {
  id: 'risk',
  name: 'Rex',
  avatar: 'R',
  role: 'Risk',
  professionLabel: 'Contract Review',
};
const item = (id: string, patch: Partial<MemoryItem> = {}): MemoryItem =>
  ({
    id,
    title: `note ${id}`,
    summary: '',
    content: '',
    tags: [],
    pinned: false,
    sourceTaskId: null,
    ...patch,
  }) as MemoryItem;

describe('pickers', () => {
  it('orders relevant memories pinned first, then by importance, and narrows to pinned ones', () => {
    const items = [
      item('m1', { title: 'risk rule', importanceScore: 0.2 }),
      item('m2', { title: 'unrelated' }),
      item('m3', { tags: ['risk'], importanceScore: 0.9 }),
      item('m4', { content: 'Rex prefers tables', pinned: true }),
    ];
    expect(pickPriorityMemories(items, profile, false).map((m) => m.id)).toEqual(['m4', 'm3', 'm1']);
    expect(pickPriorityMemories(items, profile, true).map((m) => m.id)).toEqual(['m4']);
    expect(pickPriorityMemories([item('x')], profile, true)).toEqual([]);
    expect(pickPriorityMemories([item('x'), item('y')], profile, false).map((m) => m.id)).toEqual(['x', 'y']);
  });

  it('takes related tasks by agent id, agent name or text, else the newest of all', () => {
    const tasks = [
      task('t1', { agentId: 'RISK' }),
      task('t2', { agent: 'Rex the reviewer' }),
      task('t3', { outputText: 'contract review done' }),
      task('t4'),
    ];
    expect(pickRelatedTasks(tasks, profile).map((t) => t.id)).toEqual(['t1', 't2', 't3']);
    const unrelated = Array.from({ length: 10 }, (_, i) => task(`u${i}`));
    expect(pickRelatedTasks(unrelated, profile)).toHaveLength(8);
  });

  it('takes outputs of related tasks or naming the member, else all', () => {
    const artifacts = [
      { id: 'a1', taskId: 't1', title: 'x' },
      { id: 'a2', title: 'Risk memo' },
      { id: 'a3', title: 'other' },
    ] as Artifact[];
    expect(pickRelatedOutputs(artifacts, [task('t1')], profile).map((a) => a.id)).toEqual(['a1', 'a2']);
    expect(pickRelatedOutputs([artifacts[2]], [], profile).map((a) => a.id)).toEqual(['a3']);
  });

  it.each([
    ['SUCCESS', 'done'],
    ['PAUSED', 'waiting'],
    ['FAILED', 'failed'],
    ['CANCELLED', undefined],
  ])('a %s task counts as %s', (status, bucket) => {
    expect(taskBucket(status)).toBe(bucket);
  });

  it('leaves out a date that does not parse', () => {
    expect(formatLocalDate('not a date', 'en-US', true)).toBeUndefined();
    expect(formatLocalDate(undefined, 'en-US', true)).toBeUndefined();
    expect(formatLocalDate('2026-12-15T10:00:00.000Z', 'en-US', false)).toMatch(/2026/);
  });
});
