// Renders through the shell with the registry's heading and width; the body comes with its own change.
import { DrawerShell } from './DrawerShell';

export function SchedulesDrawer() {
  return (
    <DrawerShell drawerKey="schedules">
      <div data-testid="native-schedules-drawer" />
    </DrawerShell>
  );
}
