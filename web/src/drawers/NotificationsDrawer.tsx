// The notifications list; its key is shared with the navigation's unread badge, whose refresh
// keeps this list fresh too.
import { useQuery } from '@tanstack/react-query';
import { approvalQueries } from '../api';
import { notificationsDrawerTexts as T, useAppStore, useTexts } from '../store';
import { DrawerShell } from './DrawerShell';
import { localDateTime } from './format';

function shown(value: unknown): string {
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
}

export function NotificationsDrawer() {
  const base = useAppStore((s) => s.backendUrl);
  const t = useTexts();
  const { data } = useQuery(approvalQueries.notificationsShared(base));
  const items = data ?? [];

  return (
    <DrawerShell drawerKey="notifications">
      <div data-testid="native-notifications-drawer">
        {items.length === 0 ? (
          <p className="py-8 text-center text-sm text-ink-mute">{t(T.quietDay)}</p>
        ) : (
          <ul className="space-y-2">
            {items.map((item) => {
              const body = shown(item.body);
              const when = localDateTime(item.createdAt);
              return (
                <li
                  key={item.id}
                  data-testid="native-notification-item"
                  className={`rounded-lg border border-line p-3 ${item.read ? 'bg-surface' : 'bg-brand-tint/60'}`}
                >
                  <div className="break-words text-[13px] font-semibold">{item.title}</div>
                  {body ? <div className="mt-0.5 break-words text-[11px] text-ink-mute">{body}</div> : null}
                  {when ? <div className="mt-1 text-[10px] text-ink-mute">{when}</div> : null}
                </li>
              );
            })}
          </ul>
        )}
      </div>
    </DrawerShell>
  );
}
