// The Me page's rounded cards of entry rows.
import type { ReactNode } from 'react';

export function MeGroup({ children }: { children: ReactNode }) {
  return (
    <div className="divide-y divide-line overflow-hidden rounded-2xl border border-line bg-surface">{children}</div>
  );
}

export type MeTint = 'brand' | 'info' | 'amber' | 'slate' | 'warn' | 'danger';

const tintClasses: Record<MeTint, string> = {
  brand: 'bg-brand/10 text-brand',
  info: 'bg-info/10 text-info',
  amber: 'bg-amber-500/10 text-amber-600',
  slate: 'bg-slate-500/10 text-slate-500',
  warn: 'bg-warn/10 text-warn',
  danger: 'bg-danger/10 text-danger',
};

export interface MeRowProps {
  icon: string;
  tint: MeTint;
  label: string;
  value?: string;
  subvalue?: string;
  onClick: () => void;
  danger?: boolean;
  testId: string;
}

export function MeRow({ icon, tint, label, value, subvalue, onClick, danger = false, testId }: MeRowProps) {
  return (
    <button
      type="button"
      data-testid={testId}
      aria-label={label}
      title={label}
      onClick={onClick}
      className="flex w-full items-center gap-3 px-4 py-3 text-left hover:bg-surface-soft"
    >
      <span
        aria-hidden="true"
        className={`flex h-9 w-9 shrink-0 items-center justify-center rounded-xl text-base ${tintClasses[tint]}`}
      >
        {icon}
      </span>
      <span className="min-w-0 flex-1">
        <span className={`block truncate text-sm font-medium ${danger ? 'text-danger' : 'text-ink'}`}>{label}</span>
        {subvalue ? <span className="block truncate text-xs text-ink-mute">{subvalue}</span> : null}
      </span>
      {value ? <span className="max-w-[120px] shrink-0 truncate text-xs text-ink-mute">{value}</span> : null}
      {danger ? null : (
        <span aria-hidden="true" className="shrink-0 text-ink-mute">
          ›
        </span>
      )}
    </button>
  );
}
