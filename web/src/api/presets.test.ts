// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  companyProfileJson,
  defaultCompanyProfile,
  detectProfession,
  findPresetMember,
  normalizeCompanyProfile,
  parseCompanyProfile,
  presetMemberCount,
  professionTeamList,
  professionTeams,
  templateForProfession,
} from './presets';

describe('profession teams', () => {
  it('holds 13 teams of four in the fixed order, 52 members in all', () => {
    expect(professionTeamList.map((team) => team.id)).toEqual([
      'contract-review',
      'proposal-writer',
      'customer-follow-up',
      'research-assistant',
      'operations-coordinator',
      'coding-assistant',
      'browser-qa',
      'founder',
      'developer',
      'marketing',
      'product',
      'designer',
      'content',
    ]);
    expect(professionTeamList.every((team) => team.members.length === 4)).toBe(true);
    expect(presetMemberCount).toBe(52);
    expect(Object.keys(professionTeams)).toHaveLength(13);
  });

  it('derives avatars from names, except Reva', () => {
    const ops = professionTeams['operations-coordinator'];
    expect(ops.members.map((m) => m.avatar)).toEqual(['R', 'S', 'L', 'V']);
    expect(professionTeams['coding-assistant'].icon).toBe('\u2328\uFE0F');
    expect(professionTeams.content.members[3]).toEqual({
      id: 'seo',
      name: 'Sage',
      role: { en: 'SEO', zh: '优化' },
      avatar: 'S',
    });
  });

  it('finds a repeated member id in the first team that holds it', () => {
    expect(findPresetMember('operator')).toMatchObject({ team: { id: 'browser-qa' }, member: { name: 'Owen' } });
    expect(findPresetMember('risk')?.member.name).toBe('Rex');
    expect(findPresetMember('nobody')).toBeUndefined();
  });
});

describe('detectProfession and templateForProfession', () => {
  it.each([
    [{ code: 'ops-7', name: 'Content Marketing' }, 'marketing'],
    [{ name: 'Contract desk' }, 'contract-review'],
    [{ name: 'Software team' }, 'contract-review'],
    [{ code: 'BROWSER-QA-1' }, 'browser-qa'],
    [{ code: 'x', name: 'The developer pod' }, 'developer'],
    [{}, 'contract-review'],
  ])('%j is %j', (project, expected) => {
    expect(detectProfession(project)).toBe(expected);
  });

  it.each([
    ['founder', 'sales-strike-team'],
    ['marketing', 'sales-strike-team'],
    ['content', 'sales-strike-team'],
    ['contract-review', 'contract-risk-ladder'],
    ['proposal-writer', 'proposal-delivery-team'],
    ['developer', 'merchant-ops-loop'],
    [undefined, 'merchant-ops-loop'],
  ])('%j uses %j', (profession, expected) => {
    expect(templateForProfession(profession)).toBe(expected);
  });
});

describe('company profile', () => {
  it('defaults the vision to the team summaries of the detected profession', () => {
    expect(defaultCompanyProfile({ code: 'browser-qa' }).vision).toBe(
      'Explore · Click · Verify · Report · 巡检 · 点击 · 验证 · 报告',
    );
    expect(defaultCompanyProfile(undefined).vision).toBe(
      'Turn chat into a modular AI workforce · 让聊天成为模块化 AI 劳动力入口',
    );
    expect(defaultCompanyProfile(null).goals).toEqual([
      { id: 'g1', title: 'Launch Varnu international v1 · 发布 Varnu 国际版 v1', metric: 'Website + app + admin live' },
    ]);
  });

  it.each([
    ['empty', ''],
    ['not JSON', 'company goals: grow'],
    ['values missing', '{"vision":"V"}'],
    ['vision not text', '{"vision":1,"values":[]}'],
    ['a null priority', '{"vision":"V","values":[],"priorities":[null]}'],
    ['a null goal', '{"vision":"V","values":[],"goals":[null]}'],
    ['an array', '[]'],
  ])('parse gives none for %s', (_name, text) => {
    expect(parseCompanyProfile(text)).toBeUndefined();
  });

  it('parses and numbers kept entries, dropping unusable ones', () => {
    const text = JSON.stringify({
      vision: ' V ',
      mission: 3,
      values: ['a', ' ', 5, ' b '],
      priorities: [
        { title: 'soon', status: 'soon' },
        { title: 'one', status: 'now', extra: true },
        'junk',
        { id: 'keep', title: 'two', status: 'later' },
        { title: 'three', status: 'next' },
      ],
      goals: [{ title: 'g' }, { title: 5 }, { title: 'h', metric: 'm' }],
    });
    expect(parseCompanyProfile(text)).toEqual({
      vision: ' V ',
      mission: '',
      values: ['a', ' b '],
      priorities: [
        { id: 'p1', title: 'one', status: 'now', extra: true },
        { id: 'keep', title: 'two', status: 'later' },
        { id: 'p3', title: 'three', status: 'next' },
      ],
      goals: [
        { id: 'g1', title: 'g' },
        { id: 'g2', title: 'h', metric: 'm' },
      ],
    });
  });

  it('cleans an edited profile and writes its keys in order', () => {
    const cleaned = normalizeCompanyProfile({
      vision: '  ',
      mission: undefined,
      values: [' x ', '', 7],
      priorities: [
        { title: '  ', status: 'now' },
        null,
        { title: ' A ', status: 'soon', owner: 'me', extra: 1 },
        { title: 'B', status: 'later' },
      ],
      goals: [{ title: ' ' }, { due: '2027', title: 'G', metric: 'M', id: 'gx' }],
      projectId: 'p',
    });
    expect(cleaned).toEqual({
      vision: 'Turn chat into an AI team',
      mission: '',
      values: ['x', '7'],
      priorities: [
        { id: 'p1', title: 'A', status: 'next', owner: 'me' },
        { id: 'p2', title: 'B', status: 'later' },
      ],
      goals: [{ id: 'gx', title: 'G', metric: 'M', due: '2027' }],
    });
    expect(companyProfileJson(cleaned)).toBe(
      [
        '{',
        '  "vision": "Turn chat into an AI team",',
        '  "mission": "",',
        '  "values": [',
        '    "x",',
        '    "7"',
        '  ],',
        '  "priorities": [',
        '    {',
        '      "id": "p1",',
        '      "title": "A",',
        '      "status": "next",',
        '      "owner": "me"',
        '    },',
        '    {',
        '      "id": "p2",',
        '      "title": "B",',
        '      "status": "later"',
        '    }',
        '  ],',
        '  "goals": [',
        '    {',
        '      "id": "gx",',
        '      "title": "G",',
        '      "metric": "M",',
        '      "due": "2027"',
        '    }',
        '  ]',
        '}',
      ].join('\n'),
    );
    expect(normalizeCompanyProfile({ values: 'x', priorities: 'y', goals: {} })).toEqual({
      vision: 'Turn chat into an AI team',
      mission: '',
      values: [],
      priorities: [],
      goals: [],
    });
  });
});
