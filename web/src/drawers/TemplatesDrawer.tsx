// Reusable starters (task, collaboration and approval-strategy templates) in one catalogue,
// narrowed by category chips and a search; Use starts a new chat from the template.
import { useMemo, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import { backendApi, describeError, exactly, queryRoots, sessionQueries, templateQueries } from '../api';
import type { Template } from '../api';
import { splitBilingualLabel, templatesCountTexts, templatesTexts, useAppStore, useLocale, useTexts } from '../store';
import { NoticeBox } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { DrawerShell } from './DrawerShell';
import { allCategories, categoryChips, filterTemplates, minutesOf } from './templates/catalogue';

const noTemplates: Template[] = [];

export function TemplatesDrawer() {
  const t = useTexts();
  const locale = useLocale();
  const navigate = useNavigate();
  const open = useAppStore((s) => s.openDrawer === 'templates');
  const backendUrl = useAppStore((s) => s.backendUrl);
  const currentProjectId = useAppStore((s) => s.currentProjectId);
  const setCurrent = useAppStore((s) => s.setCurrent);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);

  const [search, setSearch] = useState('');
  const [chip, setChip] = useState(allCategories);

  const catalogue = useQuery({ ...templateQueries.list(backendUrl), enabled: open });
  const templates = catalogue.data ?? noTemplates;
  const chips = useMemo(() => categoryChips(templates), [templates]);
  const chipLabel = (category: string) =>
    category === allCategories ? t(templatesTexts.all) : splitBilingualLabel(category, locale);
  const listed = filterTemplates(templates, chip, search, locale, chipLabel);

  // One start at a time; the title and the project are those of the moment Use was pressed.
  const start = useWrite({
    send: ({ id, title, project }: { id: string; title: string; project: string | null }) =>
      backendApi.useTemplate(backendUrl, id, { projectId: project ?? undefined, title }),
    settle: (result, { project }) =>
      setCurrent({ projectId: result.projectId || project || null, sessionId: result.sessionId, memberId: null }),
    refresh: (result) => [
      queryRoots.workspaceHome,
      exactly(sessionQueries.detail(backendUrl, result.sessionId).queryKey),
      exactly(sessionQueries.tasks(backendUrl, result.sessionId).queryKey),
    ],
    done: () => {
      setOpenDrawer(null);
      navigate('/chats');
    },
    success: (_result, { title }) => t(templatesCountTexts.started(title)),
    failure: (error) => t(templatesTexts.startFailed) + describeError(error),
  });
  const onUse = (template: Template) =>
    void start.run({ id: template.id, title: splitBilingualLabel(template.title, locale), project: currentProjectId });
  const starting = start.busy;

  let body;
  if (catalogue.isLoading) body = <NoticeBox text={t(templatesTexts.loading)} />;
  else if (catalogue.isError) body = <NoticeBox text={t(templatesTexts.failed)} danger />;
  else if (listed.length === 0) body = <NoticeBox text={t(templatesTexts.noMatch)} />;
  else
    body = (
      <ul className="space-y-2">
        {listed.map((template) => (
          <li
            key={template.id}
            data-testid="native-template-item"
            className="rounded-xl border border-line bg-surface p-3"
          >
            <div className="flex items-start justify-between gap-3">
              <div className="min-w-0">
                <div className="text-[13px] font-bold text-ink">{splitBilingualLabel(template.title, locale)}</div>
                <div className="text-[10px] uppercase tracking-wide text-ink-mute">{chipLabel(template.category)}</div>
              </div>
              <button
                type="button"
                data-testid="native-template-use"
                disabled={starting}
                onClick={() => onUse(template)}
                className="shrink-0 rounded-lg bg-brand px-3 py-1 text-xs font-semibold text-white disabled:opacity-60"
              >
                {t(starting ? templatesTexts.starting : templatesTexts.use)}
              </button>
            </div>
            {template.description ? (
              <p className="mt-1 text-xs text-ink-mute">{splitBilingualLabel(template.description, locale)}</p>
            ) : null}
            <p className="mt-2 text-[11px] text-ink-mute">
              {t(templatesCountTexts.minutes(minutesOf(template.estimatedDurationS)))} ·{' '}
              {t(templatesCountTexts.runs(new Intl.NumberFormat().format(template.usedCount)))}
            </p>
          </li>
        ))}
      </ul>
    );

  return (
    <DrawerShell drawerKey="templates">
      <div data-testid="native-templates-drawer" className="space-y-3">
        <input
          type="search"
          data-testid="native-template-search"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          placeholder={t(templatesTexts.search)}
          aria-label={t(templatesTexts.search)}
          className="w-full rounded-lg border border-line bg-surface px-3 py-2 text-sm text-ink"
        />
        <div className="flex flex-wrap gap-1.5">
          {chips.map((category) => {
            const selected = category === chip;
            return (
              <button
                key={category}
                type="button"
                data-testid="native-template-category"
                aria-pressed={selected}
                onClick={() => setChip(category)}
                className={
                  selected
                    ? 'rounded-full bg-brand px-3 py-1 text-xs font-semibold text-white'
                    : 'rounded-full border border-line px-3 py-1 text-xs text-ink-mute hover:text-brand'
                }
              >
                {chipLabel(category)}
              </button>
            );
          })}
        </div>
        {body}
      </div>
    </DrawerShell>
  );
}
