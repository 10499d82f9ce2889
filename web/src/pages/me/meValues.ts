// The Me page's derived values: pure, so each rule is tested with a table of cases.
import type {
  AgentLibrarySummary,
  ConnectorProviderList,
  NotificationItem,
  UsageSummary,
  WorkspaceBootstrap,
  WorkspaceHome,
  WorkspaceMember,
} from '../../api';

/** Service usage is counted in tokens; one conversation is taken as 4,000 of them. */
export const tokensPerConversation = 4000;

export function conversationsThisMonth(usage: UsageSummary | undefined): number | undefined {
  if (!usage) return undefined;
  return Math.round(usage.tokensMonth / tokensPerConversation);
}

export function userInitial(user: WorkspaceBootstrap['user']): string {
  const source = user?.name || user?.email || 'U';
  return Array.from(source)[0]!.toUpperCase();
}

/** The heading: "You" only when the name is absent; an empty name stays empty. */
export function userName(user: WorkspaceBootstrap['user'], fallback: string): string {
  const name = user?.name;
  return typeof name === 'string' ? name : fallback;
}

export function sourceAgentIdOf(member: WorkspaceMember): string {
  return member.sourceAgentId || member.baseAgentId || member.id || '';
}

/** Live AI members, one per source identity and name (case-insensitive). */
export function countDistinctAiMembers(members: readonly WorkspaceMember[]): number {
  const keys = new Set<string>();
  for (const member of members) {
    if (member.kind !== 'AI_AGENT' || member.archived) continue;
    keys.add(`${sourceAgentIdOf(member)}:${member.name ?? ''}`.toLowerCase());
  }
  return keys.size;
}

export function aiPeopleCount(summary: AgentLibrarySummary | undefined, members: readonly WorkspaceMember[]): number {
  if (summary && typeof summary.joinedAiCount === 'number') return summary.joinedAiCount;
  return countDistinctAiMembers(members);
}

export function teamCount(home: WorkspaceHome | undefined): number {
  return home?.projects.length ?? 0;
}

export function groupRoomCount(home: WorkspaceHome | undefined): number {
  return home?.sessions.filter((session) => session.type === 'GROUP').length ?? 0;
}

export function unreadCount(items: readonly NotificationItem[]): number {
  return items.filter((item) => item.read === false).length;
}

export interface ConnectorCounts {
  total: number;
  configured: number;
}

export function connectorCounts(answer: ConnectorProviderList | undefined): ConnectorCounts {
  const providers = answer?.providers ?? [];
  return { total: providers.length, configured: providers.filter((p) => p.configured === true).length };
}

/** Unknown (undefined) until the answer arrives; an absent flag counts as ready. */
export function runtimeReady(answer: ConnectorProviderList | undefined): boolean | undefined {
  if (!answer) return undefined;
  return !(answer.runtimeReady === false || answer.storageReady === false || answer.tokenCryptoReady === false);
}

/** Whole numbers with the environment's digit grouping (1,234). */
export function formatCount(value: number): string {
  return new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 }).format(value);
}
