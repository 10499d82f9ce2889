// Pure helpers of the AI member profile page: who the member is, its training record and what
// of the chat's memory, tasks and outputs relates to it.
import {
  findPresetMember,
  type Artifact,
  type MemoryItem,
  type SessionAgent,
  type SessionMemory,
  type Task,
} from '../../api';
import { asPlainObject, cleanStringList, type PlainObject } from '../../shared/agentTraining';
import { textFor } from '../../store';
import { memberTexts as T } from '../../store/texts/member';

export interface MemberProfile {
  id: string;
  name: string;
  avatar: string;
  role: string;
  professionLabel: string;
  responsibility?: string;
}

export interface ResolvedMember {
  profile: MemberProfile;
  /** The profession team's id when the member is a preset. */
  professionId?: string;
  boardAgent?: SessionAgent;
  lookupKeys: string[];
}

export function objectOrEmpty(value: unknown): PlainObject {
  return asPlainObject(value) ?? {};
}

export function normalizeMatchText(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9\u4e00-\u9fff]+/g, ' ')
    .trim();
}

const textOf = (value: unknown): string =>
  typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value);

/** Resolves the route's member id against the presets and the current chat's board; none when neither knows it. */
export function resolveMember(
  memberId: string,
  board: readonly SessionAgent[],
  locale: string,
): ResolvedMember | undefined {
  const preset = findPresetMember(memberId);
  const agent = board.find((entry) => entry.agentId === memberId || entry.sourceAgentId === memberId);
  if (!preset && !agent) return undefined;
  const member = preset?.member;
  const team = preset?.team;
  const localized = (value: { en: string; zh: string } | undefined) =>
    value ? (locale === 'zh' ? value.zh : value.en) || value.en : '';
  const profile: MemberProfile = {
    id: agent?.sourceAgentId || member?.id || agent?.agentId || memberId || '',
    name: agent?.name || member?.name || 'AI',
    avatar: agent?.avatar || member?.avatar || 'A',
    role: agent?.lastGrowth || localized(member?.role) || textFor(T.aiMember, locale),
    professionLabel: localized(team?.label) || textFor(T.currentChat, locale),
    responsibility: member?.role.en || agent?.lastGrowth || undefined,
  };
  const lookupKeys = [profile.id, profile.name, agent?.agentId, agent?.sourceAgentId, memberId].filter(
    (key): key is string => typeof key === 'string' && key !== '',
  );
  return { profile, professionId: team?.id, boardAgent: agent, lookupKeys };
}

/** The record of a per-agent map for the member: an exact key first, else the first entry whose texts mention a key. */
export function findAgentEntry(mapValue: unknown, lookupKeys: readonly string[]): PlainObject | undefined {
  const map = objectOrEmpty(mapValue);
  for (const key of lookupKeys) {
    if (Object.prototype.hasOwnProperty.call(map, key)) {
      const entry = asPlainObject(map[key]);
      if (entry) return entry;
    }
  }
  const wanted = lookupKeys.map(normalizeMatchText).filter((key) => key !== '');
  if (wanted.length === 0) return undefined;
  for (const [key, value] of Object.entries(map)) {
    const entry = asPlainObject(value);
    if (!entry) continue;
    const haystack = [key, entry.agentId, entry.agentName, entry.name, entry.skillPackageId, entry.skillPackageLabel]
      .map((part) => normalizeMatchText(textOf(part)))
      .join(' ');
    if (wanted.some((needle) => haystack.includes(needle))) return entry;
  }
  return undefined;
}

export interface TrainingRecordView {
  summaryText: string;
  confirmedFacts: string[];
  openQuestions: string[];
  updatedAt?: string;
}

function styleOf(memory: SessionMemory | null | undefined): PlainObject {
  return objectOrEmpty(asPlainObject(memory)?.preferredStyle);
}

export function readTrainingRecord(
  memory: SessionMemory | null | undefined,
  lookupKeys: readonly string[],
): TrainingRecordView | undefined {
  const entry = findAgentEntry(styleOf(memory).agentTraining, lookupKeys);
  if (!entry) return undefined;
  return {
    summaryText: typeof entry.summaryText === 'string' ? entry.summaryText.trim() : '',
    confirmedFacts: cleanStringList(entry.confirmedFacts),
    openQuestions: cleanStringList(entry.openQuestions),
    updatedAt: typeof entry.updatedAt === 'string' ? entry.updatedAt : undefined,
  };
}

export function readGrowthProfile(memory: SessionMemory | null | undefined, lookupKeys: readonly string[]) {
  return findAgentEntry(styleOf(memory).agentGrowthProfiles, lookupKeys);
}

export function readSkillContract(memory: SessionMemory | null | undefined, lookupKeys: readonly string[]) {
  return findAgentEntry(styleOf(memory).agentSkillContracts, lookupKeys);
}

/** Whether a text mentions the member by id, name, role or profession (words longer than one character). */
export function textMatchesProfile(text: string, profile: MemberProfile): boolean {
  const haystack = normalizeMatchText(text);
  return [profile.id, profile.name, profile.role, profile.professionLabel]
    .map((part) => normalizeMatchText(part))
    .filter((part) => part.length > 1)
    .some((part) => haystack.includes(part));
}

export function memoryMatchesProfile(item: MemoryItem, profile: MemberProfile): boolean {
  const tags = Array.isArray(item.tags) ? item.tags.map(textOf).join(' ') : '';
  const text = [item.title, item.summary, item.content, tags, item.sourceTaskId]
    .map(textOf)
    .filter((part) => part !== '')
    .join(' ');
  return textMatchesProfile(text, profile);
}

export function taskMatchesProfile(task: Task, profile: MemberProfile): boolean {
  const id = normalizeMatchText(profile.id);
  if (task.agentId && id && normalizeMatchText(task.agentId) === id) return true;
  const name = normalizeMatchText(profile.name);
  if (task.agent && name && normalizeMatchText(task.agent).includes(name)) return true;
  const text = [task.title, task.inputText, task.outputText, task.workPackageKind].map(textOf).join(' ');
  return textMatchesProfile(text, profile);
}

export function pickPriorityMemories(
  items: readonly MemoryItem[],
  profile: MemberProfile,
  pinnedOnly: boolean,
): MemoryItem[] {
  const pool = pinnedOnly ? items.filter((item) => item.pinned) : items.slice();
  const relevant = pool.filter((item) => memoryMatchesProfile(item, profile));
  const chosen = relevant.length > 0 ? relevant : pool;
  return chosen
    .map((item, index) => ({ item, index }))
    .sort(
      (a, b) =>
        Number(b.item.pinned === true) - Number(a.item.pinned === true) ||
        (Number(b.item.importanceScore) || 0) - (Number(a.item.importanceScore) || 0) ||
        a.index - b.index,
    )
    .slice(0, 6)
    .map(({ item }) => item);
}

export function pickRelatedTasks(tasks: readonly Task[], profile: MemberProfile): Task[] {
  const relevant = tasks.filter((task) => taskMatchesProfile(task, profile));
  return (relevant.length > 0 ? relevant : tasks).slice(0, 8);
}

export function pickRelatedOutputs(
  artifacts: readonly Artifact[],
  relatedTasks: readonly Task[],
  profile: MemberProfile,
): Artifact[] {
  const taskIds = new Set(relatedTasks.map((task) => task.id));
  const related = artifacts.filter(
    (artifact) =>
      (artifact.taskId !== undefined && taskIds.has(artifact.taskId)) ||
      textMatchesProfile(
        [artifact.title, artifact.analysisSummary, artifact.analysisPreview].map(textOf).join(' '),
        profile,
      ),
  );
  return (related.length > 0 ? related : artifacts).slice(0, 8);
}

export type TaskBucket = 'done' | 'waiting' | 'failed';

export function taskBucket(status: string): TaskBucket | undefined {
  if (status === 'SUCCESS') return 'done';
  if (status === 'QUEUED' || status === 'RUNNING' || status === 'BLOCKED' || status === 'PAUSED') return 'waiting';
  if (status === 'FAILED') return 'failed';
  return undefined;
}

/** A local date (and time) in the given locale's format; none for a value that does not parse. */
export function formatLocalDate(value: unknown, locale: string | undefined, withTime: boolean): string | undefined {
  if (typeof value !== 'string' || value === '') return undefined;
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return undefined;
  return withTime ? date.toLocaleString(locale) : date.toLocaleDateString(locale);
}
