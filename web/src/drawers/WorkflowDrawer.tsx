import { DrawerPlaceholder } from './DrawerPlaceholder';

export function WorkflowDrawer() {
  return <DrawerPlaceholder drawerKey="workflow" title="Workflow" titleZh="流程编排" />;
}
