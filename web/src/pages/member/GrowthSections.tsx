// The growth profile editor and the skill packages of one AI member.
import type { ReactNode } from 'react';
import { useTexts } from '../../store';
import {
  growthDepthText,
  growthLastSyncText,
  growthPerspectivePlaceholder,
  growthTexts as G,
} from '../../store/texts/member';
import { memoryDepths, type GrowthDraft, type SkillPackage } from './growth';

function ToggleChip({ testId, on, label, onFlip }: { testId: string; on: boolean; label: string; onFlip: () => void }) {
  return (
    <button
      type="button"
      data-testid={testId}
      aria-pressed={on}
      onClick={onFlip}
      className={`rounded-full border px-3 py-1 text-xs font-medium ${
        on ? 'border-brand bg-brand-tint text-brand-dark' : 'border-line text-ink-mute hover:bg-surface-soft'
      }`}
    >
      {label}
    </button>
  );
}

function Chip({ children }: { children: ReactNode }) {
  return (
    <span className="shrink-0 rounded-full bg-surface-soft px-2 py-0.5 text-[11px] font-medium text-ink-mute">
      {children}
    </span>
  );
}

const fieldClass =
  'w-full rounded-lg border border-line bg-surface px-3 py-2 text-sm text-ink outline-none placeholder:text-ink-mute focus:border-brand';
const cardClass = 'space-y-3 rounded-2xl border border-line bg-surface p-4';

interface GrowthProfileProps {
  name: string;
  draft: GrowthDraft;
  saving: boolean;
  onChange: (patch: Partial<GrowthDraft>) => void;
  onSave: () => void;
}

export function GrowthProfileSection({ name, draft, saving, onChange, onSave }: GrowthProfileProps) {
  const t = useTexts();
  return (
    <section data-testid="member-growth-profile" className={cardClass}>
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold text-ink">{t(G.title)}</h2>
          <p className="text-xs text-ink-mute">{t(G.text)}</p>
        </div>
        <Chip>{t(draft.tags ? G.tuned : G.ready)}</Chip>
      </div>
      <label className="block space-y-1">
        <span className="text-xs font-medium text-ink-soft">{t(G.perspective)}</span>
        <input
          data-testid="member-growth-label"
          value={draft.perspective}
          placeholder={t(growthPerspectivePlaceholder(name))}
          onChange={(event) => onChange({ perspective: event.target.value })}
          className={fieldClass}
        />
      </label>
      <label className="block space-y-1">
        <span className="text-xs font-medium text-ink-soft">{t(G.tags)}</span>
        <input
          data-testid="member-growth-tags"
          value={draft.tags}
          placeholder={t(G.tagsPlaceholder)}
          onChange={(event) => onChange({ tags: event.target.value })}
          className={fieldClass}
        />
      </label>
      <div className="grid gap-3 sm:grid-cols-2">
        <label className="block space-y-1">
          <span className="text-xs font-medium text-ink-soft">{t(G.depth)}</span>
          <select
            data-testid="member-growth-depth"
            value={String(draft.depth)}
            onChange={(event) => onChange({ depth: Number(event.target.value) })}
            className={`${fieldClass} dark:[color-scheme:dark]`}
          >
            {(memoryDepths as readonly number[]).includes(draft.depth) ? null : (
              <option value={String(draft.depth)}>{t(growthDepthText(draft.depth))}</option>
            )}
            {memoryDepths.map((depth) => (
              <option key={depth} value={String(depth)}>
                {t(growthDepthText(depth))}
              </option>
            ))}
          </select>
        </label>
        <div className="space-y-1">
          <span className="block text-xs font-medium text-ink-soft">{t(G.scope)}</span>
          <div className="flex flex-wrap gap-1.5">
            <ToggleChip
              testId="member-growth-session-toggle"
              on={draft.useSessionMemory}
              label={t(G.privateScope)}
              onFlip={() => onChange({ useSessionMemory: !draft.useSessionMemory })}
            />
            <ToggleChip
              testId="member-growth-project-toggle"
              on={draft.useProjectMemory}
              label={t(G.projectScope)}
              onFlip={() => onChange({ useProjectMemory: !draft.useProjectMemory })}
            />
            <ToggleChip
              testId="member-growth-pinned-toggle"
              on={draft.pinnedOnly}
              label={t(G.pinnedScope)}
              onFlip={() => onChange({ pinnedOnly: !draft.pinnedOnly })}
            />
          </div>
        </div>
      </div>
      <button
        type="button"
        data-testid="member-growth-save"
        disabled={saving}
        onClick={onSave}
        className="w-full rounded-xl bg-brand px-4 py-2 text-sm font-semibold text-white hover:bg-brand-dark disabled:opacity-60"
      >
        {t(saving ? G.saving : G.save)}
      </button>
    </section>
  );
}

interface SkillPackagesProps {
  packages: SkillPackage[];
  contractFound: boolean;
  lastSync?: string;
  helps: number;
  note: string;
  saving: boolean;
  onNote: (note: string) => void;
  onSave: () => void;
}

export function SkillPackagesSection({
  packages,
  contractFound,
  lastSync,
  helps,
  note,
  saving,
  onNote,
  onSave,
}: SkillPackagesProps) {
  const t = useTexts();
  const figures: [string, string | number][] = [
    [t(G.growth), `Lv.${Math.max(1, packages.length)}`],
    [t(G.edits), contractFound ? 1 : 0],
    [t(G.skills), packages.length],
    [t(G.helps), helps],
  ];
  return (
    <section data-testid="member-skill-packages" className={cardClass}>
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold text-ink">{t(G.packages)}</h2>
          <p className="text-xs text-ink-mute">{t(G.packagesText)}</p>
        </div>
        <Chip>{packages.length}</Chip>
      </div>
      <div data-testid="member-evolution-summary" className="space-y-2">
        <div className="grid grid-cols-4 gap-2">
          {figures.map(([label, value]) => (
            <div key={label} className="min-w-0 rounded-lg bg-surface-soft px-2 py-1.5 text-center">
              <div className="truncate text-[10px] uppercase tracking-wide text-ink-mute">{label}</div>
              <div className="text-base font-bold text-ink">{value}</div>
            </div>
          ))}
        </div>
        <p data-testid="member-evolution-last-sync" className="text-xs text-ink-mute">
          {lastSync ? t(growthLastSyncText(lastSync)) : t(G.baseContract)}
        </p>
      </div>
      <ul className="space-y-2">
        {packages.map((entry) => (
          <li
            key={entry.id}
            data-testid="member-skill-toggle"
            data-skill-id={entry.id}
            className="space-y-2 rounded-xl border border-line p-3"
          >
            <div className="flex items-center gap-2">
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-semibold text-ink">{entry.label}</p>
                <p className="truncate text-xs text-ink-mute">{entry.description}</p>
              </div>
              <Chip>{t(G.installed)}</Chip>
            </div>
            <div data-testid="member-skill-manifest-card" className="space-y-1 rounded-lg bg-surface-soft p-2">
              <div className="flex gap-2 text-[10px] font-semibold tracking-wide text-ink-mute">
                <span>SKILL.md</span>
                <span>native-parity</span>
              </div>
              <p data-testid="member-skill-manifest-path" className="break-all font-mono text-[11px] text-ink-soft">
                {entry.path}
              </p>
              <p className="line-clamp-2 text-xs text-ink-soft">{entry.contract}</p>
            </div>
          </li>
        ))}
      </ul>
      <div data-testid="member-skill-contract-editor" className="space-y-2">
        <div className="flex items-center gap-2">
          <span className="text-xs font-semibold text-ink-soft">{t(G.tune)}</span>
          {packages[0] ? <Chip>{packages[0].label}</Chip> : null}
        </div>
        <textarea
          data-testid="member-skill-contract-note"
          rows={3}
          value={note}
          placeholder={t(G.notePlaceholder)}
          onChange={(event) => onNote(event.target.value)}
          className={fieldClass}
        />
        <p className="text-xs text-ink-mute">{t(G.noteHint)}</p>
        <button
          type="button"
          data-testid="member-skill-contract-save"
          disabled={saving || note.trim() === ''}
          onClick={onSave}
          className="rounded-xl bg-brand px-4 py-2 text-sm font-semibold text-white hover:bg-brand-dark disabled:opacity-60"
        >
          {t(saving ? G.contractSaving : G.contractSave)}
        </button>
      </div>
    </section>
  );
}
