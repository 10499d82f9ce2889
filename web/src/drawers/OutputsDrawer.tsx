import { DrawerPlaceholder } from './DrawerPlaceholder';

export function OutputsDrawer() {
  return <DrawerPlaceholder drawerKey="artifacts" title="Outputs" titleZh="成果" />;
}
