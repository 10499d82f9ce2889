// Chips of the current chat's tasks, with a popover for the selected one.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { Task } from '../api';
import { useAppStore } from '../store/appStore';
import { useTexts } from '../store/text';
import { ScrollStrip } from '../shared/ui';
import { taskStatusDotClass } from './taskStatus';
import { shellTexts as T } from '../store/texts';

export const maxTaskChips = 8;

/**
 * Tasks that belong to another chat than the current one are left out, so a list written for a
 * chat the user has left never shows under the next one.
 */
export function chipTasks(tasks: readonly Task[], currentSessionId: string | null): Task[] {
  return tasks
    .filter((task) => task.sessionId === null || task.sessionId === undefined || task.sessionId === currentSessionId)
    .slice(0, maxTaskChips);
}

type TaskWithProgress = Task & { progress?: number };

export function InFlightTaskStrip() {
  const t = useTexts();
  const tasks = useAppStore((s) => s.tasks);
  const currentSessionId = useAppStore((s) => s.currentSessionId);
  const setTaskAuditId = useAppStore((s) => s.setTaskAuditId);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const stripRef = useRef<HTMLDivElement>(null);

  const chips = useMemo(() => chipTasks(tasks, currentSessionId), [tasks, currentSessionId]);
  const selected = chips.find((task) => task.id === selectedId) as TaskWithProgress | undefined;

  useEffect(() => {
    if (selectedId === null) return;
    const onDown = (event: MouseEvent) => {
      if (stripRef.current && event.target instanceof Node && stripRef.current.contains(event.target)) return;
      setSelectedId(null);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [selectedId]);

  if (chips.length === 0) return null;

  return (
    // Only the chips scroll: the label stays where it is (scrolled with them it slid under the rail).
    <div
      ref={stripRef}
      role="region"
      aria-live="polite"
      aria-label={t(T.inFlightTasks)}
      className="relative flex items-center gap-2 border-b border-surface-soft bg-surface px-3 py-1.5 md:pl-[calc(68px+0.75rem)]"
    >
      <span className="shrink-0 text-[10px] font-semibold uppercase text-ink-mute">{t(T.inFlight)}</span>
      <ScrollStrip className="flex min-w-0 flex-1 items-center gap-2">
        {chips.map((task) => {
          const isSelected = task.id === selectedId;
          return (
            <button
              key={task.id}
              type="button"
              data-testid="native-task-chip"
              title={task.title}
              aria-label={`${task.title} · ${task.status}`}
              aria-expanded={isSelected}
              onClick={() => setSelectedId(isSelected ? null : task.id)}
              className={`flex shrink-0 items-center gap-1.5 rounded-full border px-2 py-0.5 text-xs ${
                isSelected ? 'border-brand bg-brand text-white' : 'border-surface-soft text-ink'
              }`}
            >
              <span aria-hidden="true" className={`h-1.5 w-1.5 rounded-full ${taskStatusDotClass(task.status)}`} />
              <span className="max-w-[180px] truncate">{task.title}</span>
            </button>
          );
        })}
      </ScrollStrip>
      {selected ? (
        <div
          role="dialog"
          aria-label={t(T.taskDetails)}
          className="fixed left-3 z-[90] mt-1 w-[320px] rounded-xl border border-surface-soft bg-surface p-3 shadow-lg md:left-[calc(68px+0.75rem)]"
          style={{ top: stripRef.current ? stripRef.current.getBoundingClientRect().bottom : undefined }}
        >
          <div className="flex items-start justify-between gap-2">
            <div className="min-w-0">
              <div className="text-[10px] uppercase tracking-wide text-ink-mute">
                {selected.agent || 'AI'} · {selected.status}
              </div>
              <div className="mt-1 text-sm font-semibold text-ink">{selected.title}</div>
            </div>
            <button
              type="button"
              aria-label={t(T.closeTaskDetails)}
              onClick={() => setSelectedId(null)}
              className="h-6 w-6 rounded-md"
            >
              ×
            </button>
          </div>
          {typeof selected.progress === 'number' ? (
            <div
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={selected.progress}
              className="mt-2 h-1.5 rounded-full bg-surface-soft"
            >
              <div className="h-full rounded-full bg-brand" style={{ width: `${selected.progress}%` }} />
            </div>
          ) : null}
          <div className="mt-2 text-xs text-ink-mute">
            {t(T.started)}
            {new Date(selected.createdAt).toLocaleString()}
          </div>
          <button
            type="button"
            data-testid="native-task-audit-open"
            className="mt-3 w-full rounded-lg bg-brand px-3 py-1.5 text-xs font-semibold text-white"
            onClick={() => {
              setTaskAuditId(selected.id);
              setSelectedId(null);
            }}
          >
            {t(T.inspectTaskAudit)}
          </button>
        </div>
      ) : null}
    </div>
  );
}
