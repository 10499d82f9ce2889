import { DrawerShell } from './DrawerShell';

export function MembersDrawer() {
  return (
    <DrawerShell drawerKey="members">
      <div data-testid="native-members-drawer" />
    </DrawerShell>
  );
}
