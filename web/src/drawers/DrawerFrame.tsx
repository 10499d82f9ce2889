// The one frame of every drawer: backdrop, right-hand panel, header with close button, scrolling body and an
// optional footer. While open it is modal: the focus moves into the panel, Tab stays inside it, Escape (a
// document listener that lives while it is open) and the backdrop close it, and the focus goes back where it
// was on close. Closed, it renders nothing. `DrawerShell` is this frame for a key of the drawer registry; the
// task audit, open while the store names a task, uses it directly.
import { useEffect, useRef, type ReactNode } from 'react';
import { useFocusTrap } from '../shared/ui';

export interface DrawerFrameProps {
  open: boolean;
  onClose: () => void;
  /** The id of the heading the panel is labelled by (it lives in `header`). */
  titleId: string;
  testId: string;
  /** The header's left side: heading and whatever goes under it. */
  header: ReactNode;
  closeLabel: string;
  /** CSS pixels; the panel never grows past the window width. */
  width: number;
  /** Stacks over the registry's drawers (the task audit opens over the schedules drawer). */
  over?: boolean;
  busy?: boolean;
  footer?: ReactNode;
  children?: ReactNode;
}

export function DrawerFrame(props: DrawerFrameProps) {
  const { open, onClose, titleId, testId, header, closeLabel, width, over, busy, footer, children } = props;
  const panel = useRef<HTMLDivElement>(null);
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
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  if (!open) return null;

  return (
    <>
      <div
        aria-hidden="true"
        className={`fixed inset-x-0 bottom-0 top-9 bg-black/40 ${over ? 'z-[120]' : 'z-[100]'}`}
        onClick={onClose}
      />
      <div
        ref={panel}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-busy={busy}
        data-testid={testId}
        className={`fixed bottom-0 right-0 top-9 flex flex-col bg-surface text-ink shadow-elev focus:outline-none ${
          over ? 'z-[130]' : 'z-[110]'
        }`}
        // Same as min(<width>px, 100vw): a narrow window gets a full-width panel.
        style={{ width: `${width}px`, maxWidth: '100vw' }}
      >
        <header className="flex shrink-0 items-start justify-between gap-3 border-b border-line px-5 py-4">
          <div className="min-w-0">{header}</div>
          <button
            type="button"
            className="flex h-8 w-8 shrink-0 items-center justify-center rounded-md text-lg text-ink-mute hover:bg-surface-soft hover:text-ink"
            aria-label={closeLabel}
            title={closeLabel}
            onClick={onClose}
          >
            ×
          </button>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto p-5">{children}</div>
        {footer}
      </div>
    </>
  );
}
