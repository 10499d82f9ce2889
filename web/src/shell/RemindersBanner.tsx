// The single most urgent reminder as a button to the page that deals with it.
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import { approvalQueries } from '../api/queries';
import { useAppStore } from '../store/appStore';
import { useTexts } from '../store/text';
import { moreRemindersText, shellTexts as T } from '../store/texts';

export const reminderKinds = [
  'BLOCKED',
  'PERMISSION',
  'TEMP_GRANT',
  'PENDING',
  'BOUNDARY',
  'GOVERNANCE',
  'TEAM_GROWTH',
  'BOSS_BRIEF',
  'LIVE',
] as const;
export type ReminderKind = (typeof reminderKinds)[number];

export interface ReminderView {
  id: string;
  kind: string;
  message: string;
  count: number;
  sessionId?: string;
}

type Tint = 'brand' | 'warn' | 'danger' | 'info';

export const reminderKindStyles: Record<ReminderKind, { tint: Tint; icon: string }> = {
  LIVE: { tint: 'brand', icon: '●' },
  PENDING: { tint: 'warn', icon: '⏸' },
  BLOCKED: { tint: 'danger', icon: '✖' },
  BOUNDARY: { tint: 'warn', icon: '⚠' },
  GOVERNANCE: { tint: 'info', icon: '🛡' },
  BOSS_BRIEF: { tint: 'info', icon: '📰' },
  TEAM_GROWTH: { tint: 'brand', icon: '✦' },
  PERMISSION: { tint: 'danger', icon: '🔐' },
  TEMP_GRANT: { tint: 'danger', icon: '⏱' },
};

const tintClasses: Record<Tint, string> = {
  brand: 'bg-brand/10 text-brand border-brand/30',
  warn: 'bg-warn/10 text-warn border-warn/30',
  danger: 'bg-danger/10 text-danger border-danger/30',
  info: 'bg-info/10 text-info border-info/30',
};

function rank(kind: string): number {
  const index = (reminderKinds as readonly string[]).indexOf(kind);
  return index < 0 ? reminderKinds.length : index;
}

/** Most urgent first; equal kinds keep their order. */
export function sortReminders<T extends { kind: string }>(reminders: readonly T[]): T[] {
  return reminders
    .map((reminder, index) => ({ reminder, index }))
    .sort((a, b) => rank(a.reminder.kind) - rank(b.reminder.kind) || a.index - b.index)
    .map(({ reminder }) => reminder);
}

export function reminderTarget(reminder: ReminderView): string {
  switch (reminder.kind) {
    case 'BLOCKED':
    case 'PENDING':
      return '/approvals';
    case 'BOSS_BRIEF':
      return '/discover/boss-brief';
    case 'TEAM_GROWTH':
      return '/discover/team-growth';
    default:
      return reminder.sessionId ? `/sessions/${encodeURIComponent(reminder.sessionId)}/info` : '/discover';
  }
}

export function RemindersBanner() {
  const t = useTexts();
  const navigate = useNavigate();
  const base = useAppStore((s) => s.backendUrl);
  const query = useQuery({ ...approvalQueries.reminders(base), refetchInterval: 30_000 });
  const reminders = sortReminders((query.data ?? []) as ReminderView[]);
  if (reminders.length === 0) return null;
  const [top] = reminders;
  const more = reminders.length - 1;
  const style = reminderKindStyles[top.kind as ReminderKind] ?? reminderKindStyles.LIVE;
  const view = t(T.view);
  return (
    <button
      type="button"
      data-testid="native-reminders-banner"
      aria-label={`${top.message} · ${view}`}
      onClick={() => navigate(reminderTarget(top))}
      className={`flex w-full items-center gap-2 border-b px-4 py-1.5 text-left text-xs md:pl-[calc(68px+1rem)] ${tintClasses[style.tint]}`}
    >
      <span aria-hidden="true">{style.icon}</span>
      <span className="min-w-0 flex-1 truncate">{top.message}</span>
      {more > 0 ? <span>{t(moreRemindersText(more))}</span> : null}
      <span className="font-semibold">{view} →</span>
    </button>
  );
}
