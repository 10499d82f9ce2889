import { DrawerShell } from './DrawerShell';

export function NotificationsDrawer() {
  return (
    <DrawerShell drawerKey="notifications">
      <div data-testid="native-notifications-drawer" />
    </DrawerShell>
  );
}
