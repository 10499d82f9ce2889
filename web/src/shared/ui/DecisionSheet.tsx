// The bottom-sheet dialog that asks for one decision: a heading, a line on what it means, optionally a field,
// and the button pair. Its cancel button's action is also what Escape (and the veil, with `closeOnVeil`) asks for.
import type { ReactNode, RefObject } from 'react';
import { ButtonPair, type ButtonPairProps } from './ButtonPair';
import { SheetDialog, type SheetDialogProps } from './SheetDialog';

export interface DecisionSheetProps extends Pick<
  SheetDialogProps,
  'testId' | 'closeOnVeil' | 'veilClassName' | 'cardClassName'
> {
  headingId: string;
  heading: string;
  note: string;
  confirm: ButtonPairProps['confirm'];
  cancel: ButtonPairProps['cancel'];
  /** Drawn between the note and the buttons (a field to fill in). */
  children?: ReactNode;
  initialFocus?: RefObject<HTMLElement>;
}

export function DecisionSheet({ headingId, heading, note, confirm, cancel, children, ...sheet }: DecisionSheetProps) {
  return (
    <SheetDialog labelledBy={headingId} onCancel={cancel.onClick} {...sheet}>
      <h2 id={headingId} className="text-base font-semibold text-ink">
        {heading}
      </h2>
      <p className="mt-1 text-sm text-ink-mute">{note}</p>
      {children}
      <ButtonPair className="mt-4" confirm={confirm} cancel={cancel} />
    </SheetDialog>
  );
}
