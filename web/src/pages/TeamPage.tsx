// The AI team page: the target group's AI members, reusable workspace AI and the agent catalogue.
import { useEffect, useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import { agentQueries, presetMemberCount, workspaceQueries } from '../api';
import { splitBilingualLabel, useAppStore, useLocale, useTexts } from '../store';
import {
  teamExistingAiText,
  teamRemoveTitleText,
  teamRepeatedText,
  teamSearchSummaryText,
  teamShowMoreText,
  teamSummaryText,
  teamTexts as T,
} from '../store/texts/team';
import { pickGroupSession } from '../shared/groupSession';
import {
  boardMatches,
  boardSets,
  catalogMatches,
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
} from './team/library';
import { DecisionSheet } from '../shared/ui';
import { BoardAgentRow, CatalogAgentRow, PresetTeamBoards, WorkspaceMemberRow } from './team/TeamRows';
import { memberProfilePath, useTeamActions } from './team/useTeamActions';

const emptyList: never[] = [];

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
  const navigate = useNavigate();
  const base = useAppStore((state) => state.backendUrl);
  const currentSessionId = useAppStore((state) => state.currentSessionId);
  const currentProjectId = useAppStore((state) => state.currentProjectId);

  const [search, setSearch] = useState('');
  const [boardShown, setBoardShown] = useState(libraryPageSize);
  const [existingShown, setExistingShown] = useState(libraryPageSize);
  const [catalogShown, setCatalogShown] = useState(libraryPageSize);

  const home = useQuery(workspaceQueries.home(base, 'team'));
  const group = pickGroupSession(home.data, currentSessionId, currentProjectId);
  const groupId = group?.id ?? null;
  const targetProjectId = group?.projectId || currentProjectId || undefined;
  const boardQuery = useQuery({ ...agentQueries.boardBySession(base, groupId), enabled: Boolean(groupId) });
  const catalogQuery = useQuery(agentQueries.catalog(base, 'team'));
  const membersQuery = useQuery(workspaceQueries.members(base, 'team'));
  const summaryQuery = useQuery(agentQueries.librarySummaryForGroup(base, groupId, 'team'));

  const board = (groupId ? boardQuery.data : undefined) ?? emptyList;
  const catalogData = catalogQuery.data ?? emptyList;
  const membersData = membersQuery.data ?? emptyList;

  const query = searchQuery(search);
  useEffect(() => {
    setBoardShown(libraryPageSize);
    setExistingShown(libraryPageSize);
    setCatalogShown(libraryPageSize);
  }, [query]);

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

  const actions = useTeamActions({ group, targetProjectId, board });
  const { busy, pendingRemoval } = actions;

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
                    onProfile={actions.board.profile}
                    onDirect={actions.board.direct}
                    onTask={actions.board.task}
                    onRemove={actions.board.remove}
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
                    onAdd={actions.member.add}
                    onDirect={actions.member.direct}
                    onTask={actions.member.task}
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
                    onAdd={actions.catalog.add}
                    onDirect={actions.catalog.direct}
                    onTask={actions.catalog.task}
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
        <DecisionSheet
          testId="native-team-remove-dialog"
          headingId="native-team-remove-title"
          heading={t(teamRemoveTitleText(pendingRemoval.name))}
          note={t(T.removeText)}
          closeOnVeil
          cancel={{ label: t(T.cancel), testId: 'native-team-remove-cancel', onClick: actions.cancelRemoval }}
          confirm={{
            label: t(busy === `remove:${pendingRemoval.agentId}` ? T.removing : T.remove),
            disabled: busy === `remove:${pendingRemoval.agentId}`,
            testId: 'native-team-remove-confirm',
            tone: 'danger',
            onClick: actions.confirmRemoval,
          }}
        />
      ) : null}
    </div>
  );
}
