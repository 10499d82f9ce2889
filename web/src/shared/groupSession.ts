// The group chat that team actions target, shared by the navigation's prefetch and the team page
// so both read the same query keys.
import type { Session, WorkspaceHome } from '../api';

/** The current chat when it is a group; else the project's first group; else the first group. */
export function pickGroupSession(
  home: WorkspaceHome | null | undefined,
  sessionId: string | null,
  projectId: string | null,
): Session | undefined {
  const groups = (home?.sessions ?? []).filter((session) => session.type === 'GROUP');
  const current = groups.find((session) => session.id === sessionId);
  if (current) return current;
  if (projectId) return groups.find((session) => session.projectId === projectId);
  return groups[0];
}
