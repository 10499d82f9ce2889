// The schedules drawer's presets, readiness rules and time format.
import type { BilingualText } from '../../store';
import type { Schedule, ScheduleHealth, ScheduleList } from '../../api';

export interface SchedulePreset {
  id: string;
  cron: string;
  label: BilingualText;
}

export const schedulePresets: readonly SchedulePreset[] = [
  { id: 'daily', cron: '0 9 * * *', label: { en: 'Every morning', zh: '每天早上' } },
  { id: 'weekday', cron: '0 9 * * 1-5', label: { en: 'Weekday mornings', zh: '工作日早上' } },
  { id: 'weekly', cron: '0 9 * * 1', label: { en: 'Every Monday', zh: '每周一' } },
];

export const defaultCron = schedulePresets[0]!.cron;

/** A missing answer counts as ready. */
export function scheduleStorageReady(list: ScheduleList | undefined, health: ScheduleHealth | undefined): boolean {
  return list?.storageReady !== false && health?.storageReady !== false;
}

export function scheduleRunnerReady(health: ScheduleHealth | undefined): boolean {
  const worker = health?.worker;
  return worker?.enabled !== false && worker?.started !== false && worker?.waitingForTables !== true;
}

export function activeCount(schedules: readonly Schedule[]): number {
  return schedules.filter((schedule) => schedule.enabled === true).length;
}

/** "—" for a missing or invalid time, else a short local date and time (month, day, hh:mm). */
export function formatScheduleTime(value: string | null | undefined): string {
  if (!value) return '—';
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '—';
  return new Intl.DateTimeFormat(undefined, {
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  }).format(date);
}

/** What a row shows under its prompt: the cron expression of a cron schedule, else its fire time. */
export function scheduleWhen(schedule: Schedule): string {
  return (schedule.triggerType === 'cron' ? schedule.cronExpr : schedule.fireAt) ?? '';
}
