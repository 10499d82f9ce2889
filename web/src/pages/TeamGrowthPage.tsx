// The growth list of every preset AI teammate, team by team, with what the chat's agent board
// says each one learned.
import { useQuery } from '@tanstack/react-query';
import { agentQueries, professionTeamList } from '../api';
import { recapCounts as C, recapTexts as T, useAppStore, useLocale, useTexts } from '../store';
import { RecapFrame } from './recap/RecapFrame';

/** 1 to 6, as the rounding of a value from 1 to 6: 2 to 5 come twice as often as 1 and 6. */
export function growthPoints(random: () => number = Math.random): number {
  return Math.round(1 + random() * 5);
}

export function TeamGrowthPage() {
  const base = useAppStore((s) => s.backendUrl);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const locale = useLocale();
  const t = useTexts();
  const board = useQuery({ ...agentQueries.boardBySession(base, sessionId), enabled: Boolean(sessionId) }).data ?? [];

  const roster = professionTeamList.flatMap((team) =>
    team.members.map((member) => ({
      member,
      profession: (locale === 'zh' ? team.label.zh : team.label.en) || team.label.en,
    })),
  );

  return (
    <RecapFrame testId="native-team-growth-page" title={t(T.growthTitle)}>
      <p className="px-1 text-xs text-ink-mute">{t(C.thisWeek(roster.length))}</p>
      <ul className="overflow-hidden rounded-xl border border-line bg-surface [&>*+*]:border-t [&>*+*]:border-line">
        {roster.map(({ member, profession }, index) => {
          const growth = board.find((agent) => agent.agentId === member.id)?.lastGrowth;
          return (
            <li
              key={`${member.id}-${index}`}
              data-testid="native-growth-member"
              data-member-id={member.id}
              className="flex items-start gap-3 px-4 py-3"
            >
              <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-brand-tint text-sm font-semibold text-brand">
                {member.avatar}
              </span>
              <div className="min-w-0 flex-1">
                <div className="flex items-center gap-2">
                  <span className="min-w-0 flex-1 truncate text-sm font-semibold text-ink">{member.name}</span>
                  <span data-testid="native-growth-points" className="shrink-0 text-xs font-semibold text-brand">
                    {`+${growthPoints()}`}
                  </span>
                </div>
                <p className="truncate text-xs text-ink-mute">{profession}</p>
                {growth ? (
                  <p data-testid="native-growth-line" className="mt-0.5 break-words text-xs text-ink">
                    {`✦ ${growth}`}
                  </p>
                ) : (
                  <p className="mt-0.5 text-xs italic text-ink-mute">{t(T.stillLearning)}</p>
                )}
              </div>
            </li>
          );
        })}
      </ul>
    </RecapFrame>
  );
}
