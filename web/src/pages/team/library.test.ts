// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { CatalogAgent, SessionAgent, WorkspaceMember } from '../../api';
import {
  boardSets,
  catalogLabel,
  catalogMatches,
  catalogSummary,
  categoryLabel,
  dedupeWorkspaceAi,
  groupCatalog,
  headerFigures,
  isInChat,
  liveCatalog,
  pageCatalog,
  searchQuery,
  sourceAgentIdOf,
  agentProfileId,
  normalizeName,
} from './library';

const agent = (agentId: string, patch: Partial<SessionAgent> = {}): SessionAgent => ({
  agentId,
  name: agentId,
  avatar: '',
  state: 'idle',
  ...patch,
});
const ai = (id: string, patch: Partial<WorkspaceMember> = {}): WorkspaceMember => ({
  id,
  kind: 'AI_AGENT',
  name: id,
  archived: false,
  ...patch,
});
const entry = (id: string, patch: Partial<CatalogAgent> = {}): CatalogAgent => ({
  id,
  agentName: id,
  label: { en: `${id} label`, zh: `${id} 标签` },
  summary: { en: `${id} summary`, zh: `${id} 摘要` },
  suggestedTeam: { en: 'Team', zh: '团队' },
  category: 'sales',
  enabled: true,
  rolloutStage: 'v1',
  ...patch,
});

describe('names and ids', () => {
  it.each([
    ['  Mira ', 'mira'],
    [undefined, ''],
    [null, ''],
    [42, '42'],
  ])('normalizeName(%j) = %j', (value, expected) => {
    expect(normalizeName(value)).toBe(expected);
  });

  it('prefers the source agent for profiles and the source, base, then own id for members', () => {
    expect(agentProfileId(agent('sa-1', { sourceAgentId: 'cat-1' }))).toBe('cat-1');
    expect(agentProfileId(agent('sa-1'))).toBe('sa-1');
    expect(sourceAgentIdOf(ai('m1', { sourceAgentId: 'src', baseAgentId: 'base' }))).toBe('src');
    expect(sourceAgentIdOf(ai('m1', { baseAgentId: 'base' }))).toBe('base');
    expect(sourceAgentIdOf(ai('m1'))).toBe('m1');
  });
});

describe('catalogue labels', () => {
  it.each([
    [{ en: 'Planner', zh: '规划' }, 'zh', '规划'],
    [{ en: 'Planner' }, 'zh', 'Planner'],
    [undefined, 'en', 'planner'],
  ])('label %j in %s reads %s', (label, locale, expected) => {
    expect(catalogLabel({ agentName: 'planner', label }, locale)).toBe(expected);
  });

  it('reads a missing summary as empty and labels unknown categories by their id', () => {
    expect(catalogSummary({ agentName: 'x' }, 'zh')).toBe('');
    expect(categoryLabel('sales', 'zh')).toBe('销售增长');
    expect(categoryLabel('legal', 'zh')).toBe('legal');
  });

  it('searches an entry without label, summary or team without breaking', () => {
    expect(catalogMatches({ agentName: 'bare' }, 'bare')).toBe(true);
    expect(catalogMatches({ agentName: 'bare' }, 'zzz')).toBe(false);
  });
});

describe('existing AI', () => {
  it('keeps live AI members once per source agent and drops those on the board', () => {
    const members = [
      ai('human', { kind: 'HUMAN' }),
      ai('old', { archived: true }),
      ai('m1', { sourceAgentId: 'cat-a', name: 'Ada' }),
      ai('m2', { sourceAgentId: 'cat-a', name: 'Ada again' }),
      ai('m3', { sourceAgentId: 'CAT-B', name: 'Bo' }),
      ai('m4', { sourceAgentId: 'cat-c', name: '  MIRA ' }),
      ai('m5', { sourceAgentId: 'cat-d', name: 'Dee' }),
    ];
    const sets = boardSets([agent('sa-1', { sourceAgentId: 'cat-b', name: 'Mira' })]);
    expect(dedupeWorkspaceAi(members, sets).map((member) => member.id)).toEqual(['m1', 'm5']);
  });
});

describe('catalogue groups, search and paging', () => {
  const entries = [
    entry('a1'),
    entry('b1', { category: 'support' }),
    entry('a2'),
    entry('off', { enabled: false }),
    entry('beta', { rolloutStage: 'v2' }),
    entry('c1', { category: 'legal', tags: ['contracts'] }),
  ];

  it('keeps enabled first-stage entries grouped by first occurrence', () => {
    const groups = groupCatalog(liveCatalog(entries));
    expect(groups.map((group) => [group.category, group.entries.map((e) => e.id)])).toEqual([
      ['sales', ['a1', 'a2']],
      ['support', ['b1']],
      ['legal', ['c1']],
    ]);
  });

  it.each([
    ['sales', ['a1', 'a2']],
    ['销售', ['a1', 'a2']],
    ['contracts', ['c1']],
    ['b1 摘要', ['b1']],
    ['  A1  ', ['a1']],
  ])('the query %j matches %j', (text, expected) => {
    const query = searchQuery(text);
    expect(
      liveCatalog(entries)
        .filter((e) => catalogMatches(e, query))
        .map((e) => e.id),
    ).toEqual(expected);
  });

  it('pages across categories and hides categories with nothing shown', () => {
    const groups = groupCatalog(liveCatalog(entries));
    expect(pageCatalog(groups, 2).map((group) => group.category)).toEqual(['sales']);
    expect(pageCatalog(groups, 3).map((group) => [group.category, group.entries.length])).toEqual([
      ['sales', 2],
      ['support', 1],
    ]);
  });

  it('marks an entry in the chat by id in any case or by name', () => {
    const sets = boardSets([agent('sa-1', { sourceAgentId: 'Cat-Planner', name: 'Otto' })]);
    expect(isInChat(entry('cat-planner'), sets)).toBe(true);
    expect(isInChat(entry('x', { agentName: ' otto ' }), sets)).toBe(true);
    expect(isInChat(entry('y'), sets)).toBe(false);
  });
});

describe('header figures', () => {
  it('uses the summary when present and never falls below the preset count without it', () => {
    expect(headerFigures({ joinedAiCount: 3, availableCatalogCount: 9, duplicateInstanceCount: 2 }, 70, 1, 52)).toEqual(
      { joined: 3, addable: 9, repeated: 2 },
    );
    expect(headerFigures(undefined, 4, 7, 52)).toEqual({ joined: 52, addable: 7, repeated: 0 });
    expect(headerFigures({}, 60, 7, 52).joined).toBe(60);
  });
});
