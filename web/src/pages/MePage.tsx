// The account page: who is signed in, headline numbers, entry rows to the workspace drawers and
// sign-out behind a confirmation. It only reads; changes happen in the drawers it opens.
import { useEffect, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { useNavigate } from 'react-router-dom';
import { accountQueries, agentQueries, approvalQueries, connectorQueries, workspaceQueries } from '../api';
import type { WorkspaceMember, NotificationItem } from '../api';
import { meCountTexts, meTexts, useAppStore, useTexts } from '../store';
import { useSignOut } from '../shared/signOut';
import { MeGroup, MeRow } from './me/MeGroup';
import { SignOutDialog } from './me/SignOutDialog';
import {
  aiPeopleCount,
  connectorCounts,
  conversationsThisMonth,
  formatCount,
  groupRoomCount,
  runtimeReady,
  teamCount,
  unreadCount,
  userInitial,
  userName,
} from './me/meValues';

/** Secondary queries wait this long, so a quick pass through the tab costs only the first requests. */
export const meSecondaryDelayMs = 900;

const noMembers: WorkspaceMember[] = [];
const noNotifications: NotificationItem[] = [];

function useAfterDelay(ms: number): boolean {
  const [passed, setPassed] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setPassed(true), ms);
    return () => window.clearTimeout(timer);
  }, [ms]);
  return passed;
}

export function MePage() {
  const t = useTexts();
  const navigate = useNavigate();
  const backendUrl = useAppStore((s) => s.backendUrl);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);
  const late = useAfterDelay(meSecondaryDelayMs);

  const bootstrap = useQuery(accountQueries.bootstrap(backendUrl));
  const usage = useQuery(accountQueries.usage(backendUrl));
  const home = useQuery(workspaceQueries.home(backendUrl, 'me'));
  const members = useQuery({ ...workspaceQueries.members(backendUrl, 'me'), enabled: late });
  const library = useQuery({ ...agentQueries.librarySummary(backendUrl, 'me'), enabled: late });
  const notifications = useQuery({ ...approvalQueries.notifications(backendUrl, 'me'), enabled: late });
  const neural = useQuery({ ...workspaceQueries.neuralOverview(backendUrl, 'me'), enabled: late });
  const providers = useQuery({ ...connectorQueries.providers(backendUrl, 'me'), enabled: late });

  const [dialogOpen, setDialogOpen] = useState(false);
  // A second confirm, before the busy state has rendered or after the sign-out, is refused by the sign-out itself.
  const signOut = useSignOut({
    done: () => {
      navigate('/chats');
      setDialogOpen(false);
    },
  });
  const busy = signOut.busy;

  const user = bootstrap.data?.user;
  const conversations = conversationsThisMonth(usage.data);
  const teams = teamCount(home.data);
  const groupRooms = groupRoomCount(home.data);
  const aiPeople = aiPeopleCount(library.data, members.data ?? noMembers);
  const unread = unreadCount(notifications.data ?? noNotifications);
  const counts = connectorCounts(providers.data);
  const ready = runtimeReady(providers.data);
  const email = user?.email;

  const open = (key: Parameters<typeof setOpenDrawer>[0]) => () => setOpenDrawer(key);

  const confirmSignOut = () => void signOut.run();

  return (
    <div
      data-testid="native-me-tab-root"
      className="native-mobile-tab-page h-full overflow-y-auto bg-surface-bg pb-[calc(88px+env(safe-area-inset-bottom))] md:ml-[68px] md:pb-4"
    >
      <div className="mx-auto w-full max-w-[42rem] md:max-w-[64rem]">
        <section
          data-testid="native-me-profile-summary"
          className="flex items-center gap-4 border-b border-line bg-surface px-5 py-5"
        >
          <div
            aria-hidden="true"
            className="flex h-16 w-16 shrink-0 items-center justify-center rounded-2xl bg-gradient-to-br from-brand to-brand-dark text-2xl font-bold text-white"
          >
            {userInitial(user)}
          </div>
          <div className="min-w-0 flex-1">
            <h1 className="truncate text-lg font-bold text-ink">{userName(user, t(meTexts.you))}</h1>
            <p className="truncate text-sm text-ink-mute">{email ? email : t(meTexts.noEmail)}</p>
            <p className="truncate text-xs text-ink-mute">
              {conversations === undefined
                ? t(meTexts.usageLoading)
                : t(meCountTexts.conversations(formatCount(conversations)))}
            </p>
          </div>
        </section>

        <div className="flex flex-col gap-3 p-4">
          <div
            data-testid="native-me-headline-stats"
            className="grid grid-cols-3 divide-x divide-line rounded-2xl border border-line bg-surface"
          >
            {[
              { label: meTexts.teams, value: formatCount(teams) },
              { label: meTexts.aiPeople, value: formatCount(aiPeople) },
              {
                label: meTexts.thisMonth,
                value: conversations === undefined ? t(meTexts.noValue) : formatCount(conversations),
              },
            ].map((stat) => (
              <div key={stat.label.en} data-testid="native-me-headline-stat" className="min-w-0 px-3 py-3 text-center">
                <div className="truncate text-xs text-ink-mute">{t(stat.label)}</div>
                <div className="truncate text-[18px] font-bold text-ink">{stat.value}</div>
              </div>
            ))}
          </div>

          <MeGroup>
            <MeRow
              icon="◎"
              tint="brand"
              label={t(meTexts.companyGoals)}
              testId="native-me-open-company"
              onClick={open('company')}
            />
            <MeRow
              icon="👥"
              tint="info"
              label={t(meTexts.members)}
              value={aiPeople !== 0 ? t(meCountTexts.members(formatCount(aiPeople))) : undefined}
              subvalue={groupRooms > 0 ? t(meCountTexts.groupRooms(formatCount(groupRooms))) : undefined}
              testId="native-me-open-members"
              onClick={open('members')}
            />
          </MeGroup>

          <MeGroup>
            <MeRow
              icon="⌁"
              tint="brand"
              label={t(meTexts.connectors)}
              testId="native-me-open-connectors"
              onClick={open('connectors')}
            />
            <MeRow
              icon="⏱"
              tint="info"
              label={t(meTexts.schedules)}
              testId="native-me-open-schedules"
              onClick={open('schedules')}
            />
            <MeRow
              icon="⊟"
              tint="info"
              label={t(meTexts.templates)}
              testId="native-me-open-templates"
              onClick={open('templates')}
            />
            <MeRow
              icon="◈"
              tint="brand"
              label={t(meTexts.neural)}
              value={neural.data ? t(meCountTexts.signals(formatCount(neural.data.unreadSignals))) : undefined}
              testId="native-me-open-neural"
              onClick={open('neural')}
            />
          </MeGroup>

          <MeGroup>
            <MeRow
              icon="🔔"
              tint="amber"
              label={t(meTexts.notifications)}
              value={unread !== 0 ? t(meCountTexts.unread(formatCount(unread))) : t(meTexts.allCaughtUp)}
              testId="native-me-open-notifications"
              onClick={open('notifications')}
            />
            <MeRow
              icon="⚙"
              tint="slate"
              label={t(meTexts.settings)}
              value={t(meTexts.unified)}
              testId="native-me-open-settings"
              onClick={open('settings')}
            />
            <MeRow
              icon="↯"
              tint={ready === false ? 'warn' : 'brand'}
              label={t(meTexts.runtime)}
              value={
                ready === false
                  ? t(meCountTexts.connectors(formatCount(counts.configured), formatCount(counts.total)))
                  : t(meTexts.ready)
              }
              subvalue={t(meTexts.runtimeSub)}
              testId="native-me-platform-runtime"
              onClick={open('settings')}
            />
          </MeGroup>

          <MeGroup>
            <MeRow
              icon="←"
              tint="danger"
              danger
              label={t(busy ? meTexts.signingOut : meTexts.signOut)}
              testId="native-me-sign-out"
              onClick={() => setDialogOpen(true)}
            />
          </MeGroup>
        </div>
      </div>
      {dialogOpen ? (
        <SignOutDialog busy={busy} onCancel={() => setDialogOpen(false)} onConfirm={confirmSignOut} />
      ) : null}
    </div>
  );
}
