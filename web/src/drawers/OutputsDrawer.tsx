import { DrawerShell } from './DrawerShell';

export function OutputsDrawer() {
  return (
    <DrawerShell drawerKey="artifacts">
      <div data-testid="native-artifacts-drawer" />
    </DrawerShell>
  );
}
