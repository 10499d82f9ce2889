// Small pieces the member profile's sections share.
export function ProfileStat({ label, value }: { label: string; value: string | number }) {
  return (
    <div className="min-w-0 rounded-lg bg-surface-soft px-3 py-2">
      <div className="truncate text-[10px] uppercase tracking-wide text-ink-mute">{label}</div>
      <div className="text-lg font-bold text-ink">{value}</div>
    </div>
  );
}

export function ProfileNoteList({ title, items }: { title: string; items: string[] }) {
  if (items.length === 0) return null;
  return (
    <div className="space-y-0.5">
      <p className="text-xs font-semibold text-ink-soft">{title}</p>
      <ul className="text-xs text-ink-soft">
        {items.map((item, index) => (
          <li key={`${index}-${item}`}>· {item}</li>
        ))}
      </ul>
    </div>
  );
}

export function SmallButton({ testId, label, onClick }: { testId: string; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onClick}
      className="shrink-0 rounded-lg border border-line px-2.5 py-1 text-xs font-medium text-ink hover:bg-surface-soft"
    >
      {label}
    </button>
  );
}

export const cardClass = 'space-y-3 rounded-2xl border border-line bg-surface p-4';
