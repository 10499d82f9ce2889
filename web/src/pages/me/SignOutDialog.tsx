// The sign-out confirmation: a card at the bottom of the window over a blurred backdrop.
import { meTexts, useTexts } from '../../store';
import { SheetDialog } from '../../shared/ui';

export interface SignOutDialogProps {
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function SignOutDialog({ busy, onCancel, onConfirm }: SignOutDialogProps) {
  const t = useTexts();
  return (
    <SheetDialog
      testId="native-me-sign-out-dialog"
      labelledBy="native-me-sign-out-title"
      onCancel={onCancel}
      veilClassName="fixed inset-0 z-[190] flex items-end bg-black/30 p-4 backdrop-blur-[2px] md:justify-center"
      cardClassName="w-full max-w-[24rem] rounded-[1.5rem] bg-surface p-5 shadow-elev"
    >
      <h2 id="native-me-sign-out-title" className="text-base font-bold text-ink">
        {t(meTexts.dialogTitle)}
      </h2>
      <p className="mt-2 text-sm text-ink-mute">{t(meTexts.dialogBody)}</p>
      <div className="mt-4 flex gap-2">
        <button
          type="button"
          data-testid="native-me-sign-out-cancel"
          onClick={onCancel}
          className="flex-1 rounded-xl border border-line px-3 py-2 text-sm text-ink"
        >
          {t(meTexts.cancel)}
        </button>
        <button
          type="button"
          data-testid="native-me-sign-out-confirm"
          disabled={busy}
          onClick={onConfirm}
          className="flex-1 rounded-xl bg-danger px-3 py-2 text-sm font-semibold text-white disabled:opacity-60"
        >
          {t(busy ? meTexts.signingOut : meTexts.confirm)}
        </button>
      </div>
    </SheetDialog>
  );
}
