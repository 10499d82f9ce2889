import { DrawerPlaceholder } from './DrawerPlaceholder';

export function ConnectorsDrawer() {
  return <DrawerPlaceholder drawerKey="connectors" title="Connected tools" titleZh="外部工具" />;
}
