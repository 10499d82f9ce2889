// The workpack picker and chip: they tag the next message with a kind of work package.
import { useTexts, useAppStore } from '../store';
import { composerTexts as T, workpackKinds, type WorkpackKind } from '../store/texts';

export function findWorkpack(kind: string | null): WorkpackKind | undefined {
  return kind ? workpackKinds.find((entry) => entry.kind === kind) : undefined;
}

export interface WorkpackPickerProps {
  chosen: string | null;
  open: boolean;
  onToggle: () => void;
  onChoose: (kind: string) => void;
}

export function WorkpackPicker({ chosen, open, onToggle, onChoose }: WorkpackPickerProps) {
  const t = useTexts();
  const locale = useAppStore((s) => s.locale);
  const current = findWorkpack(chosen);
  const label = (entry: WorkpackKind) => (locale === 'zh' ? entry.zh : entry.en);
  return (
    // The menu is placed against the composer's footer (not this button) so it never runs off a narrow window.
    <div>
      <button
        type="button"
        aria-label={t(T.chooseWorkpack)}
        aria-expanded={open}
        aria-haspopup="menu"
        onClick={onToggle}
        className="flex items-center gap-1 rounded-md px-2 py-1 text-xs text-ink-soft hover:bg-surface-soft"
      >
        <span aria-hidden="true">{current ? current.icon : '+'}</span>
        <span>{current ? label(current) : t(T.workpack)}</span>
      </button>
      {open ? (
        <div
          role="menu"
          className="absolute bottom-full left-0 z-30 mb-1 w-72 max-w-full rounded-lg border border-line bg-surface p-1 shadow-elev"
        >
          <div className="px-2 py-1 text-[11px] font-semibold text-ink-mute">{t(T.workpackHeader)}</div>
          {workpackKinds.map((entry) => (
            <button
              key={entry.kind}
              type="button"
              role="menuitem"
              data-testid={`native-workpack-${entry.kind}`}
              onClick={() => onChoose(entry.kind)}
              className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-xs text-ink hover:bg-surface-soft"
            >
              <span aria-hidden="true" className="w-4 text-center">
                {entry.icon}
              </span>
              <span className="font-medium">{label(entry)}</span>
              <span className="ml-auto truncate text-[11px] text-ink-mute">
                {locale === 'zh' ? entry.hintZh : entry.hintEn}
              </span>
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}

export function WorkpackChip({ kind, onClear }: { kind: string; onClear: () => void }) {
  const locale = useAppStore((s) => s.locale);
  const t = useTexts();
  const entry = findWorkpack(kind);
  if (!entry) return null;
  const name = locale === 'zh' ? entry.zh : entry.en;
  return (
    <button
      type="button"
      data-testid="native-workpack-chip"
      aria-label={`${t(T.clearWorkpackPrefix)}${name}`}
      onClick={onClear}
      className="flex items-center gap-1 rounded-full bg-brand-tint px-2 py-0.5 text-[11px] text-brand-dark"
    >
      <span aria-hidden="true">{entry.icon}</span>
      <span>{name}</span>
      <span aria-hidden="true">×</span>
    </button>
  );
}
