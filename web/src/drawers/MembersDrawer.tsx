// The current project's profession team, with a pulsing dot on members working in this chat.
import { useQuery } from '@tanstack/react-query';
import { agentQueries, professionTeams, workspaceQueries } from '../api';
import { drawerShellTexts, membersDrawerTexts as T, useAppStore, useLocale, useTexts } from '../store';
import { DrawerShell } from './DrawerShell';

export function MembersDrawer() {
  const base = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const sessionId = useAppStore((s) => s.currentSessionId);
  const locale = useLocale();
  const t = useTexts();

  const home = useQuery(workspaceQueries.homeShared(base));
  const board = useQuery({ ...agentQueries.boardBySession(base, sessionId), enabled: Boolean(sessionId) });

  const project = projectId ? home.data?.projects.find((p) => p.id === projectId) : undefined;
  const team = project ? professionTeams[project.professionId] : undefined;
  const busy = new Set((board.data ?? []).filter((agent) => agent.state !== 'idle').map((agent) => agent.agentId));
  const subtitle = team ? (locale === 'zh' ? team.label.zh : team.label.en) : t(drawerShellTexts.noSubtitle);

  return (
    <DrawerShell drawerKey="members" subtitle={subtitle}>
      <div data-testid="native-members-drawer">
        {team ? (
          <ul className="space-y-2">
            {team.members.map((member) => (
              <li
                key={member.id}
                data-testid="native-member-item"
                className="flex items-center gap-3 rounded-lg border border-line p-2.5"
              >
                <div
                  aria-hidden="true"
                  className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-brand-tint font-bold text-brand-dark dark:text-brand"
                >
                  {member.avatar}
                </div>
                <div className="min-w-0 flex-1">
                  <div className="truncate text-sm font-semibold">{member.name}</div>
                  <div className="truncate text-xs text-ink-mute">
                    {(locale === 'zh' ? member.role.zh : member.role.en) || member.role.en}
                  </div>
                </div>
                {busy.has(member.id) ? (
                  <span
                    role="img"
                    aria-label={t(T.working)}
                    title={t(T.working)}
                    className="h-2.5 w-2.5 shrink-0 pulse-soft rounded-full bg-brand"
                  />
                ) : null}
              </li>
            ))}
          </ul>
        ) : (
          <p className="py-8 text-center text-sm text-ink-mute">{t(T.pickChatFirst)}</p>
        )}
      </div>
    </DrawerShell>
  );
}
