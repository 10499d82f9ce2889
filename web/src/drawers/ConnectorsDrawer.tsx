// Renders through the shell with the registry's heading and width; the body comes with its own change.
import { DrawerShell } from './DrawerShell';

export function ConnectorsDrawer() {
  return (
    <DrawerShell drawerKey="connectors">
      <div data-testid="native-connectors-drawer" />
    </DrawerShell>
  );
}
