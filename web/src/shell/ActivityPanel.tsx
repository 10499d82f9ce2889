// Recent replies and outputs; opened from the title bar.
import { openUrl } from '../native/nativeBridge';
import { normalizeBackendUrl } from '../api/core';
import { useAppStore } from '../store/appStore';
import { useTexts } from '../store/text';
import { formatClockTime } from './formatClockTime';
import { openOutputText, outputWithoutLinkText, shellTexts as T } from '../store/texts';

const maxOutputs = 6;
const maxReplies = 20;

export function ActivityPanel() {
  const t = useTexts();
  const open = useAppStore((s) => s.activityOpen);
  const setOpen = useAppStore((s) => s.setActivityOpen);
  const replies = useAppStore((s) => s.replies);
  const outputs = useAppStore((s) => s.outputs);
  const locale = useAppStore((s) => s.locale);
  const backendUrl = useAppStore((s) => s.backendUrl);
  if (!open) return null;
  const name = t(T.recentActivity);
  const hide = t(T.hideRecentActivity);
  const empty = replies.length === 0 && outputs.length === 0;
  return (
    <section
      role="region"
      aria-label={name}
      className="max-h-[40vh] overflow-y-auto border-b border-surface-soft bg-surface sm:max-h-[44vh] md:ml-[68px]"
    >
      <div className="sticky top-0 flex items-center justify-between bg-surface px-4 py-2 text-xs font-semibold">
        <span>
          {t(T.activity)} · {replies.length + outputs.length}
        </span>
        <button
          type="button"
          aria-label={hide}
          title={hide}
          onClick={() => setOpen(false)}
          className="h-6 w-6 rounded-md"
        >
          ×
        </button>
      </div>
      {empty ? <p className="px-4 pb-3 text-xs text-ink-mute">{t(T.noActivity)}</p> : null}
      {outputs.length > 0 ? (
        <div className="px-4 pb-2">
          <h3 className="text-[10px] uppercase text-ink-mute">{t(T.outputs)}</h3>
          {outputs.slice(0, maxOutputs).map((output) => {
            const hasLink = output.downloadUrl !== '';
            return (
              <button
                key={output.id}
                type="button"
                disabled={!hasLink}
                aria-label={hasLink ? t(openOutputText(output.title)) : t(outputWithoutLinkText(output.title))}
                onClick={() => void openUrl(output.downloadUrl).catch(() => undefined)}
                className="mt-1 flex w-full items-center gap-2 rounded-lg p-2 text-left text-xs hover:bg-surface-soft disabled:opacity-60"
              >
                <span aria-hidden="true">📄</span>
                <span className="min-w-0 flex-1">
                  <span className="block truncate font-medium">{output.title}</span>
                  <span className="block text-ink-mute">
                    {output.type || 'document'} · {formatClockTime(output.receivedAt, locale)}
                  </span>
                </span>
                {hasLink ? <span aria-hidden="true">↓</span> : null}
              </button>
            );
          })}
        </div>
      ) : null}
      {replies.length > 0 ? (
        <div className="px-4 pb-2">
          <h3 className="text-[10px] uppercase text-ink-mute">{t(T.replies)}</h3>
          {replies.slice(0, maxReplies).map((reply) => {
            const agent = reply.agentName || 'AI';
            const clock = formatClockTime(reply.receivedAt, locale);
            return (
              <article key={reply.id} aria-label={`${agent} · ${clock}`} className="mt-2 flex gap-2 text-xs">
                <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-brand-tint text-[10px] font-bold text-brand">
                  {reply.agentName ? reply.agentName.charAt(0).toUpperCase() : 'AI'}
                </span>
                <div className="min-w-0">
                  <div className="flex gap-2 text-ink-mute">
                    <span className="font-semibold text-ink">{agent}</span>
                    <span>{clock}</span>
                    {reply.streaming ? <span>{t(T.typing)}</span> : null}
                  </div>
                  <p className="whitespace-pre-wrap">{reply.text}</p>
                </div>
              </article>
            );
          })}
        </div>
      ) : null}
      {!empty ? (
        <div className="px-4 pb-3">
          <button
            type="button"
            aria-label={t(T.openFullConversationName)}
            className="text-xs font-medium text-brand"
            onClick={() => void openUrl(`${normalizeBackendUrl(backendUrl)}/workspace`).catch(() => undefined)}
          >
            {t(T.openFullConversation)}
          </button>
        </div>
      ) : null}
    </section>
  );
}
