// The current project's company profile: vision, mission, values, priorities and goals, edited as
// a draft and saved whole into the project's pinned company-profile memory item.
import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { backendApi, describeError, exactly, memoryQueries, queryRoots, sessionQueries } from '../api';
import type { CompanyProfile, PriorityStatus } from '../api';
import { companyGoalsTexts as T, splitBilingualLabel, useAppStore, useLocale, useTexts } from '../store';
import { LabeledSection, NoticeBox } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { DrawerShell } from './DrawerShell';
import { addGoal, addPriority, addValue, priorityStatuses, setGoal, setPriority, setValue } from './companyGoals/draft';

const fieldClass = 'w-full rounded-lg border border-line bg-surface px-3 py-2 text-sm text-ink';
const linkClass = 'text-xs font-semibold text-brand hover:underline';
const statusTexts: Record<PriorityStatus, typeof T.now> = { now: T.now, next: T.next, later: T.later };

export function CompanyGoalsDrawer() {
  const t = useTexts();
  const locale = useLocale();
  const open = useAppStore((s) => s.openDrawer === 'company');
  const backendUrl = useAppStore((s) => s.backendUrl);
  const currentProjectId = useAppStore((s) => s.currentProjectId);
  const currentSessionId = useAppStore((s) => s.currentSessionId);

  const profile = useQuery({ ...memoryQueries.companyGoals(backendUrl, currentProjectId), enabled: open });
  const [draft, setDraft] = useState<CompanyProfile | null>(null);

  // The cache keeps an equal answer's reference, so only a new or changed profile replaces the edits.
  useEffect(() => {
    if (profile.data) setDraft(profile.data);
  }, [profile.data]);

  const show = (text: string | undefined) => splitBilingualLabel(text ?? '', locale);
  const edit = (change: (current: CompanyProfile) => CompanyProfile) =>
    setDraft((current) => (current ? change(current) : current));

  // The chat and project of the moment Save was pressed name what the save refreshes.
  const save = useWrite({
    send: ({ profile: edited, project }: { profile: CompanyProfile; project: string | null; chat: string | null }) =>
      backendApi.saveCompanyGoals(backendUrl, { ...edited, projectId: project ?? undefined }),
    settle: (saved) => setDraft(saved),
    refresh: (_saved, { project, chat }) => [
      queryRoots.nativeCompanyGoals,
      exactly(memoryQueries.items(backendUrl, project).queryKey),
      exactly(sessionQueries.detail(backendUrl, chat).queryKey),
    ],
    success: () => t(T.saved),
    failure: (error) => t(T.saveFailed) + describeError(error),
  });
  const onSave = () => {
    if (draft) void save.run({ profile: draft, project: currentProjectId, chat: currentSessionId });
  };

  let body;
  if (profile.isLoading) body = <NoticeBox text={t(T.loading)} />;
  else if (profile.isError) body = <NoticeBox text={t(T.failed)} danger />;
  else if (draft)
    body = (
      <div className="space-y-5">
        <LabeledSection label={t(T.vision)}>
          <textarea
            data-testid="native-company-vision"
            aria-label={t(T.vision)}
            rows={2}
            value={show(draft.vision)}
            onChange={(event) => edit((d) => ({ ...d, vision: event.target.value }))}
            className={fieldClass}
          />
        </LabeledSection>
        <LabeledSection label={t(T.mission)}>
          <textarea
            data-testid="native-company-mission"
            aria-label={t(T.mission)}
            rows={2}
            placeholder={t(T.missionPlaceholder)}
            value={show(draft.mission)}
            onChange={(event) => edit((d) => ({ ...d, mission: event.target.value }))}
            className={fieldClass}
          />
        </LabeledSection>
        <LabeledSection label={t(T.values)}>
          {draft.values.map((value, index) => (
            <input
              // Values have no ids; their position is their identity while the list only grows.
              key={index}
              data-testid="native-company-value"
              aria-label={`${t(T.values)} ${index + 1}`}
              value={show(value)}
              onChange={(event) => edit((d) => setValue(d, index, event.target.value))}
              className={fieldClass}
            />
          ))}
          <button
            type="button"
            data-testid="native-company-add-value"
            className={linkClass}
            onClick={() => edit((d) => addValue(d, t(T.newValue)))}
          >
            {t(T.addValue)}
          </button>
        </LabeledSection>
        <LabeledSection label={t(T.priorities)}>
          {draft.priorities.map((priority, index) => (
            <div
              key={`${priority.id}-${index}`}
              data-testid="native-company-priority"
              className="flex gap-2 rounded-lg border border-line bg-surface-soft p-2"
            >
              <select
                data-testid="native-company-priority-status"
                aria-label={`${t(T.priorities)} ${index + 1}`}
                value={priority.status}
                onChange={(event) =>
                  edit((d) => setPriority(d, index, { status: event.target.value as PriorityStatus }))
                }
                className="w-24 shrink-0 rounded-lg border border-line bg-surface px-2 py-2 text-xs text-ink dark:[color-scheme:dark]"
              >
                {priorityStatuses.map((status) => (
                  <option key={status} value={status}>
                    {t(statusTexts[status])}
                  </option>
                ))}
              </select>
              <input
                data-testid="native-company-priority-title"
                aria-label={`${t(T.priorities)} ${index + 1}`}
                value={show(priority.title)}
                onChange={(event) => edit((d) => setPriority(d, index, { title: event.target.value }))}
                className={`${fieldClass} min-w-0`}
              />
            </div>
          ))}
          <button
            type="button"
            data-testid="native-company-add-priority"
            className={linkClass}
            onClick={() => edit((d) => addPriority(d, t(T.newPriority)))}
          >
            {t(T.addPriority)}
          </button>
        </LabeledSection>
        <LabeledSection label={t(T.goals)}>
          {draft.goals.map((goal, index) => (
            <div
              key={`${goal.id}-${index}`}
              data-testid="native-company-goal"
              className="space-y-2 rounded-lg border border-line bg-surface-soft p-2"
            >
              <input
                data-testid="native-company-goal-title"
                aria-label={`${t(T.goals)} ${index + 1}`}
                value={show(goal.title)}
                onChange={(event) => edit((d) => setGoal(d, index, { title: event.target.value }))}
                className={fieldClass}
              />
              <input
                data-testid="native-company-goal-metric"
                aria-label={`${t(T.metric)} ${index + 1}`}
                placeholder={t(T.metric)}
                value={show(goal.metric)}
                onChange={(event) => edit((d) => setGoal(d, index, { metric: event.target.value }))}
                className={fieldClass}
              />
            </div>
          ))}
          <button
            type="button"
            data-testid="native-company-add-goal"
            className={linkClass}
            onClick={() => edit((d) => addGoal(d, t(T.newGoal)))}
          >
            {t(T.addGoal)}
          </button>
        </LabeledSection>
        <button
          type="button"
          data-testid="native-company-save"
          disabled={save.busy}
          onClick={onSave}
          className="w-full rounded-xl bg-brand px-3 py-2 text-sm font-semibold text-white disabled:opacity-60"
        >
          {t(save.busy ? T.saving : T.save)}
        </button>
      </div>
    );

  return (
    <DrawerShell drawerKey="company">
      <div data-testid="native-company-drawer">{body}</div>
    </DrawerShell>
  );
}
