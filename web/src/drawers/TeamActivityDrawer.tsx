import { DrawerShell } from './DrawerShell';

export function TeamActivityDrawer() {
  return <DrawerShell drawerKey="neural" />;
}
