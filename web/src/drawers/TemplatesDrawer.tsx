import { DrawerPlaceholder } from './DrawerPlaceholder';

export function TemplatesDrawer() {
  return <DrawerPlaceholder drawerKey="templates" title="Templates" titleZh="模板" />;
}
