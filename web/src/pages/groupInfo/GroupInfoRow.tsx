// One settings row of the group info page: a full-width button with icon, label, value and chevron.
export interface GroupInfoRowProps {
  icon: string;
  label: string;
  value?: string;
  onPress: () => void;
  danger?: boolean;
  testId: string;
}

export function GroupInfoRow({ icon, label, value, onPress, danger = false, testId }: GroupInfoRowProps) {
  return (
    <button
      type="button"
      data-testid={testId}
      className="flex w-full items-center gap-3 px-4 py-3 text-left hover:bg-surface-soft focus-visible:bg-surface-soft"
      onClick={onPress}
    >
      <span className="w-6 shrink-0 text-center text-lg" aria-hidden>
        {icon}
      </span>
      <span className={`min-w-0 flex-1 truncate text-sm ${danger ? 'text-danger' : 'text-ink'}`}>{label}</span>
      {value !== undefined ? <span className="shrink-0 text-sm text-ink-mute">{value}</span> : null}
      {danger ? null : (
        <span className="shrink-0 text-ink-mute" aria-hidden>
          ›
        </span>
      )}
    </button>
  );
}
