// The growth dossier of an AI member: its training record, the project memories it should look at first, and
// how its tasks and outputs feed back into its growth.
import type { Artifact, MemoryItem, Task } from '../../api';
import { splitBilingualLabel, useAppStore, useLocale, useTexts } from '../../store';
import { memberCandidateText, memberTexts as T } from '../../store/texts/member';
import { formatLocalDate, taskBucket, type TrainingRecordView } from './profile';
import { cardClass, ProfileNoteList, ProfileStat, SmallButton } from './ProfileParts';

interface GrowthDossierProps {
  training: TrainingRecordView | undefined;
  priority: readonly MemoryItem[];
  shownTasks: readonly Task[];
  shownOutputs: readonly Artifact[];
  skillCount: number;
  onTrain: () => void;
}

export function GrowthDossier({
  training,
  priority,
  shownTasks,
  shownOutputs,
  skillCount,
  onTrain,
}: GrowthDossierProps) {
  const t = useTexts();
  const locale = useLocale();
  const setOpenDrawer = useAppStore((state) => state.setOpenDrawer);
  const setTaskAuditId = useAppStore((state) => state.setTaskAuditId);

  const counts = { done: 0, waiting: 0, failed: 0 };
  for (const task of shownTasks) {
    const bucket = taskBucket(task.status);
    if (bucket) counts[bucket] += 1;
  }
  const dateLocale = locale === 'zh' ? 'zh-CN' : 'en-US';
  const trainingDate = formatLocalDate(training?.updatedAt, dateLocale, true);

  return (
    <section data-testid="member-growth-dossier" className={cardClass}>
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold text-ink">{t(T.dossier)}</h2>
          <p className="text-xs text-ink-mute">{t(T.dossierText)}</p>
        </div>
        <SmallButton
          testId="member-growth-open-memory-map"
          label={t(T.memoryMap)}
          onClick={() => setOpenDrawer('memory')}
        />
      </div>
      <div className="grid grid-cols-3 gap-2">
        <ProfileStat label={t(T.training)} value={training ? 1 : 0} />
        <ProfileStat label={t(T.priority)} value={priority.length} />
        <ProfileStat label={t(T.skills)} value={skillCount} />
      </div>

      <div data-testid="member-growth-training-record" className="space-y-2 rounded-xl bg-surface-soft p-3">
        {training ? (
          <>
            <div className="flex flex-wrap items-baseline gap-2">
              <p className="text-xs font-semibold text-ink">{t(T.latestNote)}</p>
              {trainingDate ? <p className="text-[11px] text-ink-mute">{trainingDate}</p> : null}
            </div>
            <p className="text-sm text-ink-soft">{splitBilingualLabel(training.summaryText, locale)}</p>
            <ProfileNoteList title={t(T.alreadyKnows)} items={training.confirmedFacts.slice(0, 3)} />
            <ProfileNoteList title={t(T.needsClarity)} items={training.openQuestions.slice(0, 3)} />
          </>
        ) : (
          <div className="flex items-start gap-2">
            <div className="min-w-0 flex-1">
              <p className="text-xs font-semibold text-ink">{t(T.noTraining)}</p>
              <p className="text-xs text-ink-mute">{t(T.noTrainingText)}</p>
            </div>
            <SmallButton testId="member-growth-train-more" label={t(T.train)} onClick={onTrain} />
          </div>
        )}
      </div>

      <div className="space-y-2">
        <p className="text-xs font-semibold text-ink-soft">{t(T.priorityMemories)}</p>
        {priority.length > 0 ? (
          <ul className="space-y-1.5">
            {priority.slice(0, 4).map((item) => (
              <li key={item.id}>
                <button
                  type="button"
                  data-testid="member-growth-dossier-memory"
                  onClick={() => setOpenDrawer('memory')}
                  className="flex w-full items-center gap-2 rounded-xl border border-line px-3 py-2 text-left hover:bg-surface-soft"
                >
                  <span className="min-w-0 flex-1">
                    <span className="flex items-center gap-1.5 text-[10px] uppercase tracking-wide text-ink-mute">
                      <span>{item.type}</span>
                      {item.pinned ? <span className="text-brand">{t(T.pinned)}</span> : null}
                    </span>
                    <span className="block truncate text-sm font-medium text-ink">
                      {splitBilingualLabel(item.title || item.summary, locale)}
                    </span>
                    <span className="line-clamp-2 text-xs text-ink-soft">
                      {splitBilingualLabel(item.summary || item.content, locale)}
                    </span>
                  </span>
                  <span aria-hidden="true" className="text-ink-mute">
                    ›
                  </span>
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-xs text-ink-mute">{t(T.noPriority)}</p>
        )}
      </div>

      <div data-testid="member-growth-execution-feedback" className="space-y-2 rounded-xl bg-surface-soft p-3">
        <div className="flex items-start gap-2">
          <div className="min-w-0 flex-1">
            <p className="text-xs font-semibold text-ink">{t(T.executionFeedback)}</p>
            <p className="text-xs text-ink-mute">{t(T.executionText)}</p>
          </div>
          <SmallButton
            testId="member-growth-open-task-panel"
            label={t(T.outputs)}
            onClick={() => setOpenDrawer('artifacts')}
          />
        </div>
        <div className="grid grid-cols-3 gap-2">
          <ProfileStat label={t(T.done)} value={counts.done} />
          <ProfileStat label={t(T.waiting)} value={counts.waiting} />
          <ProfileStat label={t(T.failed)} value={counts.failed} />
        </div>
        {shownTasks.length > 0 ? (
          <ul className="space-y-1.5">
            {shownTasks.map((task) => {
              const date = formatLocalDate(task.finishedAt || task.createdAt, dateLocale, false);
              const line = [task.workPackageKind, date].filter(Boolean).join(' · ');
              return (
                <li key={task.id}>
                  <button
                    type="button"
                    data-testid="member-growth-execution-task"
                    data-task-id={task.id}
                    onClick={() => setTaskAuditId(task.id)}
                    className="flex w-full items-center gap-2 rounded-lg bg-surface px-3 py-2 text-left hover:bg-surface-soft"
                  >
                    <span className="min-w-0 flex-1">
                      <span className="block truncate text-sm text-ink">{splitBilingualLabel(task.title, locale)}</span>
                      {line ? <span className="block truncate text-[11px] text-ink-mute">{line}</span> : null}
                    </span>
                    <span className="shrink-0 text-[11px] font-medium text-ink-mute">{task.status}</span>
                  </button>
                </li>
              );
            })}
          </ul>
        ) : (
          <p className="text-xs text-ink-mute">{t(T.noExecution)}</p>
        )}
      </div>

      {shownTasks.length > 0 ? (
        <div
          data-testid="member-growth-training-candidate"
          className="flex items-start gap-2 rounded-xl border border-dashed border-line p-3"
        >
          <div className="min-w-0 flex-1">
            <p className="text-xs font-semibold text-ink">{t(T.trainingCandidate)}</p>
            <p className="text-xs text-ink-soft">{t(memberCandidateText(shownTasks[0].title))}</p>
          </div>
          <SmallButton testId="member-growth-training-candidate-action" label={t(T.candidateTrain)} onClick={onTrain} />
        </div>
      ) : null}

      {shownOutputs.length > 0 ? (
        <div className="space-y-1.5">
          <p className="text-xs font-semibold text-ink-soft">{t(T.recentOutputs)}</p>
          <ul className="space-y-1.5">
            {shownOutputs.map((artifact) => (
              <li key={artifact.id}>
                <button
                  type="button"
                  data-testid="member-growth-execution-artifact"
                  onClick={() => setOpenDrawer('artifacts')}
                  className="flex w-full items-center gap-2 rounded-lg border border-line px-3 py-2 text-left text-sm text-ink hover:bg-surface-soft"
                >
                  <span aria-hidden="true">📄</span>
                  <span className="min-w-0 flex-1 truncate">{splitBilingualLabel(artifact.title, locale)}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </section>
  );
}
