// Renders through the shell with the registry's heading and width; the body comes with its own change.
import { DrawerShell } from './DrawerShell';

export function WorkflowDrawer() {
  return (
    <DrawerShell drawerKey="workflow">
      <div data-testid="native-workflow-drawer" />
    </DrawerShell>
  );
}
