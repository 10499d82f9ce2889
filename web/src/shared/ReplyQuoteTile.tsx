// The quote above the composer while a reply target is set.
import { useAppStore, useTexts } from '../store';
import { dropTexts as T } from '../store/texts';

/** Reply targets hold at most this many characters of the message. */
export const replyQuoteLength = 80;

export function ReplyQuoteTile() {
  const replyingTo = useAppStore((s) => s.replyingTo);
  const setReplyingTo = useAppStore((s) => s.setReplyingTo);
  const t = useTexts();
  if (!replyingTo) return null;
  const cancel = t(T.cancelReply);
  return (
    <div
      role="note"
      data-testid="native-quote-tile"
      className="mx-3 mb-2 flex items-center gap-2 rounded-lg bg-surface-soft px-3 py-1 text-xs text-ink-soft"
    >
      <span aria-hidden="true">↩</span>
      <span className="min-w-0 flex-1 truncate">
        <strong>{`${t(T.replyingTo)}:`}</strong>{' '}
        <em>{replyingTo.text.length === replyQuoteLength ? `${replyingTo.text}…` : replyingTo.text}</em>
      </span>
      <button
        type="button"
        aria-label={cancel}
        title={cancel}
        onClick={() => setReplyingTo(null)}
        className="hover:text-ink"
      >
        ×
      </button>
    </div>
  );
}
