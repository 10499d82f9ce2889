export { RootLayout, ShellChrome } from './RootLayout';
export { TitleBar, BackendStatusPill, ActivityToggle } from './TitleBar';
export { InFlightTaskStrip, chipTasks, maxTaskChips } from './InFlightTaskStrip';
export { ActivityPanel } from './ActivityPanel';
export { PrimaryNavigation, PendingTabPlaceholder } from './PrimaryNavigation';
export { RemindersBanner, reminderKindStyles, reminderKinds, sortReminders, reminderTarget } from './RemindersBanner';
export type { ReminderKind, ReminderView } from './RemindersBanner';
export { primaryTabs, routeTab } from './primaryTabs';
export type { PrimaryTab, PrimaryTabId } from './primaryTabs';
export { pickGroupSession, warmTab, prefetchKey } from './prefetch';
export {
  closeAllOverlays,
  dispatchSoon,
  useGlobalShortcuts,
  focusChatSearchEvent,
  focusComposerEvent,
  handleGlobalKey,
} from './shortcuts';
export { windowTitleFor } from './windowTitle';
export { taskStatusDotClass } from './taskStatus';
export { formatClockTime } from './formatClockTime';
export { useBackendHealth, healthIntervalMs } from './health';
