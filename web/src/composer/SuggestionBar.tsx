// Suggestion chips above the composer: each one fills the input with its prompt.
import { useAppStore, useTexts } from '../store';
import { composerTexts as T, suggestionChips } from '../store/texts';
import { prefillComposer } from '../shared/composePrefill';
import { ScrollStrip } from '../shared/ui';

export function SuggestionBar() {
  const t = useTexts();
  const replying = useAppStore((s) => s.replyingTo !== null);
  if (replying) return null;
  return (
    <ScrollStrip className="mx-3 mb-2 flex items-center gap-1.5 text-[11px]" data-testid="native-suggestion-bar">
      <span className="shrink-0 text-ink-mute">{t(T.aiCan)}</span>
      {suggestionChips.map((chip) => (
        <button
          key={chip.id}
          type="button"
          aria-label={`${t(T.useSuggestion)}${t(chip.label)}`}
          onClick={() => prefillComposer(t(chip.prompt) || chip.prompt.en, { store: false })}
          className="shrink-0 rounded-full border border-line bg-surface px-2.5 py-0.5 text-ink-soft hover:border-brand hover:text-brand"
        >
          {t(chip.label)}
        </button>
      ))}
    </ScrollStrip>
  );
}
