import { DrawerPlaceholder } from './DrawerPlaceholder';

export function NotificationsDrawer() {
  return <DrawerPlaceholder drawerKey="notifications" title="Notifications" titleZh="通知" />;
}
