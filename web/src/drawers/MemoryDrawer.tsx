import { DrawerShell } from './DrawerShell';

export function MemoryDrawer() {
  return (
    <DrawerShell drawerKey="memory">
      <div data-testid="native-memory-drawer" />
    </DrawerShell>
  );
}
