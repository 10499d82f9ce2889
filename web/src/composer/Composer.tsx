// Placeholder for the composer under its final name; the composer view replaces it.
import { ReplyQuoteTile } from '../drop';
import { useAppStore } from '../store';

const texts = {
  label: { en: 'Message', zh: '消息' },
  comingSoon: { en: 'Writing messages comes with the composer view.', zh: '撰写消息将随编辑器视图提供。' },
};

export function Composer() {
  const locale = useAppStore((s) => s.locale);
  const pick = (entry: { en: string; zh: string }) => (locale === 'zh' ? entry.zh : entry.en);
  return (
    <div className="mx-3 mb-3">
      <ReplyQuoteTile />
      <div data-testid="native-composer" className="rounded-xl border border-line bg-surface px-3 py-2">
        <textarea
          id="native-chat-input"
          data-testid="native-chat-input"
          disabled
          aria-label={pick(texts.label)}
          aria-describedby="native-composer-placeholder-note"
          rows={1}
          className="w-full resize-none bg-transparent text-sm text-ink-mute outline-none"
        />
        <p id="native-composer-placeholder-note" className="text-[11px] text-ink-mute">
          {pick(texts.comingSoon)}
        </p>
      </div>
    </div>
  );
}
