import { DrawerShell } from './DrawerShell';

export function SettingsDrawer() {
  return (
    <DrawerShell drawerKey="settings">
      <div data-testid="native-settings-drawer" />
    </DrawerShell>
  );
}
