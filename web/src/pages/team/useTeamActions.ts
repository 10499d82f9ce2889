// The team page's action flows: add an AI to the target group (from the catalogue or the workspace),
// hand it a task in that group's chat, open a direct chat with it, remove one from the group (behind a
// confirmation) and open its profile. Each change is a write under the page's one busy marker; it refreshes
// what it touched and reports a failure as a toast with the failure's text.
import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import {
  agentQueries,
  backendApi,
  memoryQueries,
  queryRoots,
  type CatalogAgent,
  type DirectSessionRequest,
  type Session,
  type SessionAgent,
  type SessionAgentDraft,
  type WorkspaceMember,
} from '../../api';
import { prefillComposer } from '../../shared/composePrefill';
import { useWrite } from '../../shared/useWrite';
import { useWriteMarker } from '../../shared/writeMarker';
import { splitBilingualLabel, useAppStore, useLocale, useTexts, useToast, type BilingualText } from '../../store';
import {
  teamJoinedText,
  teamJoinsText,
  teamMessageInChatText,
  teamOpenedChatText,
  teamRemovedText,
  teamTexts as T,
} from '../../store/texts/team';
import { agentProfileId, catalogLabel, catalogSummary, sourceAgentIdOf } from './library';

/** The address of a member's profile; ids are encoded so "?", "/" or "../" stay part of the id. */
export function memberProfilePath(id: string): string {
  return `/team/${encodeURIComponent(id)}`;
}

interface AddToGroup {
  marker: string;
  chat: Session;
  project: string | undefined;
  draft: SessionAgentDraft;
  name: string;
  /** "joined": the success toast; "task": hand the agent to the chat's composer. */
  then: 'joined' | 'task';
}

interface OpenDirect {
  marker: string;
  request: DirectSessionRequest;
  name: string;
}

interface RemoveFromGroup {
  agent: SessionAgent;
  chat: Session;
  project: string | undefined;
}

export interface TeamActionsInput {
  /** The group chat the actions target (none: adding and handing tasks ask for one first). */
  group: Session | undefined;
  targetProjectId: string | undefined;
  /** The target group's AI members. */
  board: readonly SessionAgent[];
}

export function useTeamActions({ group, targetProjectId, board }: TeamActionsInput) {
  const t = useTexts();
  const locale = useLocale();
  const toast = useToast();
  const navigate = useNavigate();
  const base = useAppStore((state) => state.backendUrl);
  const setCurrent = useAppStore((state) => state.setCurrent);

  const marker = useWriteMarker<string>();
  const busy = marker.marker;
  const [pendingRemoval, setPendingRemoval] = useState<SessionAgent | null>(null);

  const failed = (failure: BilingualText, error: unknown) => t(failure) + String(error);

  /** What a change touched, refreshed and waited for. */
  const libraryKeys = (sessionId: string, projectId?: string | null) => [
    queryRoots.workspaceHome,
    agentQueries.boardBySession(base, sessionId).queryKey,
    queryRoots.agentLibrarySummary,
    queryRoots.workspaceMembers,
    ...(projectId ? [memoryQueries.items(base, projectId).queryKey] : []),
  ];

  const handToChat = (name: string, chat: Session) => {
    prefillComposer(`@${name} `);
    setCurrent({ projectId: chat.projectId, sessionId: chat.id, memberId: null });
    navigate('/chats');
    toast.info(t(teamMessageInChatText(name)));
  };

  // Add and Task both place the agent in the target group; Task then hands it to the chat's composer.
  const add = useWrite({
    toasts: toast,
    marker: { on: marker, of: ({ marker: key }: AddToGroup) => key },
    send: ({ chat, draft }: AddToGroup) => backendApi.addSessionAgent(base, chat.id, draft),
    refresh: (_agent, { chat, project }) => libraryKeys(chat.id, project),
    done: (_agent, { chat, name, then }) => {
      if (then === 'task') handToChat(name, chat);
    },
    success: (_agent, { name, then }) => (then === 'task' ? undefined : t(teamJoinedText(name))),
    failure: (error, { then }) => failed(then === 'task' ? T.taskFailed : T.addFailed, error),
  });

  const direct = useWrite({
    toasts: toast,
    marker: { on: marker, of: ({ marker: key }: OpenDirect) => key },
    send: ({ request }: OpenDirect) => backendApi.openDirectSession(base, request),
    settle: ({ session }, { request }) =>
      setCurrent({ projectId: session.projectId, sessionId: session.id, memberId: request.memberId ?? null }),
    refresh: ({ session }) => libraryKeys(session.id, session.projectId),
    done: () => navigate('/chats'),
    success: (_answer, { name }) => t(teamOpenedChatText(name)),
    failure: (error) => failed(T.directFailed, error),
  });

  const remove = useWrite({
    toasts: toast,
    marker: { on: marker, of: ({ agent }: RemoveFromGroup) => `remove:${agent.agentId}` },
    send: ({ agent }: RemoveFromGroup) => backendApi.updateSessionAgent(base, agent.agentId, { status: 'ARCHIVED' }),
    refresh: (_agent, { chat, project }) => libraryKeys(chat.id, project),
    done: () => setPendingRemoval(null),
    success: (_agent, { agent }) => t(teamRemovedText(agent.name)),
    failure: (error) => failed(T.removeFailed, error),
  });

  const addToGroup = (marker: string, draft: SessionAgentDraft, name: string, then: AddToGroup['then']) => {
    if (group) void add.run({ marker, chat: group, project: targetProjectId, draft, name, then });
  };
  const openDirect = (marker: string, request: DirectSessionRequest, name: string) =>
    void direct.run({ marker, request, name });

  const needsGroup = () => {
    if (group) return false;
    toast.info(t(T.pickGroupFirst));
    return true;
  };

  const skillIds = (entry: CatalogAgent) =>
    Array.isArray(entry.recommendedSkillPackageIds) ? entry.recommendedSkillPackageIds : undefined;
  const catalogDraft = (entry: CatalogAgent): SessionAgentDraft => ({
    name: entry.agentName,
    roleTitle: catalogLabel(entry, locale),
    baseAgentId: entry.id,
    responsibility: catalogSummary(entry, locale),
    skillPackageIds: skillIds(entry),
  });
  const memberDraft = (member: WorkspaceMember): SessionAgentDraft => {
    const name = member.name ?? '';
    return {
      name,
      roleTitle: member.role || t(T.aiTeammate),
      baseAgentId: sourceAgentIdOf(member),
      responsibility: member.role || t(teamJoinsText(name)),
      skillPackageIds: [],
    };
  };

  const onCatalogAdd = (entry: CatalogAgent) => {
    if (needsGroup()) return;
    addToGroup(`add:${entry.id ?? ''}`, catalogDraft(entry), entry.agentName ?? '', 'joined');
  };
  const onCatalogTask = (entry: CatalogAgent) => {
    if (needsGroup()) return;
    addToGroup(`task:${entry.id ?? ''}`, catalogDraft(entry), entry.agentName ?? '', 'task');
  };
  const onCatalogDirect = (entry: CatalogAgent) =>
    openDirect(
      `dm:${entry.id ?? ''}`,
      {
        name: entry.agentName,
        roleTitle: catalogLabel(entry, locale),
        memberId: entry.id,
        responsibility: catalogSummary(entry, locale),
        skillPackageIds: skillIds(entry),
        projectId: targetProjectId,
      },
      entry.agentName ?? '',
    );

  const onMemberAdd = (member: WorkspaceMember) => {
    if (needsGroup()) return;
    addToGroup(`member-add:${member.id ?? ''}`, memberDraft(member), member.name ?? '', 'joined');
  };
  const onMemberTask = (member: WorkspaceMember) => {
    if (needsGroup()) return;
    addToGroup(`member-task:${member.id ?? ''}`, memberDraft(member), member.name ?? '', 'task');
  };
  const onMemberDirect = (member: WorkspaceMember) =>
    openDirect(
      `member-dm:${member.id ?? ''}`,
      {
        name: member.name,
        roleTitle: member.role,
        memberId: sourceAgentIdOf(member),
        responsibility: member.role,
        projectId: member.projectId || targetProjectId,
      },
      member.name ?? '',
    );

  const onBoardDirect = (agent: SessionAgent) =>
    openDirect(
      `dm:${agentProfileId(agent)}`,
      {
        name: agent.name,
        roleTitle: splitBilingualLabel(agent.lastGrowth, locale) || t(T.aiTeammate),
        memberId: agentProfileId(agent),
        responsibility: agent.lastGrowth,
        projectId: targetProjectId,
      },
      agent.name,
    );
  const onBoardTask = (agent: SessionAgent) => {
    if (!needsGroup() && group) handToChat(agent.name, group);
  };
  const onBoardRemove = (agent: SessionAgent) => {
    if (board.length <= 1) {
      toast.info(t(T.keepOne));
      return;
    }
    setPendingRemoval(agent);
  };
  const onConfirmRemove = () => {
    const agent = pendingRemoval;
    if (agent && group) void remove.run({ agent, chat: group, project: targetProjectId });
  };
  const onBoardProfile = (agent: SessionAgent) => {
    const id = agentProfileId(agent);
    if (group) setCurrent({ projectId: group.projectId, sessionId: group.id, memberId: id });
    navigate(memberProfilePath(id));
  };

  return {
    busy,
    pendingRemoval,
    cancelRemoval: () => setPendingRemoval(null),
    confirmRemoval: onConfirmRemove,
    catalog: { add: onCatalogAdd, task: onCatalogTask, direct: onCatalogDirect },
    member: { add: onMemberAdd, task: onMemberTask, direct: onMemberDirect },
    board: { profile: onBoardProfile, direct: onBoardDirect, task: onBoardTask, remove: onBoardRemove },
  };
}
