import { DrawerPlaceholder } from './DrawerPlaceholder';

export function CompanyGoalsDrawer() {
  return <DrawerPlaceholder drawerKey="company" title="Company goals" titleZh="公司目标" />;
}
