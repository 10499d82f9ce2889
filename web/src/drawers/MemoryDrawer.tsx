// Project memory: figures, an add box and the list of items with Delete. The query runs whether
// the drawer is open or not (the layout keeps every drawer mounted), so opening it shows the cache.
import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { backendApi, describeError, memoryQueries, type MemoryItem } from '../api';
import { memoryDrawerTexts as T, useAppStore, useTexts } from '../store';
import { NoticeBox, StatTile } from '../shared/ui';
import { useWrite } from '../shared/useWrite';
import { DrawerShell } from './DrawerShell';
import { MemoryItemRow } from './MemoryItemRow';

export function MemoryDrawer() {
  const base = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const t = useTexts();
  const [text, setText] = useState('');

  const list = useQuery({ ...memoryQueries.items(base, projectId), enabled: Boolean(projectId) });
  const listKey = memoryQueries.items(base, projectId).queryKey;

  const save = useWrite({
    send: ({ project, draft }: { project: string; draft: string }) =>
      backendApi.createMemoryItem(base, project, {
        text: draft,
        memoryType: 'CUSTOM',
        visibility: 'PROJECT',
        sourceSessionId: sessionId ?? undefined,
        tags: ['native-client', 'manual'],
        metadata: { source: 'native-memory-drawer' },
      }),
    // Only what was saved is cleared: text typed while the save was on its way stays.
    settle: (_item, { draft }) => setText((current) => (current === draft ? '' : current)),
    refresh: (_item, { project }) => [memoryQueries.items(base, project).queryKey],
    success: () => t(T.saved),
    failure: (failure) => t(T.saveFailed) + describeError(failure),
  });

  // One delete at a time: every row's Delete waits while any runs.
  const remove = useWrite({
    send: (item: MemoryItem) => backendApi.deleteMemoryItem(base, item.id),
    refresh: () => [listKey],
    success: () => t(T.removed),
    failure: (failure) => t(T.deleteFailed) + describeError(failure),
  });

  if (!projectId) {
    return (
      <DrawerShell drawerKey="memory">
        <div data-testid="native-memory-drawer">
          <NoticeBox text={t(T.openChatFirst)} />
        </div>
      </DrawerShell>
    );
  }

  const items = list.data?.items ?? [];
  const summary = list.data?.summary;
  const canSave = text.trim() !== '' && !save.busy;

  let body;
  if (list.isPending) body = <NoticeBox text={t(T.loading)} />;
  else if (list.isError) body = <NoticeBox text={t(T.failed)} danger />;
  else if (items.length === 0) body = <NoticeBox text={t(T.empty)} />;
  else
    body = (
      <ul className="space-y-2">
        {items.map((item) => (
          <MemoryItemRow key={item.id} item={item} deleteDisabled={remove.busy} onDelete={remove.run} />
        ))}
      </ul>
    );

  return (
    <DrawerShell drawerKey="memory">
      <div data-testid="native-memory-drawer" className="space-y-4">
        <div className="grid grid-cols-4 gap-2">
          <StatTile label={t(T.total)} value={summary?.total ?? items.length} />
          <StatTile label={t(T.pinned)} value={summary?.pinned ?? 0} tone="brand" />
          <StatTile label={t(T.private)} value={summary?.privateCount ?? 0} />
          <StatTile label={t(T.pending)} value={summary?.pending ?? 0} />
        </div>
        <div className="space-y-2 rounded-lg border border-line p-3">
          <label htmlFor="native-memory-add-input" className="block text-xs font-semibold">
            {t(T.addMemory)}
          </label>
          <textarea
            id="native-memory-add-input"
            data-testid="native-memory-add-input"
            rows={3}
            value={text}
            placeholder={t(T.placeholder)}
            onChange={(event) => setText(event.target.value)}
            className="w-full resize-y rounded-md border border-line bg-surface px-2 py-1.5 text-sm text-ink placeholder:text-ink-mute focus:border-brand focus:outline-none"
          />
          <button
            type="button"
            data-testid="native-memory-add"
            disabled={!canSave}
            onClick={() => void save.run({ project: projectId, draft: text })}
            className="w-full rounded-md bg-brand px-3 py-2 text-sm font-semibold text-white disabled:opacity-50"
          >
            {save.busy ? t(T.saving) : t(T.save)}
          </button>
        </div>
        {body}
      </div>
    </DrawerShell>
  );
}
