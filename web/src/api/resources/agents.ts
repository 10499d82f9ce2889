// AI members of a chat, the AI library and catalogue, and the workspace's members.
import { toSessionAgent } from '../mappers';
import { enc, fetchSessionAgents, field, get, given, itemsOf, nonEmpty, patch, post } from './request';
import type {
  AgentLibrarySummary,
  CatalogAgent,
  ServiceSessionAgent,
  SessionAgent,
  SessionAgentDraft,
  WorkspaceMember,
} from '../records/agents';
import type { Loose } from '../records/loose';

export const agentsApi = {
  async agentBoard(base: string, sessionId: string): Promise<SessionAgent[]> {
    return (await fetchSessionAgents(base, sessionId)).map(toSessionAgent);
  },
  async addSessionAgent(base: string, sessionId: string, draft: SessionAgentDraft): Promise<SessionAgent> {
    const body = {
      ...given({ name: draft.name, roleTitle: draft.roleTitle }),
      ...nonEmpty({ baseAgentId: draft.baseAgentId }),
      ...given({ responsibility: draft.responsibility, skillPackageIds: draft.skillPackageIds }),
    };
    const answer = await post<ServiceSessionAgent>(base, `/workspace/sessions/${enc(sessionId)}/session-agents`, body);
    field(answer, 'id');
    return toSessionAgent(answer);
  },
  async updateSessionAgent(base: string, sessionAgentId: string, change: Loose): Promise<SessionAgent> {
    const answer = await patch<ServiceSessionAgent>(base, `/workspace/session-agents/${enc(sessionAgentId)}`, change);
    field(answer, 'id');
    return toSessionAgent(answer);
  },
  agentLibrarySummary(base: string, sessionId?: string | null): Promise<AgentLibrarySummary> {
    const query = sessionId ? `?${new URLSearchParams({ sessionId }).toString()}` : '';
    return get<AgentLibrarySummary>(base, `/workspace/agent-library/summary${query}`);
  },
  async agentCatalog(base: string): Promise<CatalogAgent[]> {
    return itemsOf<CatalogAgent>(await get(base, '/workspace/agent-catalog?stage=v1'));
  },
  async workspaceMembers(base: string): Promise<WorkspaceMember[]> {
    return itemsOf<WorkspaceMember>(await get(base, '/workspace/members'));
  },
};
