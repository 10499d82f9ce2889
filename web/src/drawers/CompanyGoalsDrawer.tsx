// Renders through the shell with the registry's heading and width; the body comes with its own change.
import { DrawerShell } from './DrawerShell';

export function CompanyGoalsDrawer() {
  return (
    <DrawerShell drawerKey="company">
      <div data-testid="native-company-drawer" />
    </DrawerShell>
  );
}
