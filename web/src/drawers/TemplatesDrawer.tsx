// Renders through the shell with the registry's heading and width; the body comes with its own change.
import { DrawerShell } from './DrawerShell';

export function TemplatesDrawer() {
  return (
    <DrawerShell drawerKey="templates">
      <div data-testid="native-templates-drawer" />
    </DrawerShell>
  );
}
