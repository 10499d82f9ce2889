import { DrawerPlaceholder } from './DrawerPlaceholder';

export function MembersDrawer() {
  return <DrawerPlaceholder drawerKey="members" title="Members" titleZh="成员" />;
}
