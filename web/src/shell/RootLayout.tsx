// The frame of every signed-in page: chrome, page outlet, navigation and every drawer.
import { useEffect } from 'react';
import { Outlet, useLocation } from 'react-router-dom';
import {
  CompanyGoalsDrawer,
  ConnectorsDrawer,
  MembersDrawer,
  MemoryDrawer,
  NotificationsDrawer,
  OutputsDrawer,
  SchedulesDrawer,
  SettingsDrawer,
  TaskAuditDrawer,
  TeamActivityDrawer,
  TemplatesDrawer,
  WorkflowDrawer,
} from '../drawers';
import { NativeFileDrop } from '../drop';
import { setWindowTitle } from '../native/nativeBridge';
import { useFocusInView } from '../shared/ui';
import { ScreenReaderAnnouncer } from '../store/announce';
import { useTexts } from '../store/text';
import { useToastRegistration } from '../store/toast';
import { ActivityPanel } from './ActivityPanel';
import { revealInSight } from './focusInSight';
import { useBackendHealth } from './health';
import { InFlightTaskStrip } from './InFlightTaskStrip';
import { PrimaryNavigation } from './PrimaryNavigation';
import { RemindersBanner } from './RemindersBanner';
import { useGlobalShortcuts, useKeyboardNavMarker } from './shortcuts';
import { shellTexts as T } from '../store/texts';
import { TitleBar } from './TitleBar';
import { usePulseClock } from './pulseClock';
import { windowTitleFor } from './windowTitle';

function useWindowTitle(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    // A refused title leaves the document title set; nothing to report here.
    setWindowTitle(windowTitleFor(pathname)).catch(() => undefined);
  }, [pathname]);
}

/** A new page starts at its top: the main area is one scroller shared by every route. */
function useScrollTopOnRouteChange(): void {
  const { pathname } = useLocation();
  useEffect(() => {
    document.getElementById('native-main')?.scrollTo?.({ top: 0 });
  }, [pathname]);
}

export function ShellChrome() {
  return (
    <>
      <TitleBar />
      <InFlightTaskStrip />
    </>
  );
}

export function RootLayout() {
  const t = useTexts();
  useToastRegistration();
  useGlobalShortcuts();
  useWindowTitle();
  useScrollTopOnRouteChange();
  useKeyboardNavMarker();
  useFocusInView(revealInSight);
  usePulseClock();
  useBackendHealth();

  return (
    <div data-testid="native-shell" className="flex h-screen min-h-0 flex-col bg-surface-bg text-ink">
      <a
        href="#native-main"
        className="varnu-skip-link"
        onClick={(e) => {
          // In a hash-routed page the fragment is the route: move focus instead of navigating.
          e.preventDefault();
          document.getElementById('native-main')?.focus();
        }}
      >
        {t(T.skipLink)}
      </a>
      <ScreenReaderAnnouncer />
      <NativeFileDrop />
      <ShellChrome />
      <TaskAuditDrawer />
      <ActivityPanel />
      <RemindersBanner />
      <main id="native-main" tabIndex={-1} aria-label={t(T.mainLabel)} className="min-h-0 flex-1 overflow-auto">
        <Outlet />
      </main>
      <PrimaryNavigation />
      <MemoryDrawer />
      <OutputsDrawer />
      <SettingsDrawer />
      <NotificationsDrawer />
      <TeamActivityDrawer />
      <MembersDrawer />
      <TemplatesDrawer />
      <CompanyGoalsDrawer />
      <ConnectorsDrawer />
      <SchedulesDrawer />
      <WorkflowDrawer />
    </div>
  );
}
