// The AI team page: the target group's AI members, reusable workspace AI and the agent catalogue.
import { useEffect, useMemo, useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import {
  agentQueries,
  backendApi,
  queryRoots,
  memoryQueries,
  presetMemberCount,
  workspaceQueries,
  type CatalogAgent,
  type DirectSessionRequest,
  type SessionAgent,
  type SessionAgentDraft,
  type WorkspaceMember,
} from '../api';
import { splitBilingualLabel, useAppStore, useLocale, useTexts, useToast, type BilingualText } from '../store';
import {
  teamExistingAiText,
  teamJoinedText,
  teamJoinsText,
  teamMessageInChatText,
  teamOpenedChatText,
  teamRemovedText,
  teamRemoveTitleText,
  teamRepeatedText,
  teamSearchSummaryText,
  teamShowMoreText,
  teamSummaryText,
  teamTexts as T,
} from '../store/texts/team';
import { prefillComposer } from '../shared/composePrefill';
import { pickGroupSession } from '../shared/groupSession';
import {
  agentProfileId,
  boardMatches,
  boardSets,
  catalogLabel,
  catalogMatches,
  catalogSummary,
  categoryLabel,
  dedupeWorkspaceAi,
  groupCatalog,
  headerFigures,
  isInChat,
  libraryPageSize,
  liveCatalog,
  memberMatches,
  pageCatalog,
  searchQuery,
  sourceAgentIdOf,
} from './team/library';
import { BoardAgentRow, CatalogAgentRow, PresetTeamBoards, RowButton, WorkspaceMemberRow } from './team/TeamRows';

const seconds = (n: number) => n * 1000;
const emptyList: never[] = [];

/** The address of a member's profile; ids are encoded so "?", "/" or "../" stay part of the id. */
export function memberProfilePath(id: string): string {
  return `/team/${encodeURIComponent(id)}`;
}

function ShowMore({ testId, remaining, onMore }: { testId: string; remaining: number; onMore: () => void }) {
  const t = useTexts();
  if (remaining <= 0) return null;
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onMore}
      className="w-full rounded-xl border border-dashed border-line px-3 py-2 text-xs font-medium text-ink-mute hover:bg-surface-soft"
    >
      {t(teamShowMoreText(remaining))}
    </button>
  );
}

function SectionHeading({ children }: { children: string }) {
  return <h2 className="px-1 text-xs font-semibold uppercase tracking-wide text-ink-mute">{children}</h2>;
}

export function TeamPage() {
  const t = useTexts();
  const locale = useLocale();
  const toast = useToast();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const base = useAppStore((state) => state.backendUrl);
  const currentSessionId = useAppStore((state) => state.currentSessionId);
  const currentProjectId = useAppStore((state) => state.currentProjectId);
  const setCurrent = useAppStore((state) => state.setCurrent);

  const [search, setSearch] = useState('');
  const [boardShown, setBoardShown] = useState(libraryPageSize);
  const [existingShown, setExistingShown] = useState(libraryPageSize);
  const [catalogShown, setCatalogShown] = useState(libraryPageSize);
  const [busy, setBusy] = useState<string | null>(null);
  const [pendingRemoval, setPendingRemoval] = useState<SessionAgent | null>(null);

  const home = useQuery({ ...workspaceQueries.home(base), staleTime: seconds(20) });
  const group = pickGroupSession(home.data, currentSessionId, currentProjectId);
  const groupId = group?.id ?? null;
  const targetProjectId = group?.projectId || currentProjectId || undefined;
  const boardQuery = useQuery({ ...agentQueries.boardBySession(base, groupId), enabled: Boolean(groupId) });
  const catalogQuery = useQuery({ ...agentQueries.catalog(base), staleTime: seconds(60) });
  const membersQuery = useQuery({ ...workspaceQueries.members(base), staleTime: seconds(20) });
  const summaryQuery = useQuery({ ...agentQueries.librarySummaryForGroup(base, groupId), staleTime: seconds(20) });

  const board = (groupId ? boardQuery.data : undefined) ?? emptyList;
  const catalogData = catalogQuery.data ?? emptyList;
  const membersData = membersQuery.data ?? emptyList;

  const query = searchQuery(search);
  useEffect(() => {
    setBoardShown(libraryPageSize);
    setExistingShown(libraryPageSize);
    setCatalogShown(libraryPageSize);
  }, [query]);

  // Escape closes the removal confirmation, as it closes the drawers.
  useEffect(() => {
    if (!pendingRemoval) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setPendingRemoval(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [pendingRemoval]);

  const sets = useMemo(() => boardSets(board), [board]);
  const existing = useMemo(() => dedupeWorkspaceAi(membersData, sets), [membersData, sets]);
  const catalog = useMemo(() => liveCatalog(catalogData), [catalogData]);
  const searchedBoard = useMemo(() => board.filter((agent) => boardMatches(agent, query)), [board, query]);
  const searchedExisting = useMemo(() => existing.filter((member) => memberMatches(member, query)), [existing, query]);
  const searchedGroups = useMemo(
    () => groupCatalog(catalog.filter((entry) => catalogMatches(entry, query))),
    [catalog, query],
  );
  const searchedCatalogCount = searchedGroups.reduce((sum, entry) => sum + entry.entries.length, 0);
  const pagedGroups = useMemo(() => pageCatalog(searchedGroups, catalogShown), [searchedGroups, catalogShown]);
  const figures = headerFigures(summaryQuery.data, existing.length, catalog.length, presetMemberCount);
  const matches = searchedBoard.length + searchedExisting.length + searchedCatalogCount;

  const errorText = (error: unknown) => String(error);

  /** Refreshes what a change touched and waits for it. */
  const refreshLibrary = (sessionId: string, projectId?: string | null) =>
    Promise.all([
      queryClient.invalidateQueries({ queryKey: queryRoots.workspaceHome }),
      queryClient.invalidateQueries({ queryKey: agentQueries.boardBySession(base, sessionId).queryKey }),
      queryClient.invalidateQueries({ queryKey: queryRoots.agentLibrarySummary }),
      queryClient.invalidateQueries({ queryKey: queryRoots.workspaceMembers }),
      projectId
        ? queryClient.invalidateQueries({ queryKey: memoryQueries.items(base, projectId).queryKey })
        : Promise.resolve(),
    ]);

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

  const shownBoard = searchedBoard.slice(0, boardShown);
  const shownExisting = searchedExisting.slice(0, existingShown);
  const shownCatalogCount = pagedGroups.reduce((sum, entry) => sum + entry.entries.length, 0);

  return (
    <div data-testid="native-team-tab-root" className="native-mobile-tab-page md:pl-[68px]">
      <div className="mx-auto w-full max-w-[42rem] px-4 md:max-w-[64rem]">
        <header className="sticky top-0 z-10 -mx-4 border-b border-line bg-surface-bg/95 px-4 py-3 backdrop-blur">
          <h1 className="text-lg font-semibold text-ink">{t(T.title)}</h1>
          <p data-testid="native-team-summary" className="text-xs text-ink-mute">
            {query
              ? t(teamSearchSummaryText(matches, figures.joined, figures.addable))
              : t(teamSummaryText(figures.joined, figures.addable, board.length))}
          </p>
          {figures.repeated > 0 ? (
            <p data-testid="native-team-dedupe-state" className="text-xs text-ink-mute">
              {t(teamRepeatedText(figures.repeated))}
            </p>
          ) : null}
          {group ? (
            <p data-testid="native-team-target-group" className="truncate text-xs text-ink-soft">
              {t(T.targetGroup)} · {splitBilingualLabel(group.name, locale)}
            </p>
          ) : null}
        </header>

        <div className="space-y-4 py-4">
          <section
            data-testid="native-team-module-init-state"
            className="rounded-2xl border border-line bg-brand-tint px-4 py-3"
          >
            <p className="text-sm font-semibold text-ink">{t(T.introTitle)}</p>
            <p className="text-xs text-ink-soft">{t(T.introText)}</p>
          </section>

          <label className="flex items-center gap-2 rounded-xl border border-line bg-surface px-3 py-2">
            <span aria-hidden="true" className="text-ink-mute">
              ⌕
            </span>
            <input
              data-testid="native-team-library-search"
              type="search"
              value={search}
              placeholder={t(T.searchPlaceholder)}
              onChange={(event) => setSearch(event.target.value)}
              className="native-own-clear min-w-0 flex-1 bg-transparent text-sm text-ink outline-none placeholder:text-ink-mute"
            />
            {search ? (
              <button
                type="button"
                aria-label={t(T.clearSearch)}
                title={t(T.clearSearch)}
                onClick={() => setSearch('')}
                className="px-1 text-ink-mute hover:text-ink"
              >
                ×
              </button>
            ) : null}
          </label>

          {searchedBoard.length > 0 ? (
            <section className="space-y-2">
              <SectionHeading>{t(T.membersInChat)}</SectionHeading>
              <ul className="space-y-2">
                {shownBoard.map((agent) => (
                  <BoardAgentRow
                    key={agent.agentId}
                    agent={agent}
                    busy={busy}
                    removeLocked={board.length <= 1}
                    onProfile={onBoardProfile}
                    onDirect={onBoardDirect}
                    onTask={onBoardTask}
                    onRemove={onBoardRemove}
                  />
                ))}
              </ul>
              <ShowMore
                testId="native-team-board-load-more"
                remaining={searchedBoard.length - shownBoard.length}
                onMore={() => setBoardShown((n) => n + libraryPageSize)}
              />
            </section>
          ) : null}

          {searchedExisting.length > 0 ? (
            <section className="space-y-2">
              <SectionHeading>{t(teamExistingAiText(searchedExisting.length))}</SectionHeading>
              <ul className="space-y-2">
                {shownExisting.map((member, index) => (
                  <WorkspaceMemberRow
                    key={member.id ?? `member-${index}`}
                    member={member}
                    busy={busy}
                    onAdd={onMemberAdd}
                    onDirect={onMemberDirect}
                    onTask={onMemberTask}
                  />
                ))}
              </ul>
              <ShowMore
                testId="native-team-load-more"
                remaining={searchedExisting.length - shownExisting.length}
                onMore={() => setExistingShown((n) => n + libraryPageSize)}
              />
            </section>
          ) : null}

          {pagedGroups.map((entry) => (
            <section key={entry.category} data-category={entry.category} className="space-y-2">
              <SectionHeading>{categoryLabel(entry.category, locale)}</SectionHeading>
              <ul className="space-y-2">
                {entry.entries.map((agent, index) => (
                  <CatalogAgentRow
                    key={agent.id ?? `${entry.category}-${index}`}
                    entry={agent}
                    inChat={isInChat(agent, sets)}
                    busy={busy}
                    onAdd={onCatalogAdd}
                    onDirect={onCatalogDirect}
                    onTask={onCatalogTask}
                  />
                ))}
              </ul>
            </section>
          ))}
          <ShowMore
            testId="native-team-catalog-load-more"
            remaining={searchedCatalogCount - shownCatalogCount}
            onMore={() => setCatalogShown((n) => n + libraryPageSize)}
          />

          {query && matches === 0 ? (
            <section data-testid="native-team-no-match" className="py-8 text-center">
              <p className="text-sm font-semibold text-ink">{t(T.noMatchTitle)}</p>
              <p className="text-xs text-ink-mute">{t(T.noMatchText)}</p>
            </section>
          ) : null}

          {!query && catalog.length === 0 ? (
            <PresetTeamBoards board={board} onOpen={(id) => navigate(memberProfilePath(id))} />
          ) : null}
        </div>
      </div>

      {pendingRemoval ? (
        <div
          className="fixed inset-0 z-[100] flex items-end justify-center bg-black/40 md:items-center"
          onClick={(event) => {
            if (event.target === event.currentTarget) setPendingRemoval(null);
          }}
        >
          <div
            role="dialog"
            aria-modal="true"
            aria-labelledby="native-team-remove-title"
            data-testid="native-team-remove-dialog"
            className="w-full max-w-md rounded-t-2xl border border-line bg-surface p-5 shadow-xl md:rounded-2xl"
          >
            <h2 id="native-team-remove-title" className="text-base font-semibold text-ink">
              {t(teamRemoveTitleText(pendingRemoval.name))}
            </h2>
            <p className="mt-1 text-sm text-ink-soft">{t(T.removeText)}</p>
            <div className="mt-4 flex justify-end gap-2">
              <RowButton
                testId="native-team-remove-cancel"
                label={t(T.cancel)}
                onClick={() => setPendingRemoval(null)}
              />
              <RowButton
                testId="native-team-remove-confirm"
                label={t(busy === `remove:${pendingRemoval.agentId}` ? T.removing : T.remove)}
                tone="danger"
                onClick={onConfirmRemove}
              />
            </div>
          </div>
        </div>
      ) : null}
    </div>
  );
}
