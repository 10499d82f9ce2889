// The one frame of every drawer: backdrop, right-hand panel, header with close button, scrolling
// body. Closed, it renders nothing, so a drawer's component (and its state) stays mounted while
// its panel is gone. Title and width default to the registry's entry for the key.
import { useEffect, useRef, type ReactNode } from 'react';
import { drawerShellTexts, useAppStore, useLocale, useTexts, type DrawerKey } from '../store';
import { useFocusTrap } from '../shared/ui';
import { defaultDrawerWidth, drawerRegistry } from './registry';

export interface DrawerShellProps {
  drawerKey: DrawerKey;
  /** English heading; the registry's when left out. */
  title?: string;
  /** Chinese heading; the registry's when left out. */
  titleZh?: string;
  /** Already in the current language; the registry's fixed subtitle when left out. */
  subtitle?: string;
  width?: number;
  children?: ReactNode;
}

export function DrawerShell({ drawerKey, title, titleZh, subtitle, width, children }: DrawerShellProps) {
  const open = useAppStore((s) => s.openDrawer === drawerKey);
  const setOpenDrawer = useAppStore((s) => s.setOpenDrawer);
  const locale = useLocale();
  const t = useTexts();
  const panel = useRef<HTMLDivElement>(null);
  // The panel is modal: Tab stays in it instead of walking into the page behind the backdrop.
  useFocusTrap(panel, open);

  // Keyboard users land in the panel on open and go back where they were on close.
  useEffect(() => {
    if (!open) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.focus();
    return () => {
      if (previous && previous.isConnected) previous.focus();
    };
  }, [open]);

  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpenDrawer(null);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, setOpenDrawer]);

  if (!open) return null;

  const entry = drawerRegistry[drawerKey];
  const heading = locale === 'zh' ? (titleZh ?? entry.title.zh) : (title ?? entry.title.en);
  const shownSubtitle = subtitle ?? (entry.subtitle ? t(entry.subtitle) : undefined);
  const panelWidth = width ?? entry.width ?? defaultDrawerWidth;
  const headingId = `native-${drawerKey}-drawer-title`;
  const close = () => setOpenDrawer(null);

  return (
    <>
      <div aria-hidden="true" className="fixed inset-x-0 bottom-0 top-9 z-[100] bg-black/40" onClick={close} />
      <div
        ref={panel}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        data-testid={`native-${drawerKey}-drawer-shell`}
        className="fixed bottom-0 right-0 top-9 z-[110] flex flex-col bg-surface text-ink shadow-elev focus:outline-none"
        // Same as min(<width>px, 100vw): a narrow window gets a full-width panel.
        style={{ width: `${panelWidth}px`, maxWidth: '100vw' }}
      >
        <header className="flex shrink-0 items-start justify-between gap-3 border-b border-line px-5 py-4">
          <div className="min-w-0">
            <h2 id={headingId} className="font-bold">
              {heading}
            </h2>
            {shownSubtitle ? <p className="mt-0.5 text-[11px] text-ink-mute">{shownSubtitle}</p> : null}
          </div>
          <button
            type="button"
            className="flex h-8 w-8 shrink-0 items-center justify-center rounded-md text-lg text-ink-mute hover:bg-surface-soft hover:text-ink"
            aria-label={t(drawerShellTexts.closePanel)}
            title={t(drawerShellTexts.closePanel)}
            onClick={close}
          >
            ×
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto p-5">{children}</div>
      </div>
    </>
  );
}
