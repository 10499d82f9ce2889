import { DrawerPlaceholder } from './DrawerPlaceholder';

export function TeamActivityDrawer() {
  return <DrawerPlaceholder drawerKey="neural" title="Team activity" titleZh="团队动态" />;
}
