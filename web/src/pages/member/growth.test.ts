// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { applyGrowthProfile, applySkillContract, buildSkillPackages, growthDraftFrom, splitTags } from './growth';
import type { MemberProfile } from './profile';

const intake: MemberProfile = {
  id: 'intake',
  name: 'Iris',
  avatar: 'I',
  role: 'Intake',
  professionLabel: 'Contract Review',
};
const now = new Date('2026-12-15T10:00:00.000Z');

describe('buildSkillPackages', () => {
  it('makes three packages from the profession slug', () => {
    const packages = buildSkillPackages(intake, 'contract-review');
    expect(packages.map((p) => p.id)).toEqual([
      'contract review-role-contract',
      'contract review-memory-training',
      'contract review-execution-feedback',
    ]);
    expect(packages[0].path).toBe('native/skills/contract review/intake/SKILL.md');
    expect(packages[0].label).toBe('Intake');
    expect(packages[0].description).toBe('Role contract for Iris in Contract Review.');
  });

  it.each([
    [{ professionLabel: '当前会话', role: 'x' }, '当前会话'],
    [{ professionLabel: 'Current chat', role: 'x' }, 'current chat'],
    [{ professionLabel: '', role: '' }, 'varnu-member'],
    [{ professionLabel: '!!', role: '' }, 'varnu-member'],
  ])('without a profession, %j gives the slug %s', (patch, slug) => {
    expect(buildSkillPackages({ ...intake, ...patch })[1].path).toBe(`native/skills/${slug}/memory-training/SKILL.md`);
  });
});

describe('growth editor values', () => {
  it('fills defaults for a missing profile and reads a stored one', () => {
    expect(growthDraftFrom(undefined)).toEqual({
      perspective: '',
      tags: '',
      depth: 5,
      useSessionMemory: true,
      useProjectMemory: true,
      pinnedOnly: false,
    });
    expect(
      growthDraftFrom({
        perspectiveLabel: 'p',
        preferredTags: [' tone ', '', 'risk'],
        maxProjectMemoryItems: 8,
        useSessionMemory: false,
        pinnedOnly: true,
      }),
    ).toMatchObject({ perspective: 'p', tags: 'tone, risk', depth: 8, useSessionMemory: false, pinnedOnly: true });
    expect(growthDraftFrom({ maxProjectMemoryItems: 0 }).depth).toBe(5);
  });

  it('splits tags at commas, trimming and dropping empty parts', () => {
    expect(splitTags(' tone ,, customers , risk rules,')).toEqual(['tone', 'customers', 'risk rules']);
  });
});

describe('session-memory changes', () => {
  const draft = {
    perspective: '  ',
    tags: 'a, ,b,',
    depth: 8,
    useSessionMemory: true,
    useProjectMemory: false,
    pinnedOnly: true,
  };

  it('adds the growth profile under the profile id and keeps everything else', () => {
    const memory = {
      summaryText: '  Shared summary ',
      confirmedFacts: ['fact'],
      openQuestions: 'not a list',
      preferredStyle: {
        tone: 'brief',
        agentTraining: { intake: { summaryText: 'kept' } },
        agentGrowthProfiles: { other: { agentId: 'other' }, intake: { stale: true } },
      },
    } as never;
    const next = applyGrowthProfile(memory, draft, {
      profile: intake,
      now,
      defaultPerspective: 'Iris remembers how to work with me',
      summaryFallback: 'unused',
    });
    expect(next).toEqual({
      summaryText: 'Shared summary',
      confirmedFacts: ['fact'],
      openQuestions: [],
      preferredStyle: {
        tone: 'brief',
        agentTraining: { intake: { summaryText: 'kept' } },
        agentGrowthProfiles: {
          other: { agentId: 'other' },
          intake: {
            agentId: 'intake',
            agentName: 'Iris',
            perspectiveLabel: 'Iris remembers how to work with me',
            preferredTags: ['a', 'b'],
            maxProjectMemoryItems: 8,
            useSessionMemory: true,
            useProjectMemory: false,
            pinnedOnly: true,
            updatedAt: '2026-12-15T10:00:00.000Z',
            source: 'native-member-profile',
          },
        },
      },
    });
  });

  it('saves a contract into a memory without preferredStyle, with the fallback summary', () => {
    const first = buildSkillPackages(intake, 'contract-review')[0];
    const next = applySkillContract({ summaryText: 7 } as never, 'be brief', first, {
      profile: intake,
      now,
      summaryFallback: 'Iris has a skill contract.',
    });
    expect(next).toEqual({
      summaryText: 'Iris has a skill contract.',
      confirmedFacts: [],
      openQuestions: [],
      preferredStyle: {
        agentSkillContracts: {
          intake: {
            agentId: 'intake',
            agentName: 'Iris',
            professionLabel: 'Contract Review',
            skillPackageId: 'contract review-role-contract',
            skillPackageLabel: 'Intake',
            note: 'be brief',
            updatedAt: '2026-12-15T10:00:00.000Z',
            source: 'native-member-profile',
          },
        },
      },
    });
  });
});
