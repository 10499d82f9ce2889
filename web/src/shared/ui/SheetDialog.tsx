// The one modal dialog of the page: a veil over the window with a card at its bottom (centred on wide
// windows). It takes the focus when it opens (its first control, or the one named), keeps Tab inside,
// cancels on Escape, and gives the focus back to the control that opened it when it closes.
import { useEffect, useRef, type ReactNode, type RefObject } from 'react';
import { focusablesIn, useFocusTrap } from './focusTrap';

export interface SheetDialogProps {
  /** The id of the dialog's heading. */
  labelledBy: string;
  /** Escape (and a press on the veil, with `closeOnVeil`) asks for this. */
  onCancel: () => void;
  children: ReactNode;
  testId?: string;
  /** The control that takes the focus on open; the first control of the card when left out. */
  initialFocus?: RefObject<HTMLElement>;
  closeOnVeil?: boolean;
  /** Classes of the veil and the card, where a dialog's look differs from the default sheet. */
  veilClassName?: string;
  cardClassName?: string;
}

export const sheetVeilClassName = 'fixed inset-0 z-[120] flex items-end justify-center bg-black/40 md:items-center';
export const sheetCardClassName = 'w-full max-w-md rounded-t-2xl bg-surface p-5 shadow-elev md:rounded-2xl';

export function SheetDialog({
  labelledBy,
  onCancel,
  children,
  testId,
  initialFocus,
  closeOnVeil = false,
  veilClassName = sheetVeilClassName,
  cardClassName = sheetCardClassName,
}: SheetDialogProps) {
  const card = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  useFocusTrap(card, true);

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const target = initialFocus?.current ?? (card.current ? focusablesIn(card.current)[0] : undefined);
    (target ?? card.current)?.focus();
    return () => {
      // Back where the user was, unless that control went away with the change the dialog made.
      if (opener && opener.isConnected) opener.focus();
    };
    // Opening is once per mount; a later change of the named control does not move the focus again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      cancel.current();
    };
    // On the window: a key pressed anywhere in the page reaches it, and so does one aimed at the window itself.
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div
      className={veilClassName}
      onClick={
        closeOnVeil
          ? (event) => {
              if (event.target === event.currentTarget) cancel.current();
            }
          : undefined
      }
    >
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        data-testid={testId}
        tabIndex={-1}
        className={`${cardClassName} focus:outline-none`}
      >
        {children}
      </div>
    </div>
  );
}
