// The member profile's header, hero with its training summary, and the strip of figures with its actions.
import type { SessionAgent } from '../../api';
import { useTexts } from '../../store';
import { memberChatText, memberCountsText, memberTexts as T } from '../../store/texts/member';
import type { MemberProfile } from './profile';
import { cardClass, ProfileStat, SmallButton } from './ProfileParts';

export function ProfileHeader({ onBack }: { onBack: () => void }) {
  const t = useTexts();
  return (
    <header className="sticky top-0 z-10 -mx-4 flex items-center gap-2 border-b border-line bg-surface-bg/95 px-4 py-3 backdrop-blur">
      <button
        type="button"
        aria-label={t(T.back)}
        onClick={onBack}
        className="rounded-lg px-2 text-xl text-ink hover:bg-surface-soft"
      >
        ‹
      </button>
      <h1 className="text-base font-semibold text-ink">{t(T.title)}</h1>
    </header>
  );
}

interface ProfileHeroProps {
  profile: MemberProfile;
  agent: SessionAgent | undefined;
  /** The training record's summary, else the session memory's, else the "no note yet" text. */
  sectionText: string;
  priorityCount: number;
  taskCount: number;
  onTrain: () => void;
}

export function ProfileHero({ profile, agent, sectionText, priorityCount, taskCount, onTrain }: ProfileHeroProps) {
  const t = useTexts();
  const active = agent !== undefined && agent.state !== 'idle';
  return (
    <>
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
            <p className="text-xs text-ink-mute">{t(memberCountsText(priorityCount, taskCount))}</p>
          </div>
          <SmallButton testId="member-train-action" label={t(T.train)} onClick={onTrain} />
        </div>
      </section>
    </>
  );
}

const capitalize = (word: string) => (word ? word.charAt(0).toUpperCase() + word.slice(1) : word);

interface ProfileActionsProps {
  profile: MemberProfile;
  agent: SessionAgent | undefined;
  action: 'dm' | 'group' | null;
  onDirect: () => void;
  onAddToGroup: () => void;
}

export function ProfileActions({ profile, agent, action, onDirect, onAddToGroup }: ProfileActionsProps) {
  const t = useTexts();
  const stateWord = agent ? agent.state : 'idle';
  return (
    <>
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
          onClick={onDirect}
          className="rounded-xl bg-brand px-4 py-2.5 text-sm font-semibold text-white hover:bg-brand-dark disabled:opacity-60"
        >
          <span aria-hidden="true">💬</span> {action === 'dm' ? t(T.opening) : t(memberChatText(profile.name))}
        </button>
        <button
          type="button"
          data-testid="native-profile-add-group"
          disabled={action === 'group'}
          onClick={onAddToGroup}
          className="rounded-xl border border-line px-4 py-2.5 text-sm font-semibold text-ink hover:bg-surface-soft disabled:opacity-60"
        >
          <span aria-hidden="true">👥</span> {action === 'group' ? t(T.adding) : t(T.addToGroup)}
        </button>
      </div>
    </>
  );
}
