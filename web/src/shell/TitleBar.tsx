// The title bar: product mark, backend status, activity toggle, theme and locale toggles.
import { useAppStore } from '../store/appStore';
import { useTexts } from '../store/text';
import {
  backendStatusNameText,
  backendStatusText,
  newActivitiesText,
  productTagline,
  shellTexts as T,
  themeTooltip,
} from '../store/texts';

export interface BackendStatusPillProps {
  online: boolean;
  latencyMs?: number;
}

/**
 * The shown status with its latency in a box of its own: every probe may bring another figure, and a change of the
 * text itself makes the engine lay out the whole page again (a frame of the whole window, 10 times what the
 * change draws). The box is as wide as the figure's digits, so a figure of as many digits changes inside it.
 */
function StatusText({ text, latency }: { text: string; latency: number | undefined }) {
  const figure = latency === undefined ? '' : String(latency);
  const at = figure === '' ? -1 : text.lastIndexOf(figure);
  if (at < 0) return <>{text}</>;
  return (
    <>
      {text.slice(0, at)}
      <span className="varnu-figure" style={{ width: `${figure.length}ch` }}>
        <span>{figure}</span>
      </span>
      {text.slice(at + figure.length)}
    </>
  );
}

export function BackendStatusPill({ online, latencyMs }: BackendStatusPillProps) {
  const t = useTexts();
  const latency = typeof latencyMs === 'number' && Number.isFinite(latencyMs) ? latencyMs : undefined;
  const name = t(backendStatusNameText(online, latency));
  return (
    <div
      role="status"
      aria-live="polite"
      aria-label={name}
      data-testid="native-backend-status"
      className="flex items-center gap-1.5 rounded-full px-2 py-0.5 text-[11px] text-ink-soft"
    >
      <span aria-hidden="true" className={`h-2 w-2 rounded-full ${online ? 'bg-brand pulse-soft' : 'bg-danger'}`} />
      <span aria-hidden="true" className="hidden sm:inline">
        <StatusText text={t(backendStatusText(online, latency))} latency={online ? latency : undefined} />
      </span>
    </div>
  );
}

export function ActivityToggle() {
  const t = useTexts();
  const open = useAppStore((s) => s.activityOpen);
  const setOpen = useAppStore((s) => s.setActivityOpen);
  const unseen = useAppStore((s) => s.unseenActivityCount);
  const label = t(T.recentActivity);
  return (
    <button
      type="button"
      className="relative flex h-7 w-7 items-center justify-center rounded-md hover:bg-surface-soft"
      aria-label={label}
      title={label}
      aria-expanded={open}
      onClick={() => setOpen(!open)}
    >
      ≡
      {!open && unseen > 0 ? (
        <span
          className="absolute -right-1 -top-1 min-w-[16px] rounded-full bg-danger px-1 text-[9px] font-bold text-white"
          aria-label={t(newActivitiesText(unseen))}
        >
          {unseen > 9 ? '9+' : unseen}
        </span>
      ) : null}
    </button>
  );
}

export function TitleBar() {
  const t = useTexts();
  const backend = useAppStore((s) => s.backend);
  const theme = useAppStore((s) => s.theme);
  const setTheme = useAppStore((s) => s.setTheme);
  const locale = useAppStore((s) => s.locale);
  const setLocale = useAppStore((s) => s.setLocale);
  return (
    <header className="drag-region native-titlebar flex items-center justify-between gap-2 border-b border-surface-soft bg-surface px-3">
      <div className="flex items-center gap-2 md:pl-16">
        <span className="flex h-5 w-5 items-center justify-center rounded-md bg-brand text-[11px] font-bold text-white">
          V
        </span>
        <span className="text-sm font-semibold text-ink">Varnu</span>
        <span className="hidden text-xs text-ink-mute sm:inline">{productTagline}</span>
      </div>
      <div className="no-drag flex items-center gap-1">
        <BackendStatusPill online={backend.online} latencyMs={backend.latencyMs} />
        <ActivityToggle />
        <button
          type="button"
          data-testid="native-titlebar-theme"
          className="h-7 w-7 rounded-md hover:bg-surface-soft"
          aria-label={t(T.toggleTheme)}
          title={themeTooltip}
          onClick={() => setTheme(theme === 'dark' ? 'light' : 'dark')}
        >
          {theme === 'dark' ? '◑' : '◐'}
        </button>
        <button
          type="button"
          data-testid="native-titlebar-locale"
          className="h-7 rounded-md px-1.5 text-xs hover:bg-surface-soft"
          aria-label={t(T.switchLocale)}
          title={t(T.switchLocaleTip)}
          onClick={() => setLocale(locale === 'zh' ? 'en' : 'zh')}
        >
          {locale === 'zh' ? '中' : 'EN'}
        </button>
      </div>
    </header>
  );
}
