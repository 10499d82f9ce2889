// Pure helpers of the AI team page: the lists it derives from cached service data.
import type { AgentLibrarySummary, CatalogAgent, SessionAgent, WorkspaceMember } from '../../api';
import { catalogCategories } from '../../store/texts/team';

export const libraryPageSize = 12;

export function normalizeName(value: unknown): string {
  return (typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value))
    .trim()
    .toLowerCase();
}

/** The id under which a board agent's profile opens. */
export function agentProfileId(agent: SessionAgent): string {
  return agent.sourceAgentId || agent.agentId;
}

export function sourceAgentIdOf(member: WorkspaceMember): string {
  return member.sourceAgentId || member.baseAgentId || member.id || '';
}

function localized(value: { en?: string; zh?: string } | undefined | null, locale: string): string {
  if (!value || typeof value !== 'object') return '';
  const own = locale === 'zh' ? value.zh : value.en;
  if (typeof own === 'string' && own) return own;
  return typeof value.en === 'string' ? value.en : '';
}

export function catalogLabel(entry: CatalogAgent, locale: string): string {
  return localized(entry.label, locale) || entry.agentName || '';
}

export function catalogSummary(entry: CatalogAgent, locale: string): string {
  return localized(entry.summary, locale);
}

export function categoryLabel(category: string, locale: string): string {
  const known = catalogCategories[category];
  if (!known) return category;
  return locale === 'zh' ? known.zh : known.en;
}

export interface BoardSets {
  ids: Set<string>;
  names: Set<string>;
}

export function boardSets(board: readonly SessionAgent[]): BoardSets {
  const ids = new Set<string>();
  const names = new Set<string>();
  for (const agent of board) {
    if (agent.agentId) ids.add(agent.agentId.toLowerCase());
    if (agent.sourceAgentId) ids.add(agent.sourceAgentId.toLowerCase());
    names.add(normalizeName(agent.name));
  }
  return { ids, names };
}

/** Reusable AI of the workspace: live AI members, one per source agent, none already on the board. */
export function dedupeWorkspaceAi(members: readonly WorkspaceMember[], sets: BoardSets): WorkspaceMember[] {
  const seen = new Set<string>();
  const kept: WorkspaceMember[] = [];
  for (const member of members) {
    if (!member || member.kind !== 'AI_AGENT' || member.archived) continue;
    const key = sourceAgentIdOf(member) || normalizeName(member.name);
    if (seen.has(key)) continue;
    seen.add(key);
    kept.push(member);
  }
  return kept.filter(
    (member) => !sets.ids.has(sourceAgentIdOf(member).toLowerCase()) && !sets.names.has(normalizeName(member.name)),
  );
}

/** Enabled first-stage entries, in list order. */
export function liveCatalog(entries: readonly CatalogAgent[]): CatalogAgent[] {
  return entries.filter((entry) => entry && entry.enabled !== false && entry.rolloutStage === 'v1');
}

export interface CatalogGroup {
  category: string;
  entries: CatalogAgent[];
}

/** Entries grouped by category, categories in the order each first occurs. */
export function groupCatalog(entries: readonly CatalogAgent[]): CatalogGroup[] {
  const groups = new Map<string, CatalogAgent[]>();
  for (const entry of entries) {
    const category = entry.category ?? '';
    const group = groups.get(category);
    if (group) group.push(entry);
    else groups.set(category, [entry]);
  }
  return [...groups].map(([category, list]) => ({ category, entries: list }));
}

export function searchQuery(text: string): string {
  return text.trim().toLowerCase();
}

function matches(fields: readonly unknown[], query: string): boolean {
  if (!query) return true;
  return fields
    .filter((field): field is string => typeof field === 'string' && field !== '')
    .join(' ')
    .toLowerCase()
    .includes(query);
}

export function boardMatches(agent: SessionAgent, query: string): boolean {
  return matches([agent.name, agent.lastGrowth, agent.currentTaskTitle, agent.sourceAgentId], query);
}

export function memberMatches(member: WorkspaceMember, query: string): boolean {
  return matches([member.name, member.role, member.projectId, member.sessionId, member.sourceAgentId], query);
}

export function catalogMatches(entry: CatalogAgent, query: string): boolean {
  const both = (value: { en?: string; zh?: string } | undefined) =>
    value && typeof value === 'object' ? [value.en, value.zh] : [];
  const category = catalogCategories[entry.category ?? ''];
  return matches(
    [
      entry.agentName,
      ...both(entry.label),
      ...both(entry.summary),
      ...both(entry.suggestedTeam),
      ...(category ? [category.en, category.zh] : [entry.category, entry.category]),
      ...(Array.isArray(entry.tags) ? entry.tags : []),
    ],
    query,
  );
}

/** The first `shown` entries across categories, each under its category; empty categories dropped. */
export function pageCatalog(groups: readonly CatalogGroup[], shown: number): CatalogGroup[] {
  let left = shown;
  const paged: CatalogGroup[] = [];
  for (const group of groups) {
    if (left <= 0) break;
    const entries = group.entries.slice(0, left);
    left -= entries.length;
    if (entries.length > 0) paged.push({ category: group.category, entries });
  }
  return paged;
}

export function isInChat(entry: CatalogAgent, sets: BoardSets): boolean {
  return (
    (typeof entry.id === 'string' && sets.ids.has(entry.id.toLowerCase())) ||
    sets.names.has(normalizeName(entry.agentName))
  );
}

export interface HeaderFigures {
  joined: number;
  addable: number;
  repeated: number;
}

const count = (value: unknown): number | undefined =>
  typeof value === 'number' && Number.isFinite(value) ? value : undefined;

export function headerFigures(
  summary: AgentLibrarySummary | undefined,
  existingCount: number,
  catalogCount: number,
  presetCount: number,
): HeaderFigures {
  return {
    joined: count(summary?.joinedAiCount) ?? Math.max(existingCount, presetCount),
    addable: count(summary?.availableCatalogCount) ?? catalogCount,
    repeated: count(summary?.duplicateInstanceCount) ?? 0,
  };
}
