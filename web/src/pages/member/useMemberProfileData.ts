// What the member profile shows, read from the cache: the member resolved from the route id and the current
// chat's board, its entries in the session memory, and the project's memories, tasks and outputs picked for it.
import { useMemo } from 'react';
import { useQuery } from '@tanstack/react-query';
import {
  agentQueries,
  artifactQueries,
  memoryQueries,
  sessionQueries,
  type Artifact,
  type MemoryItem,
  type Task,
} from '../../api';
import { useAppStore, useLocale } from '../../store';
import { buildSkillPackages } from './growth';
import {
  pickRelatedOutputs,
  pickRelatedTasks,
  readGrowthProfile,
  readSkillContract,
  readTrainingRecord,
  resolveMember,
} from './profile';

const emptyList: never[] = [];
const tasksPollMs = 5000;

export function useMemberProfileData(memberId: string) {
  const locale = useLocale();
  const base = useAppStore((state) => state.backendUrl);
  const sessionId = useAppStore((state) => state.currentSessionId);
  const projectId = useAppStore((state) => state.currentProjectId);

  const boardQuery = useQuery({ ...agentQueries.boardBySession(base, sessionId), enabled: Boolean(sessionId) });
  const memoryQuery = useQuery({ ...sessionQueries.memory(base, sessionId), enabled: Boolean(sessionId) });
  const itemsQuery = useQuery({ ...memoryQueries.memberProfile(base, projectId), enabled: Boolean(projectId) });
  const tasksQuery = useQuery({
    ...sessionQueries.tasks(base, sessionId),
    enabled: Boolean(sessionId),
    refetchInterval: tasksPollMs,
  });
  const artifactsQuery = useQuery({
    ...artifactQueries.memberProfile(base, projectId, sessionId),
    enabled: Boolean(sessionId || projectId),
  });

  const board = (sessionId ? boardQuery.data : undefined) ?? emptyList;
  const memory = sessionId ? memoryQuery.data : undefined;
  const resolved = useMemo(() => resolveMember(memberId, board, locale), [memberId, board, locale]);
  const lookupKeys = resolved?.lookupKeys ?? emptyList;
  const profile = resolved?.profile;

  const growthEntry = useMemo(() => readGrowthProfile(memory, lookupKeys), [memory, lookupKeys]);
  const contractEntry = useMemo(() => readSkillContract(memory, lookupKeys), [memory, lookupKeys]);
  const training = useMemo(() => readTrainingRecord(memory, lookupKeys), [memory, lookupKeys]);

  const items: MemoryItem[] = (projectId ? itemsQuery.data?.items : undefined) ?? emptyList;
  const tasks: Task[] = (sessionId ? tasksQuery.data : undefined) ?? emptyList;
  const artifacts: Artifact[] = artifactsQuery.data ?? emptyList;
  const relatedTasks = useMemo(() => (profile ? pickRelatedTasks(tasks, profile) : []), [tasks, profile]);
  // The page shows the head of each pick.
  const shownTasks = useMemo(() => relatedTasks.slice(0, 5), [relatedTasks]);
  const relatedOutputs = useMemo(
    () => (profile ? pickRelatedOutputs(artifacts, shownTasks, profile) : []),
    [artifacts, shownTasks, profile],
  );
  const packages = useMemo(
    () => (profile ? buildSkillPackages(profile, resolved?.professionId) : []),
    [profile, resolved?.professionId],
  );

  return {
    sessionId,
    projectId,
    resolved,
    profile,
    memory,
    growthEntry,
    contractEntry,
    training,
    items,
    shownTasks,
    shownOutputs: relatedOutputs.slice(0, 5),
    packages,
  };
}

export type MemberProfileData = ReturnType<typeof useMemberProfileData>;
