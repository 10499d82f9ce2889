// The two buttons of a decision, side by side: the one that acts (brand or danger coloured) and the one that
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
  const acting = (
    <button
      key="confirm"
      type="button"
      data-testid={confirm.testId}
      disabled={confirm.disabled}
      onClick={confirm.onClick}
      className={`${size} font-semibold disabled:opacity-60 ${tones[confirm.tone ?? 'brand']}`}
    >
      {confirm.label}
    </button>
  );
  const plain = (
    <button
      key="cancel"
      type="button"
      data-testid={cancel.testId}
      disabled={cancel.disabled}
      onClick={cancel.onClick}
      className={`${size} border border-line bg-surface-soft text-ink hover:bg-surface disabled:opacity-60`}
    >
      {cancel.label}
    </button>
  );
  return <div className={`flex gap-2 ${className}`}>{first === 'cancel' ? [plain, acting] : [acting, plain]}</div>;
}
