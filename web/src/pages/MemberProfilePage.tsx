// One AI teammate: who it is, what it learned, its growth dossier, growth profile and skill packages.
import { useEffect, useMemo, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate, useParams } from 'react-router-dom';
import {
  agentQueries,
  artifactQueries,
  backendApi,
  invalidateRoots,
  memoryQueries,
  queryRoots,
  sessionQueries,
  type Artifact,
  type MemoryItem,
  type Task,
} from '../api';
import { prefillComposer } from '../shared/composePrefill';
import { useSessionMemoryWrite } from '../shared/sessionMemoryWrite';
import { splitBilingualLabel, textFor, useAppStore, useLocale, useTexts, useToast } from '../store';
import {
  contractReceiptText,
  contractReceiptTitle,
  contractSummaryFallback,
  growthDefaultPerspective,
  growthReceiptText,
  growthReceiptTitle,
  growthSummaryFallback,
  growthTexts as G,
  memberCandidateText,
  memberChatText,
  memberCountsText,
  memberOpenedChatText,
  memberTexts as T,
  memberTrainPrompt,
} from '../store/texts/member';
import {
  applyGrowthProfile,
  applySkillContract,
  buildSkillPackages,
  growthDraftFrom,
  type GrowthDraft,
} from './member/growth';
import { GrowthProfileSection, SkillPackagesSection } from './member/GrowthSections';
import {
  formatLocalDate,
  pickPriorityMemories,
  pickRelatedOutputs,
  pickRelatedTasks,
  readGrowthProfile,
  readSkillContract,
  readTrainingRecord,
  resolveMember,
  taskBucket,
} from './member/profile';

const emptyList: never[] = [];
const tasksPollMs = 5000;

function ProfileStat({ label, value }: { label: string; value: string | number }) {
  return (
    <div className="min-w-0 rounded-lg bg-surface-soft px-3 py-2">
      <div className="truncate text-[10px] uppercase tracking-wide text-ink-mute">{label}</div>
      <div className="text-lg font-bold text-ink">{value}</div>
    </div>
  );
}

function ProfileNoteList({ title, items }: { title: string; items: string[] }) {
  if (items.length === 0) return null;
  return (
    <div className="space-y-0.5">
      <p className="text-xs font-semibold text-ink-soft">{title}</p>
      <ul className="text-xs text-ink-soft">
        {items.map((item, index) => (
          <li key={`${index}-${item}`}>· {item}</li>
        ))}
      </ul>
    </div>
  );
}

function SmallButton({ testId, label, onClick }: { testId: string; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onClick}
      className="shrink-0 rounded-lg border border-line px-2.5 py-1 text-xs font-medium text-ink hover:bg-surface-soft"
    >
      {label}
    </button>
  );
}

const capitalize = (word: string) => (word ? word.charAt(0).toUpperCase() + word.slice(1) : word);
const cardClass = 'space-y-3 rounded-2xl border border-line bg-surface p-4';

export function MemberProfilePage() {
  const t = useTexts();
  const locale = useLocale();
  const toast = useToast();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { memberId = '' } = useParams();
  const base = useAppStore((state) => state.backendUrl);
  const sessionId = useAppStore((state) => state.currentSessionId);
  const projectId = useAppStore((state) => state.currentProjectId);
  const setCurrent = useAppStore((state) => state.setCurrent);
  const setOpenDrawer = useAppStore((state) => state.setOpenDrawer);
  const setTaskAuditId = useAppStore((state) => state.setTaskAuditId);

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

  // Drafts are refilled only when what was stored changes, so an unsaved edit survives a refetch.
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

  const [action, setAction] = useState<'dm' | 'group' | null>(null);
  const growthWrite = useSessionMemoryWrite();
  const contractWrite = useSessionMemoryWrite();

  const items: MemoryItem[] = (projectId ? itemsQuery.data?.items : undefined) ?? emptyList;
  const tasks: Task[] = (sessionId ? tasksQuery.data : undefined) ?? emptyList;
  const artifacts: Artifact[] = artifactsQuery.data ?? emptyList;
  const priority = useMemo(
    () => (profile ? pickPriorityMemories(items, profile, draft.pinnedOnly) : []),
    [items, profile, draft.pinnedOnly],
  );
  const relatedTasks = useMemo(() => (profile ? pickRelatedTasks(tasks, profile) : []), [tasks, profile]);
  // The page uses the first five of each pick.
  const shownTasks = useMemo(() => relatedTasks.slice(0, 5), [relatedTasks]);
  const relatedOutputs = useMemo(
    () => (profile ? pickRelatedOutputs(artifacts, shownTasks, profile) : []),
    [artifacts, shownTasks, profile],
  );
  const packages = useMemo(
    () => (profile ? buildSkillPackages(profile, resolved?.professionId) : []),
    [profile, resolved?.professionId],
  );

  if (!resolved || !profile) {
    return (
      <div
        data-testid="native-member-profile-page"
        className="px-4 py-16 text-center text-sm text-ink-mute md:pl-[68px]"
      >
        {t(T.notFound)}
      </div>
    );
  }

  const agent = resolved.boardAgent;
  const active = agent !== undefined && agent.state !== 'idle';
  const shownOutputs = relatedOutputs.slice(0, 5);
  const counts = { done: 0, waiting: 0, failed: 0 };
  for (const task of shownTasks) {
    const bucket = taskBucket(task.status);
    if (bucket) counts[bucket] += 1;
  }
  const helps = shownTasks.filter((task) => task.status === 'SUCCESS').length;
  const dateLocale = locale === 'zh' ? 'zh-CN' : 'en-US';
  const sectionText =
    splitBilingualLabel(training?.summaryText, locale) ||
    splitBilingualLabel(typeof memory?.summaryText === 'string' ? memory.summaryText : '', locale) ||
    t(T.noTrainingNote);
  const errorText = (error: unknown) => String(error);

  const train = () => {
    if (!sessionId) {
      toast.error(t(T.openChatFirst));
      return;
    }
    prefillComposer(t(memberTrainPrompt(profile.name)));
    setOpenDrawer('memory');
  };

  const openDirect = async () => {
    setAction('dm');
    try {
      const answer = await backendApi.openDirectSession(base, {
        projectId: projectId ?? undefined,
        memberId: profile.id,
        name: profile.name,
        roleTitle: profile.role,
        responsibility: profile.responsibility,
      });
      setCurrent({
        projectId: answer.session.projectId,
        sessionId: answer.session.id,
        memberId: answer.session.memberId || profile.id,
      });
      void invalidateRoots(queryClient, queryRoots.workspaceHome);
      navigate('/chats');
      toast.success(t(memberOpenedChatText(profile.name)));
    } catch (error) {
      toast.error(t(T.directFailed) + errorText(error));
    } finally {
      setAction(null);
    }
  };

  const addToGroup = async () => {
    if (!sessionId) {
      toast.error(t(T.openGroupFirst));
      return;
    }
    setAction('group');
    try {
      await backendApi.addSessionAgent(base, sessionId, {
        name: profile.name,
        roleTitle: profile.role,
        baseAgentId: profile.id,
        responsibility: profile.responsibility,
      });
      void invalidateRoots(
        queryClient,
        agentQueries.boardBySession(base, sessionId).queryKey,
        queryRoots.agentLibrarySummary,
      );
      toast.success(t(T.added));
    } catch (error) {
      toast.error(t(T.addFailed) + errorText(error));
    } finally {
      setAction(null);
    }
  };

  const receiptAgent = { sessionAgentId: agent?.agentId || profile.id, targetAgentName: profile.name };

  // Texts of both saves are taken in the locale of the moment the save starts.
  const saveGrowth = () => {
    const saved = draft;
    const at = locale;
    const chat = sessionId ?? '';
    return growthWrite.write(sessionId, t(T.openChatFirst), {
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
    if (!trimmed) return Promise.resolve();
    const first = packages[0];
    const at = locale;
    const chat = sessionId ?? '';
    return contractWrite.write(sessionId, t(T.openChatFirst), {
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

  const trainingDate = formatLocalDate(training?.updatedAt, dateLocale, true);
  const lastSync = formatLocalDate(contractEntry?.updatedAt, undefined, true);
  const stateWord = agent ? agent.state : 'idle';

  return (
    <div data-testid="native-member-profile-page" className="pb-16 md:pb-4 md:pl-[68px]">
      <div className="mx-auto w-full max-w-[42rem] px-4">
        <header className="sticky top-0 z-10 -mx-4 flex items-center gap-2 border-b border-line bg-surface-bg/95 px-4 py-3 backdrop-blur">
          <button
            type="button"
            aria-label={t(T.back)}
            onClick={() => navigate(-1)}
            className="rounded-lg px-2 text-xl text-ink hover:bg-surface-soft"
          >
            ‹
          </button>
          <h1 className="text-base font-semibold text-ink">{t(T.title)}</h1>
        </header>

        <div className="space-y-4 py-4">
          <section className="flex flex-col items-center gap-2 text-center">
            <span className="relative flex h-24 w-24 items-center justify-center rounded-3xl bg-brand-tint text-4xl font-bold text-brand-dark">
              {profile.avatar}
              {active ? (
                <span className="pulse-soft absolute right-1 top-1 h-4 w-4 rounded-full border-2 border-surface bg-brand" />
              ) : null}
            </span>
            <h2 data-testid="member-profile-name" className="text-xl font-semibold text-ink">
              {profile.name}
            </h2>
            <p data-testid="member-profile-role" className="text-sm text-ink-mute">
              {profile.role} · {profile.professionLabel}
            </p>
            {active && agent ? (
              <span className="inline-flex max-w-full items-center gap-1.5 rounded-full bg-brand-tint px-3 py-1 text-xs text-brand-dark">
                <span aria-hidden="true" className="pulse-soft h-2 w-2 shrink-0 rounded-full bg-brand" />
                <span className="truncate">
                  {t(T.running)}
                  {agent.currentTaskTitle ? ` · ${agent.currentTaskTitle}` : ''}
                </span>
              </span>
            ) : null}
          </section>

          {agent?.lastGrowth ? (
            <section className={cardClass}>
              <h2 className="text-sm font-semibold text-ink">{t(T.recentlyLearned)}</h2>
              <p className="text-sm text-ink-soft">✦ {agent.lastGrowth}</p>
            </section>
          ) : null}

          <section className={cardClass}>
            <div className="flex items-start gap-2">
              <div className="min-w-0 flex-1 space-y-1">
                <h2 className="text-sm font-semibold text-ink">{t(T.memoryTraining)}</h2>
                <p data-testid="member-training-text" className="text-sm text-ink-soft">
                  {sectionText}
                </p>
                <p className="text-xs text-ink-mute">{t(memberCountsText(priority.length, shownTasks.length))}</p>
              </div>
              <SmallButton testId="member-train-action" label={t(T.train)} onClick={train} />
            </div>
          </section>

          <section data-testid="member-growth-dossier" className={cardClass}>
            <div className="flex items-start gap-2">
              <div className="min-w-0 flex-1">
                <h2 className="text-sm font-semibold text-ink">{t(T.dossier)}</h2>
                <p className="text-xs text-ink-mute">{t(T.dossierText)}</p>
              </div>
              <SmallButton
                testId="member-growth-open-memory-map"
                label={t(T.memoryMap)}
                onClick={() => setOpenDrawer('memory')}
              />
            </div>
            <div className="grid grid-cols-3 gap-2">
              <ProfileStat label={t(T.training)} value={training ? 1 : 0} />
              <ProfileStat label={t(T.priority)} value={priority.length} />
              <ProfileStat label={t(T.skills)} value={packages.length} />
            </div>

            <div data-testid="member-growth-training-record" className="space-y-2 rounded-xl bg-surface-soft p-3">
              {training ? (
                <>
                  <div className="flex flex-wrap items-baseline gap-2">
                    <p className="text-xs font-semibold text-ink">{t(T.latestNote)}</p>
                    {trainingDate ? <p className="text-[11px] text-ink-mute">{trainingDate}</p> : null}
                  </div>
                  <p className="text-sm text-ink-soft">{splitBilingualLabel(training.summaryText, locale)}</p>
                  <ProfileNoteList title={t(T.alreadyKnows)} items={training.confirmedFacts.slice(0, 3)} />
                  <ProfileNoteList title={t(T.needsClarity)} items={training.openQuestions.slice(0, 3)} />
                </>
              ) : (
                <div className="flex items-start gap-2">
                  <div className="min-w-0 flex-1">
                    <p className="text-xs font-semibold text-ink">{t(T.noTraining)}</p>
                    <p className="text-xs text-ink-mute">{t(T.noTrainingText)}</p>
                  </div>
                  <SmallButton testId="member-growth-train-more" label={t(T.train)} onClick={train} />
                </div>
              )}
            </div>

            <div className="space-y-2">
              <p className="text-xs font-semibold text-ink-soft">{t(T.priorityMemories)}</p>
              {priority.length > 0 ? (
                <ul className="space-y-1.5">
                  {priority.slice(0, 4).map((item) => (
                    <li key={item.id}>
                      <button
                        type="button"
                        data-testid="member-growth-dossier-memory"
                        onClick={() => setOpenDrawer('memory')}
                        className="flex w-full items-center gap-2 rounded-xl border border-line px-3 py-2 text-left hover:bg-surface-soft"
                      >
                        <span className="min-w-0 flex-1">
                          <span className="flex items-center gap-1.5 text-[10px] uppercase tracking-wide text-ink-mute">
                            <span>{item.type}</span>
                            {item.pinned ? <span className="text-brand">{t(T.pinned)}</span> : null}
                          </span>
                          <span className="block truncate text-sm font-medium text-ink">
                            {splitBilingualLabel(item.title || item.summary, locale)}
                          </span>
                          <span className="line-clamp-2 text-xs text-ink-soft">
                            {splitBilingualLabel(item.summary || item.content, locale)}
                          </span>
                        </span>
                        <span aria-hidden="true" className="text-ink-mute">
                          ›
                        </span>
                      </button>
                    </li>
                  ))}
                </ul>
              ) : (
                <p className="text-xs text-ink-mute">{t(T.noPriority)}</p>
              )}
            </div>

            <div data-testid="member-growth-execution-feedback" className="space-y-2 rounded-xl bg-surface-soft p-3">
              <div className="flex items-start gap-2">
                <div className="min-w-0 flex-1">
                  <p className="text-xs font-semibold text-ink">{t(T.executionFeedback)}</p>
                  <p className="text-xs text-ink-mute">{t(T.executionText)}</p>
                </div>
                <SmallButton
                  testId="member-growth-open-task-panel"
                  label={t(T.outputs)}
                  onClick={() => setOpenDrawer('artifacts')}
                />
              </div>
              <div className="grid grid-cols-3 gap-2">
                <ProfileStat label={t(T.done)} value={counts.done} />
                <ProfileStat label={t(T.waiting)} value={counts.waiting} />
                <ProfileStat label={t(T.failed)} value={counts.failed} />
              </div>
              {shownTasks.length > 0 ? (
                <ul className="space-y-1.5">
                  {shownTasks.map((task) => {
                    const date = formatLocalDate(task.finishedAt || task.createdAt, dateLocale, false);
                    const line = [task.workPackageKind, date].filter(Boolean).join(' · ');
                    return (
                      <li key={task.id}>
                        <button
                          type="button"
                          data-testid="member-growth-execution-task"
                          data-task-id={task.id}
                          onClick={() => setTaskAuditId(task.id)}
                          className="flex w-full items-center gap-2 rounded-lg bg-surface px-3 py-2 text-left hover:bg-surface-soft"
                        >
                          <span className="min-w-0 flex-1">
                            <span className="block truncate text-sm text-ink">
                              {splitBilingualLabel(task.title, locale)}
                            </span>
                            {line ? <span className="block truncate text-[11px] text-ink-mute">{line}</span> : null}
                          </span>
                          <span className="shrink-0 text-[11px] font-medium text-ink-mute">{task.status}</span>
                        </button>
                      </li>
                    );
                  })}
                </ul>
              ) : (
                <p className="text-xs text-ink-mute">{t(T.noExecution)}</p>
              )}
            </div>

            {shownTasks.length > 0 ? (
              <div
                data-testid="member-growth-training-candidate"
                className="flex items-start gap-2 rounded-xl border border-dashed border-line p-3"
              >
                <div className="min-w-0 flex-1">
                  <p className="text-xs font-semibold text-ink">{t(T.trainingCandidate)}</p>
                  <p className="text-xs text-ink-soft">{t(memberCandidateText(shownTasks[0].title))}</p>
                </div>
                <SmallButton
                  testId="member-growth-training-candidate-action"
                  label={t(T.candidateTrain)}
                  onClick={train}
                />
              </div>
            ) : null}

            {shownOutputs.length > 0 ? (
              <div className="space-y-1.5">
                <p className="text-xs font-semibold text-ink-soft">{t(T.recentOutputs)}</p>
                <ul className="space-y-1.5">
                  {shownOutputs.map((artifact) => (
                    <li key={artifact.id}>
                      <button
                        type="button"
                        data-testid="member-growth-execution-artifact"
                        onClick={() => setOpenDrawer('artifacts')}
                        className="flex w-full items-center gap-2 rounded-lg border border-line px-3 py-2 text-left text-sm text-ink hover:bg-surface-soft"
                      >
                        <span aria-hidden="true">📄</span>
                        <span className="min-w-0 flex-1 truncate">{splitBilingualLabel(artifact.title, locale)}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            ) : null}
          </section>

          <GrowthProfileSection
            name={profile.name}
            draft={draft}
            saving={growthWrite.saving}
            onChange={(patch) => setDraft((current) => ({ ...current, ...patch }))}
            onSave={() => void saveGrowth()}
          />
          <SkillPackagesSection
            packages={packages}
            contractFound={contractEntry !== undefined}
            lastSync={lastSync}
            helps={helps}
            note={note}
            saving={contractWrite.saving}
            onNote={setNote}
            onSave={() => void saveContract()}
          />

          <div className="grid grid-cols-2 gap-2">
            <ProfileStat
              label={t(T.active)}
              value={`${Number((agent as { utilization?: unknown } | undefined)?.utilization) || 0}%`}
            />
            <ProfileStat label={t(T.state)} value={capitalize(stateWord)} />
          </div>

          <div className="grid gap-2 sm:grid-cols-2">
            <button
              type="button"
              data-testid="native-profile-direct-chat"
              disabled={action === 'dm'}
              onClick={() => void openDirect()}
              className="rounded-xl bg-brand px-4 py-2.5 text-sm font-semibold text-white hover:bg-brand-dark disabled:opacity-60"
            >
              <span aria-hidden="true">💬</span> {action === 'dm' ? t(T.opening) : t(memberChatText(profile.name))}
            </button>
            <button
              type="button"
              data-testid="native-profile-add-group"
              disabled={action === 'group'}
              onClick={() => void addToGroup()}
              className="rounded-xl border border-line px-4 py-2.5 text-sm font-semibold text-ink hover:bg-surface-soft disabled:opacity-60"
            >
              <span aria-hidden="true">👥</span> {action === 'group' ? t(T.adding) : t(T.addToGroup)}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
