// What the member profile changes: the growth profile and skill contract drafts (refilled only when what was
// stored changes, so an unsaved edit survives a refetch) and their saves into the session memory, Train, and
// the actions under one marker: a direct chat with the member and adding it to the current chat.
import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { agentQueries, backendApi, queryRoots, sessionQueries, type DirectSessionRequest } from '../../api';
import { prefillComposer } from '../../shared/composePrefill';
import { useSessionMemoryWrite } from '../../shared/sessionMemoryWrite';
import { useWrite } from '../../shared/useWrite';
import { useWriteMarker } from '../../shared/writeMarker';
import { textFor, useAppStore, useLocale, useTexts, useToast } from '../../store';
import {
  contractReceiptText,
  contractReceiptTitle,
  contractSummaryFallback,
  growthDefaultPerspective,
  growthReceiptText,
  growthReceiptTitle,
  growthSummaryFallback,
  growthTexts as G,
  memberOpenedChatText,
  memberTexts as T,
  memberTrainPrompt,
} from '../../store/texts/member';
import { applyGrowthProfile, applySkillContract, growthDraftFrom, type GrowthDraft } from './growth';
import type { MemberProfileData } from './useMemberProfileData';

type Action = 'dm' | 'group';

export function useMemberProfileActions({
  sessionId,
  projectId,
  resolved,
  profile,
  growthEntry,
  contractEntry,
  packages,
}: MemberProfileData) {
  const t = useTexts();
  const locale = useLocale();
  const toast = useToast();
  const navigate = useNavigate();
  const base = useAppStore((state) => state.backendUrl);
  const setCurrent = useAppStore((state) => state.setCurrent);
  const setOpenDrawer = useAppStore((state) => state.setOpenDrawer);

  const [draft, setDraft] = useState<GrowthDraft>(() => growthDraftFrom(growthEntry));
  const growthStamp = `${String(growthEntry?.updatedAt ?? '')}\n${String(growthEntry?.perspectiveLabel ?? '')}\n${profile?.id ?? ''}`;
  useEffect(() => {
    setDraft(growthDraftFrom(growthEntry));
    // eslint-disable-next-line react-hooks/exhaustive-deps -- refilled by what was stored, not by every refetch
  }, [growthStamp]);
  const [note, setNote] = useState(() => (typeof contractEntry?.note === 'string' ? contractEntry.note : ''));
  const contractStamp = `${String(contractEntry?.updatedAt ?? '')}\n${String(contractEntry?.note ?? '')}\n${profile?.id ?? ''}`;
  useEffect(() => {
    setNote(typeof contractEntry?.note === 'string' ? contractEntry.note : '');
    // eslint-disable-next-line react-hooks/exhaustive-deps -- as above
  }, [contractStamp]);

  const growthWrite = useSessionMemoryWrite();
  const contractWrite = useSessionMemoryWrite();
  const marker = useWriteMarker<Action>();
  const action = marker.marker;
  const failed = (failure: typeof T.directFailed, error: unknown) => t(failure) + String(error);

  // The home is refreshed without waiting: the chat opens at once.
  const direct = useWrite({
    toasts: toast,
    marker: { on: marker, of: (): Action => 'dm' },
    send: ({ request }: { request: DirectSessionRequest; profileId: string; name: string }) =>
      backendApi.openDirectSession(base, request),
    settle: ({ session }, { profileId }) =>
      setCurrent({ projectId: session.projectId, sessionId: session.id, memberId: session.memberId || profileId }),
    refresh: () => [queryRoots.workspaceHome],
    background: true,
    done: () => navigate('/chats'),
    success: (_answer, { name }) => t(memberOpenedChatText(name)),
    failure: (error) => failed(T.directFailed, error),
  });

  const join = useWrite({
    toasts: toast,
    marker: { on: marker, of: (): Action => 'group' },
    send: ({ chat, profileId, name, role, responsibility }: JoinChat) =>
      backendApi.addSessionAgent(base, chat, { name, roleTitle: role, baseAgentId: profileId, responsibility }),
    refresh: (_agent, { chat }) => [agentQueries.boardBySession(base, chat).queryKey, queryRoots.agentLibrarySummary],
    background: true,
    success: () => t(T.added),
    failure: (error) => failed(T.addFailed, error),
  });

  const train = () => {
    if (!profile) return;
    if (!sessionId) {
      toast.error(t(T.openChatFirst));
      return;
    }
    prefillComposer(t(memberTrainPrompt(profile.name)));
    setOpenDrawer('memory');
  };

  const openDirect = () => {
    if (!profile) return;
    void direct.run({
      request: {
        projectId: projectId ?? undefined,
        memberId: profile.id,
        name: profile.name,
        roleTitle: profile.role,
        responsibility: profile.responsibility,
      },
      profileId: profile.id,
      name: profile.name,
    });
  };

  const addToGroup = () => {
    if (!profile) return;
    if (!sessionId) {
      toast.error(t(T.openGroupFirst));
      return;
    }
    void join.run({
      chat: sessionId,
      profileId: profile.id,
      name: profile.name,
      role: profile.role,
      responsibility: profile.responsibility,
    });
  };

  const agent = resolved?.boardAgent;
  const receiptAgent = { sessionAgentId: agent?.agentId || profile?.id || '', targetAgentName: profile?.name ?? '' };

  // Texts of both saves are taken in the locale of the moment the save starts.
  const saveGrowth = () => {
    if (!profile) return;
    const saved = draft;
    const at = locale;
    const chat = sessionId ?? '';
    void growthWrite.write(sessionId, t(T.openChatFirst), {
      change: (current) =>
        applyGrowthProfile(current, saved, {
          profile,
          now: new Date(),
          defaultPerspective: textFor(growthDefaultPerspective(profile.name), at),
          summaryFallback: textFor(growthSummaryFallback(profile.name), at),
        }),
      receipt: {
        title: textFor(growthReceiptTitle(profile.name), at),
        text: textFor(growthReceiptText(profile.name), at),
        workPackageKind: 'memory_training',
        ...receiptAgent,
        toolName: 'varnu-agent-growth-profile',
        source: 'varnu-native-member-profile',
        status: 'SUCCESS',
      },
      refresh: [
        sessionQueries.memory(base, chat).queryKey,
        agentQueries.boardBySession(base, chat).queryKey,
        sessionQueries.detail(base, chat).queryKey,
      ],
      success: textFor(G.saved, at),
      failure: textFor(G.saveFailed, at),
    });
  };

  const saveContract = () => {
    const trimmed = note.trim();
    if (!profile || !trimmed) return;
    const first = packages[0];
    const at = locale;
    const chat = sessionId ?? '';
    void contractWrite.write(sessionId, t(T.openChatFirst), {
      change: (current) =>
        applySkillContract(current, trimmed, first, {
          profile,
          now: new Date(),
          summaryFallback: textFor(contractSummaryFallback(profile.name), at),
        }),
      receipt: {
        title: textFor(contractReceiptTitle(profile.name), at),
        text: textFor(contractReceiptText(profile.name, trimmed), at),
        workPackageKind: 'workflow_node',
        ...receiptAgent,
        skillPackageIds: packages.map((entry) => entry.id),
        skillPackageLabels: packages.map((entry) => entry.label),
        activatedSkillPackageIds: [first.id],
        activatedSkillPackageLabels: [first.label],
        routeReason: textFor(G.routeReason, at),
        toolName: 'varnu-agent-skill-contract-edit',
        source: 'varnu-native-member-profile',
        status: 'SUCCESS',
      },
      refresh: [
        sessionQueries.memory(base, chat).queryKey,
        sessionQueries.detail(base, chat).queryKey,
        sessionQueries.tasks(base, chat).queryKey,
      ],
      success: textFor(G.contractSaved, at),
      failure: textFor(G.contractFailed, at),
    });
  };

  return {
    draft,
    changeDraft: (patch: Partial<GrowthDraft>) => setDraft((current) => ({ ...current, ...patch })),
    note,
    setNote,
    action,
    growthSaving: growthWrite.saving,
    contractSaving: contractWrite.saving,
    train,
    openDirect,
    addToGroup,
    saveGrowth,
    saveContract,
  };
}

interface JoinChat {
  chat: string;
  profileId: string;
  name: string;
  role: string;
  responsibility: string | undefined;
}
