// Tab bar below 768 px, rail from 768 px: pending marker on press, unread badge, cache warm-up.
import { useCallback, useEffect, useRef, useState, useTransition, type PointerEvent } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useLocation, useNavigate } from 'react-router-dom';
import { approvalQueries } from '../api/queries';
import { useAppStore } from '../store/appStore';
import { useTexts, type BilingualText, type TextOf } from '../store/text';
import { prefetchKey, warmTab, type PrefetchContext } from './prefetch';
import { primaryTabs, routeTab, type PrimaryTab, type PrimaryTabId } from './primaryTabs';
import { pendingTabTexts, shellTexts as T, unreadBadgeText } from '../store/texts';

export const unreadQueryDelayMs = 8_000;
export const touchClickGuardMs = 650;
export const hoverPrefetchDelayMs = 400;
export const mountPrefetchDelays: [PrimaryTabId, number][] = [
  ['team', 90],
  ['discover', 220],
  ['me', 360],
];

const placeholderRows: Partial<Record<PrimaryTabId, { page: string; line: string; text: BilingualText }>> = {
  team: { page: 'native-team-tab-root', line: 'native-team-summary', text: pendingTabTexts.team },
  discover: { page: 'native-discover-tab-root', line: 'discover-open-memory', text: pendingTabTexts.discover },
  me: { page: 'native-me-tab-root', line: 'native-me-profile-summary', text: pendingTabTexts.me },
};

export function PendingTabPlaceholder({ tab, t }: { tab: PrimaryTab; t: TextOf }) {
  const row = placeholderRows[tab.id];
  if (!row) return null;
  return (
    <div
      aria-busy="true"
      data-testid={row.page}
      className="fixed inset-x-0 top-9 z-40 overflow-hidden bg-surface-bg p-4 md:hidden"
      style={{ bottom: 'calc(76px + env(safe-area-inset-bottom))' }}
    >
      <header>
        <h1 className="text-lg font-semibold">{t(tab.label)}</h1>
        <p data-testid={row.line} className="text-xs text-ink-mute">
          {t(row.text)}
        </p>
      </header>
      {[0, 1, 2].map((n) => (
        <div key={n} className="mt-3 h-[68px] rounded-xl bg-surface-soft" />
      ))}
    </div>
  );
}

function unreadBadge(count: number, t: TextOf) {
  if (count <= 0) return null;
  return (
    <span
      className="absolute right-1 top-0.5 min-w-[16px] rounded-full bg-danger px-1 text-[9px] font-bold leading-4 text-white"
      aria-label={t(unreadBadgeText(count))}
    >
      {count > 99 ? '99+' : count}
    </span>
  );
}

export function PrimaryNavigation() {
  const t = useTexts();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const client = useQueryClient();
  const [, startTransition] = useTransition();
  const base = useAppStore((s) => s.backendUrl);
  const projectId = useAppStore((s) => s.currentProjectId);
  const sessionId = useAppStore((s) => s.currentSessionId);

  const [pendingTab, setPendingTab] = useState<PrimaryTabId | null>(null);
  const [unreadEnabled, setUnreadEnabled] = useState(false);
  const lastTouchUp = useRef(-Infinity);
  const scheduled = useRef(new Set<string>());

  const current = routeTab(pathname);
  const active = pendingTab ?? current;

  useEffect(() => setPendingTab(null), [pathname]);

  useEffect(() => {
    const timer = window.setTimeout(() => setUnreadEnabled(true), unreadQueryDelayMs);
    return () => window.clearTimeout(timer);
  }, []);

  const unread = useQuery({
    ...approvalQueries.notificationsShared(base, 'navigation'),
    enabled: unreadEnabled,
    refetchInterval: 120_000,
  });
  const unreadCount = unreadEnabled ? (unread.data ?? []).filter((item) => item.read === false).length : 0;

  const context = useRef<PrefetchContext>({ base, projectId, sessionId });
  context.current = { base, projectId, sessionId };

  /** Schedules one warm-up per tab and context for the life of the component. */
  const schedule = useCallback(
    (tab: PrimaryTabId, delayMs: number) => {
      const ctx = context.current;
      const key = prefetchKey(tab, ctx);
      if (scheduled.current.has(key)) return;
      scheduled.current.add(key);
      const run = () => void warmTab(client, tab, ctx).catch(() => undefined);
      if (delayMs <= 0) run();
      else window.setTimeout(run, delayMs);
    },
    [client],
  );

  useEffect(() => {
    // Timers that have not fired yet are cancelled; a tab already scheduled keeps its warm-up.
    const timers = mountPrefetchDelays.map(([tab, delay]) => window.setTimeout(() => schedule(tab, 0), delay));
    return () => timers.forEach((timer) => window.clearTimeout(timer));
  }, [base, projectId, sessionId, schedule]);

  const switchTo = (tab: PrimaryTab) => {
    if (tab.id === current) return;
    setPendingTab(tab.id);
    startTransition(() => navigate(tab.path));
    schedule(tab.id, 0);
  };

  const handlers = (tab: PrimaryTab) => ({
    onPointerDown: () => {
      if (tab.id === current) return;
      setPendingTab(tab.id);
      schedule(tab.id, 0);
    },
    onPointerUp: (event: PointerEvent<HTMLButtonElement>) => {
      if (event.pointerType !== 'touch') return;
      event.preventDefault();
      lastTouchUp.current = performance.now();
      switchTo(tab);
    },
    onClick: () => {
      if (performance.now() - lastTouchUp.current < touchClickGuardMs) return;
      switchTo(tab);
    },
    onPointerEnter: (event: PointerEvent<HTMLButtonElement>) => {
      if (event.pointerType === 'touch') return;
      schedule(tab.id, hoverPrefetchDelayMs);
    },
  });

  const name = t(T.primaryNavigation);
  const pending =
    pendingTab !== null && pendingTab !== current && pendingTab !== 'chats'
      ? primaryTabs.find((tab) => tab.id === pendingTab)
      : undefined;

  const button = (tab: PrimaryTab, index: number, form: 'bar' | 'rail') => {
    const isActive = tab.id === active;
    const label = t(tab.label);
    return (
      <button
        key={tab.id}
        type="button"
        data-testid={`native-nav-${tab.id}`}
        aria-label={label}
        title={label}
        aria-current={isActive ? 'page' : undefined}
        aria-keyshortcuts={`Meta+${index + 1} Control+${index + 1}`}
        className={
          form === 'bar'
            ? `relative flex flex-col items-center justify-center gap-0.5 ${isActive ? 'text-brand' : 'text-ink-mute'}`
            : `relative mx-1.5 flex h-14 flex-col items-center justify-center gap-0.5 rounded-xl ${
                isActive ? 'bg-brand-tint text-brand' : 'text-ink-mute'
              }`
        }
        {...handlers(tab)}
      >
        <span aria-hidden="true" className={form === 'bar' ? 'text-[20px] leading-none' : 'text-[18px] leading-none'}>
          {tab.icon}
        </span>
        <span className="text-[10px]">{label}</span>
        {tab.id === 'chats' ? unreadBadge(unreadCount, t) : null}
      </button>
    );
  };

  return (
    <>
      {pending ? <PendingTabPlaceholder tab={pending} t={t} /> : null}
      <nav
        aria-label={name}
        data-fixed-bar=""
        className="native-bottom-tabbar fixed inset-x-0 bottom-0 z-50 grid grid-cols-4 border-t border-surface-soft bg-surface md:hidden"
      >
        {primaryTabs.map((tab, index) => button(tab, index, 'bar'))}
      </nav>
      <aside
        aria-label={name}
        className="native-desktop-rail fixed bottom-0 left-0 top-9 z-50 hidden w-[68px] flex-col gap-1 border-r border-surface-soft bg-surface py-2 md:flex"
      >
        <div className="mx-auto mb-2 flex h-8 w-8 items-center justify-center rounded-lg bg-brand text-sm font-bold text-white">
          V
        </div>
        {primaryTabs.map((tab, index) => button(tab, index, 'rail'))}
      </aside>
    </>
  );
}
