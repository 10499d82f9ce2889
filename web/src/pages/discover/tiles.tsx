// Display pieces of the discover dashboard: card, section header and tile.
import type { ReactNode } from 'react';

export function DiscoverCard({ children, testId }: { children: ReactNode; testId?: string }) {
  return (
    <div data-testid={testId} className="overflow-hidden rounded-xl border border-line bg-surface">
      {children}
    </div>
  );
}

export interface DiscoverSectionHeaderProps {
  icon: string;
  title: string;
  subtitle?: string;
}

export function DiscoverSectionHeader({ icon, title, subtitle }: DiscoverSectionHeaderProps) {
  return (
    <div className="flex items-center gap-2 px-4 pb-1 pt-3">
      <span aria-hidden>{icon}</span>
      <h2 className="flex-1 text-sm font-semibold text-ink">{title}</h2>
      {subtitle ? <span className="text-xs text-ink-mute">{subtitle}</span> : null}
    </div>
  );
}

export type TileTint = 'amber' | 'purple' | 'warn' | 'info' | 'brand' | 'slate';

const tints: Record<TileTint, string> = {
  amber: 'bg-amber-500/15 text-amber-600 dark:text-amber-400',
  purple: 'bg-purple-500/15 text-purple-600 dark:text-purple-400',
  warn: 'bg-warn/15 text-warn',
  info: 'bg-info-tint text-info',
  brand: 'bg-brand-tint text-brand',
  slate: 'bg-slate-500/15 text-slate-600 dark:text-slate-300',
};

export interface DiscoverTileProps {
  icon: string;
  tint: TileTint;
  label: string;
  sub: string;
  badge?: number;
  onClick: () => void;
  testId: string;
}

export function DiscoverTile({ icon, tint, label, sub, badge, onClick, testId }: DiscoverTileProps) {
  return (
    <button
      type="button"
      data-testid={testId}
      aria-label={label}
      title={label}
      className="flex w-full items-center gap-3 px-4 py-3 text-left hover:bg-surface-soft"
      onClick={onClick}
    >
      <span
        className={`flex h-9 w-9 shrink-0 items-center justify-center rounded-lg text-lg ${tints[tint]}`}
        aria-hidden
      >
        {icon}
      </span>
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm font-semibold text-ink">{label}</span>
        <span data-testid={`${testId}-sub`} className="line-clamp-2 block break-words text-xs text-ink-mute">
          {sub}
        </span>
      </span>
      {badge !== undefined ? (
        <span
          data-testid={`${testId}-badge`}
          className="flex h-[18px] min-w-[18px] shrink-0 items-center justify-center rounded-full bg-brand px-1 text-[10px] font-bold text-white"
        >
          {badge}
        </span>
      ) : null}
      <span className="shrink-0 text-ink-mute" aria-hidden>
        ›
      </span>
    </button>
  );
}
