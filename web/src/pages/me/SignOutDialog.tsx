// The sign-out confirmation: a card at the bottom of the window over a blurred backdrop.
import { meTexts, useTexts } from '../../store';
import { DecisionSheet } from '../../shared/ui';

export interface SignOutDialogProps {
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

export function SignOutDialog({ busy, onCancel, onConfirm }: SignOutDialogProps) {
  const t = useTexts();
  return (
    <DecisionSheet
      testId="native-me-sign-out-dialog"
      headingId="native-me-sign-out-title"
      heading={t(meTexts.dialogTitle)}
      note={t(meTexts.dialogBody)}
      veilClassName="fixed inset-0 z-[190] flex items-end bg-black/30 p-4 backdrop-blur-[2px] md:justify-center"
      cardClassName="w-full max-w-[24rem] rounded-[1.5rem] bg-surface p-5 shadow-elev"
      cancel={{ label: t(meTexts.cancel), testId: 'native-me-sign-out-cancel', onClick: onCancel }}
      confirm={{
        label: t(busy ? meTexts.signingOut : meTexts.confirm),
        testId: 'native-me-sign-out-confirm',
        tone: 'danger',
        disabled: busy,
        onClick: onConfirm,
      }}
    />
  );
}
