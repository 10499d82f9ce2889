// The buttons of a decision, side by side: the one that acts (brand or danger coloured) and the one that
// does not. Dialogs and cards fill their row with them; an inline editor's row takes the compact pair.
export interface PairButton {
  label: string;
  onClick: () => void;
  testId?: string;
  disabled?: boolean;
}

export interface ButtonPairProps {
  confirm: PairButton & { tone?: 'brand' | 'danger' };
  cancel: PairButton;
  /** Which comes first (left): the cancel button in dialogs, the acting one on cards and in editors. */
  first?: 'cancel' | 'confirm';
  compact?: boolean;
  className?: string;
}

const tones = {
  brand: 'bg-brand text-white hover:bg-brand-dark',
  danger: 'bg-danger text-white',
};

export function ButtonPair({ confirm, cancel, first = 'cancel', compact = false, className = '' }: ButtonPairProps) {
  const size = compact ? 'rounded-lg px-3 py-1 text-xs' : 'flex-1 rounded-xl px-3 py-2 text-sm';
  const draw = (key: string, button: PairButton, look: string) => (
    <button
      key={key}
      type="button"
      data-testid={button.testId}
      disabled={button.disabled}
      onClick={button.onClick}
      className={`${size} ${look} disabled:opacity-60`}
    >
      {button.label}
    </button>
  );
  const acting = draw('confirm', confirm, `font-semibold ${tones[confirm.tone ?? 'brand']}`);
  const plain = draw('cancel', cancel, 'border border-line bg-surface-soft text-ink hover:bg-surface');
  return <div className={`flex gap-2 ${className}`}>{first === 'cancel' ? [plain, acting] : [acting, plain]}</div>;
}
