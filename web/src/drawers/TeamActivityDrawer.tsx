// What the team is sensing: the overview's pulse as subtitle and its figures.
import { useQuery } from '@tanstack/react-query';
import { workspaceQueries } from '../api';
import { drawerSubtitles, teamActivityDrawerTexts as T, useAppStore, useTexts } from '../store';
import { StatTile } from '../shared/ui';
import { DrawerShell } from './DrawerShell';

export function TeamActivityDrawer() {
  const base = useAppStore((s) => s.backendUrl);
  const t = useTexts();
  const { data } = useQuery(workspaceQueries.neuralOverviewShared(base));

  return (
    <DrawerShell drawerKey="neural" subtitle={data?.bossPulse || t(drawerSubtitles.neural)}>
      <div className="space-y-4">
        <div className="grid grid-cols-3 gap-2">
          <StatTile label={t(T.today)} value={data?.signalsToday ?? 0} />
          <StatTile label={t(T.unread)} value={data?.unreadSignals ?? 0} tone="brand" />
          <StatTile label={t(T.pinned)} value={data?.pulseMemoryCount ?? 0} />
        </div>
        <p className="text-xs leading-relaxed text-ink-mute">{t(T.explainer)}</p>
      </div>
    </DrawerShell>
  );
}
