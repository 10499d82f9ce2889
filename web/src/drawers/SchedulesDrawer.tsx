import { DrawerPlaceholder } from './DrawerPlaceholder';

export function SchedulesDrawer() {
  return <DrawerPlaceholder drawerKey="schedules" title="Scheduled tasks" titleZh="定时交办" />;
}
