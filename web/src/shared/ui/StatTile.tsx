// A soft tile with a small upper-case label over a large figure.
import type { ReactNode } from 'react';

export interface StatTileProps {
  label: string;
  value: ReactNode;
  tone?: 'brand' | 'ink';
}

export function StatTile({ label, value, tone = 'ink' }: StatTileProps) {
  return (
    <div className="min-w-0 rounded-lg bg-surface-soft px-3 py-2">
      <div className="truncate text-[9px] uppercase tracking-wide text-ink-mute">{label}</div>
      <div className={`text-xl font-bold ${tone === 'brand' ? 'text-brand' : 'text-ink'}`}>{value}</div>
    </div>
  );
}
