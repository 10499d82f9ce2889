// Today's recap: the date, the latest reports as wins, and sections without data behind
// them yet.
import type { ReactNode } from 'react';
import { useQuery } from '@tanstack/react-query';
import { workspaceQueries } from '../api';
import { recapTexts as T, useAppStore, useTexts } from '../store';
import { RecapFrame } from './recap/RecapFrame';

type BriefTint = 'brand' | 'warn' | 'info' | 'soft';

const strips: Record<BriefTint, string> = {
  brand: 'bg-brand-tint text-brand',
  warn: 'bg-warn/10 text-warn',
  info: 'bg-info-tint text-info',
  soft: 'bg-surface-soft text-ink',
};

export interface BriefSectionProps {
  icon: string;
  tint: BriefTint;
  label: string;
  children: ReactNode;
}

export function BriefSection({ icon, tint, label, children }: BriefSectionProps) {
  return (
    <section data-testid="native-brief-section" className="overflow-hidden rounded-xl border border-line bg-surface">
      <h2 className={`flex items-center gap-2 px-4 py-2 text-sm font-semibold ${strips[tint]}`}>
        <span aria-hidden>{icon}</span>
        {label}
      </h2>
      <div className="px-4 py-3 text-sm text-ink">{children}</div>
    </section>
  );
}

export function BossBriefPage() {
  const base = useAppStore((s) => s.backendUrl);
  const t = useTexts();
  const reports = useQuery(workspaceQueries.reportsShared(base)).data ?? [];
  const today = new Date().toLocaleDateString(undefined, {
    weekday: 'long',
    day: 'numeric',
    month: 'long',
    year: 'numeric',
  });
  const wins = reports.slice(0, 3);
  return (
    <RecapFrame testId="native-boss-brief-page" title={t(T.briefTitle)}>
      <p data-testid="native-brief-date" className="px-1 text-xs text-ink-mute">
        {today}
      </p>
      <BriefSection icon="🏆" tint="brand" label={t(T.wins)}>
        {wins.length > 0 ? (
          <ul className="flex flex-col gap-1">
            {wins.map((report) => (
              <li key={report.id} data-testid="native-brief-win" className="break-words">
                {`· ${report.title}`}
              </li>
            ))}
          </ul>
        ) : (
          <p className="italic text-ink-mute">{t(T.quietDay)}</p>
        )}
      </BriefSection>
      <BriefSection icon="⏸" tint="warn" label={t(T.waitingOnYou)}>
        <p>{t(T.checkApprovals)}</p>
      </BriefSection>
      <BriefSection icon="✦" tint="info" label={t(T.learned)}>
        <p className="italic text-ink-mute">{t(T.comingSoon)}</p>
      </BriefSection>
      <BriefSection icon="📂" tint="soft" label={t(T.outputs)}>
        <p>{t(T.outputsFixed)}</p>
      </BriefSection>
    </RecapFrame>
  );
}
