// The growth profile and skill contract of one AI member: its generated skill packages and the
// session-memory changes its saves make.
import type { SessionMemory, SessionMemoryStyle } from '../../api';
import { asPlainObject, cleanStringList, type PlainObject } from '../../shared/agentTraining';
import { normalizeMatchText, objectOrEmpty, type MemberProfile } from './profile';

export interface SkillPackage {
  id: string;
  label: string;
  description: string;
  path: string;
  contract: string;
}

export const memoryDepths = [3, 5, 8, 10] as const;
export const growthSource = 'native-member-profile';

export function buildSkillPackages(profile: MemberProfile, professionId?: string): SkillPackage[] {
  const base = [professionId, profile.professionLabel, profile.role].find((value) => value) ?? '';
  const slug = normalizeMatchText(base) || 'varnu-member';
  const { name, professionLabel, role, id } = profile;
  return [
    {
      id: `${slug}-role-contract`,
      label: role,
      description: `Role contract for ${name} in ${professionLabel}.`,
      path: `native/skills/${slug}/${id}/SKILL.md`,
      contract: `${name} should use role responsibility, private training memory, project memory, and execution receipts before replying or taking ownership.`,
    },
    {
      id: `${slug}-memory-training`,
      label: 'Memory training',
      description: 'Private corrections, forget signals, and remembered preferences.',
      path: `native/skills/${slug}/memory-training/SKILL.md`,
      contract:
        'Respect remembered facts, correction notes, forgotten message ids, and pinned project memory when routing work.',
    },
    {
      id: `${slug}-execution-feedback`,
      label: 'Execution feedback',
      description: 'Tasks, tool receipts, browser evidence, and outputs feed future routing.',
      path: `native/skills/${slug}/execution-feedback/SKILL.md`,
      contract:
        'Use task audit receipts, tool results, artifacts, and user confirmations as the growth loop for future work.',
    },
  ];
}

export interface GrowthDraft {
  perspective: string;
  tags: string;
  depth: number;
  useSessionMemory: boolean;
  useProjectMemory: boolean;
  pinnedOnly: boolean;
}

/** The editor's values for a stored growth profile (or none). */
export function growthDraftFrom(entry: PlainObject | undefined): GrowthDraft {
  const depth = Number(entry?.maxProjectMemoryItems);
  return {
    perspective: typeof entry?.perspectiveLabel === 'string' ? entry.perspectiveLabel : '',
    tags: cleanStringList(entry?.preferredTags).join(', '),
    depth: Number.isFinite(depth) && depth !== 0 ? depth : 5,
    useSessionMemory: entry?.useSessionMemory !== false,
    useProjectMemory: entry?.useProjectMemory !== false,
    pinnedOnly: Boolean(entry?.pinnedOnly),
  };
}

export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

interface SaveContext {
  profile: MemberProfile;
  /** The summary to store when the session memory has none (already in the locale). */
  summaryFallback: string;
  now: Date;
}

/** The fields a save sends: the memory as read, with one entry of one per-agent map changed. */
function withEntry(
  memory: SessionMemory,
  mapName: 'agentGrowthProfiles' | 'agentSkillContracts',
  key: string,
  entry: PlainObject,
  summaryFallback: string,
): SessionMemory {
  const style: SessionMemoryStyle = { ...(asPlainObject(memory.preferredStyle) ?? {}) };
  style[mapName] = { ...objectOrEmpty(style[mapName]), [key]: entry };
  const summary = typeof memory.summaryText === 'string' ? memory.summaryText.trim() : '';
  return {
    summaryText: summary || summaryFallback,
    confirmedFacts: Array.isArray(memory.confirmedFacts) ? memory.confirmedFacts : [],
    openQuestions: Array.isArray(memory.openQuestions) ? memory.openQuestions : [],
    preferredStyle: style,
  };
}

export function applyGrowthProfile(
  memory: SessionMemory,
  draft: GrowthDraft,
  context: SaveContext & { defaultPerspective: string },
): SessionMemory {
  const { profile, now } = context;
  const entry = {
    agentId: profile.id,
    agentName: profile.name,
    perspectiveLabel: draft.perspective.trim() || context.defaultPerspective,
    preferredTags: splitTags(draft.tags),
    maxProjectMemoryItems: draft.depth,
    useSessionMemory: draft.useSessionMemory,
    useProjectMemory: draft.useProjectMemory,
    pinnedOnly: draft.pinnedOnly,
    updatedAt: now.toISOString(),
    source: growthSource,
  };
  return withEntry(memory, 'agentGrowthProfiles', profile.id, entry, context.summaryFallback);
}

export function applySkillContract(
  memory: SessionMemory,
  note: string,
  first: SkillPackage,
  context: SaveContext,
): SessionMemory {
  const { profile, now } = context;
  const entry = {
    agentId: profile.id,
    agentName: profile.name,
    professionLabel: profile.professionLabel,
    skillPackageId: first.id,
    skillPackageLabel: first.label,
    note,
    updatedAt: now.toISOString(),
    source: growthSource,
  };
  return withEntry(memory, 'agentSkillContracts', profile.id, entry, context.summaryFallback);
}
