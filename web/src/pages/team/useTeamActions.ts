// The team page's five action flows: add an AI to the target group (from the catalogue or the workspace),
// hand it a task in that group's chat, open a direct chat with it, remove one from the group (behind a
// confirmation) and open its profile. Each change runs under a busy marker, refreshes what it touched and
// reports a failure as a toast with the failure's text.
import { useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import {
  agentQueries,
  backendApi,
  invalidateRoots,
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
  const queryClient = useQueryClient();
  const base = useAppStore((state) => state.backendUrl);
  const setCurrent = useAppStore((state) => state.setCurrent);

  const [busy, setBusy] = useState<string | null>(null);
  const [pendingRemoval, setPendingRemoval] = useState<SessionAgent | null>(null);

  const errorText = (error: unknown) => String(error);

  /** Refreshes what a change touched and waits for it. */
  const refreshLibrary = (sessionId: string, projectId?: string | null) =>
    invalidateRoots(
      queryClient,
      queryRoots.workspaceHome,
      agentQueries.boardBySession(base, sessionId).queryKey,
      queryRoots.agentLibrarySummary,
      queryRoots.workspaceMembers,
      ...(projectId ? [memoryQueries.items(base, projectId).queryKey] : []),
    );

  const run = async (marker: string, failure: BilingualText, job: () => Promise<void>) => {
    setBusy(marker);
    try {
      await job();
    } catch (error) {
      toast.error(t(failure) + errorText(error));
    } finally {
      setBusy(null);
    }
  };

  const addToGroup = async (draft: SessionAgentDraft) => {
    if (!group) return;
    await backendApi.addSessionAgent(base, group.id, draft);
    await refreshLibrary(group.id, targetProjectId);
  };

  const handToChat = (name: string) => {
    if (!group) return;
    prefillComposer(`@${name} `);
    setCurrent({ projectId: group.projectId, sessionId: group.id, memberId: null });
    navigate('/chats');
    toast.info(t(teamMessageInChatText(name)));
  };

  const openDirect = (marker: string, request: DirectSessionRequest, name: string) =>
    run(marker, T.directFailed, async () => {
      const answer = await backendApi.openDirectSession(base, request);
      const session = answer.session;
      setCurrent({ projectId: session.projectId, sessionId: session.id, memberId: request.memberId ?? null });
      await refreshLibrary(session.id, session.projectId);
      navigate('/chats');
      toast.success(t(teamOpenedChatText(name)));
    });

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
    const name = entry.agentName ?? '';
    void run(`add:${entry.id ?? ''}`, T.addFailed, async () => {
      await addToGroup(catalogDraft(entry));
      toast.success(t(teamJoinedText(name)));
    });
  };
  const onCatalogTask = (entry: CatalogAgent) => {
    if (needsGroup()) return;
    void run(`task:${entry.id ?? ''}`, T.taskFailed, async () => {
      await addToGroup(catalogDraft(entry));
      handToChat(entry.agentName ?? '');
    });
  };
  const onCatalogDirect = (entry: CatalogAgent) =>
    void openDirect(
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
    const name = member.name ?? '';
    void run(`member-add:${member.id ?? ''}`, T.addFailed, async () => {
      await addToGroup(memberDraft(member));
      toast.success(t(teamJoinedText(name)));
    });
  };
  const onMemberTask = (member: WorkspaceMember) => {
    if (needsGroup()) return;
    void run(`member-task:${member.id ?? ''}`, T.taskFailed, async () => {
      await addToGroup(memberDraft(member));
      handToChat(member.name ?? '');
    });
  };
  const onMemberDirect = (member: WorkspaceMember) =>
    void openDirect(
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
    void openDirect(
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
    if (needsGroup()) return;
    handToChat(agent.name);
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
    if (!agent || !group) return;
    void run(`remove:${agent.agentId}`, T.removeFailed, async () => {
      await backendApi.updateSessionAgent(base, agent.agentId, { status: 'ARCHIVED' });
      await refreshLibrary(group.id, targetProjectId);
      setPendingRemoval(null);
      toast.success(t(teamRemovedText(agent.name)));
    });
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
