import { DrawerPlaceholder } from './DrawerPlaceholder';

export function SettingsDrawer() {
  return <DrawerPlaceholder drawerKey="settings" title="Settings" titleZh="设置" />;
}
