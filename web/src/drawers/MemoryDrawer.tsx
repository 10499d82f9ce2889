import { DrawerPlaceholder } from './DrawerPlaceholder';

export function MemoryDrawer() {
  return <DrawerPlaceholder drawerKey="memory" title="Memory" titleZh="记忆" />;
}
