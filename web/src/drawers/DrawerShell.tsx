// A drawer of the registry in the one frame (`DrawerFrame`), open while the store's `openDrawer` names its
// key. Closed, it renders nothing, so a drawer's component (and its state) stays mounted while its panel is
// gone. Title and width default to the registry's entry for the key.
import { useCallback, type ReactNode } from 'react';
import { drawerShellTexts, useAppStore, useLocale, useTexts, type DrawerKey } from '../store';
import { DrawerFrame } from './DrawerFrame';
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
  const close = useCallback(() => setOpenDrawer(null), [setOpenDrawer]);

  const entry = drawerRegistry[drawerKey];
  const heading = locale === 'zh' ? (titleZh ?? entry.title.zh) : (title ?? entry.title.en);
  const shownSubtitle = subtitle ?? (entry.subtitle ? t(entry.subtitle) : undefined);
  const headingId = `native-${drawerKey}-drawer-title`;

  return (
    <DrawerFrame
      open={open}
      onClose={close}
      titleId={headingId}
      testId={`native-${drawerKey}-drawer-shell`}
      closeLabel={t(drawerShellTexts.closePanel)}
      width={width ?? entry.width ?? defaultDrawerWidth}
      header={
        <>
          <h2 id={headingId} className="font-bold">
            {heading}
          </h2>
          {shownSubtitle ? <p className="mt-0.5 text-[11px] text-ink-mute">{shownSubtitle}</p> : null}
        </>
      }
    >
      {children}
    </DrawerFrame>
  );
}
