// The message input of the chats page: one user turn (text, tray items, quote, routed AI and
// workpack) becomes one message for the AI team.
import { useEffect, useRef, useState } from 'react';
import { useTexts } from '../store';
import { attachmentHint, composerTexts as T } from '../store/texts';
import { ReplyQuoteTile } from '../shared/ReplyQuoteTile';
import { BrowserQaPanel } from './BrowserQaPanel';
import { ComposerInputRow } from './ComposerInputRow';
import { ComposerToolRow } from './ComposerToolRow';
import { SuggestionBar } from './SuggestionBar';
import { useBrowserQa } from './useBrowserQa';
import { useComposerDraft } from './useComposerDraft';
import { useComposerSend } from './useComposerSend';

export function Composer() {
  const t = useTexts();
  const draft = useComposerDraft();
  const { hasText, isMobile, routedAgent, workpack, mentionQuery, candidates, shownItems, setWorkpack } = draft;
  const { sending, send, capture, onKeyDown, obtainSession, refreshChat } = useComposerSend(draft);
  const browserQa = useBrowserQa({ obtainSession, refreshChat, onLaunched: () => setWorkpack('browser_qa') });
  const [browserPanelOpen, setBrowserPanelOpen] = useState(false);
  const footerRef = useRef<HTMLElement | null>(null);

  // In a window too short for the thread, the panel and the input, the column scrolls; opening the panel
  // brings the input back into view instead of leaving it cut off under the column's lower edge.
  useEffect(() => {
    if (browserPanelOpen) footerRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [browserPanelOpen]);

  const canSend = (hasText || shownItems.length > 0) && !sending;
  const hint = shownItems.length > 0 ? t(attachmentHint(shownItems.length, isMobile)) : '';

  return (
    <div className="mx-3 mb-3 flex min-h-0 shrink flex-col [&>*]:shrink-0">
      <ReplyQuoteTile />
      <SuggestionBar />
      {browserPanelOpen ? (
        <BrowserQaPanel
          fields={browserQa.fields}
          onChange={browserQa.update}
          writingBack={browserQa.writingBack}
          onClose={() => setBrowserPanelOpen(false)}
          onLaunch={browserQa.launch}
          onWriteBack={(status) => void browserQa.writeBack(status)}
        />
      ) : null}
      <footer
        ref={footerRef}
        aria-label={t(T.composerLabel)}
        className="relative rounded-xl border border-line bg-surface px-3 py-2"
      >
        <ComposerInputRow
          inputRef={draft.inputRef}
          initialText={draft.initialText}
          isMobile={isMobile}
          hint={hint}
          picker={mentionQuery !== null && candidates.length > 0 ? candidates : null}
          sending={sending}
          canSend={canSend}
          onChooseMention={draft.chooseMention}
          onValue={draft.takeValue}
          onMentionQuery={draft.setMentionQuery}
          onKeyDown={onKeyDown}
          onCapture={capture}
          onSend={send}
        />
        <ComposerToolRow
          routedAgent={routedAgent}
          workpack={workpack}
          browserPanelOpen={browserPanelOpen}
          onToggleBrowserPanel={() => setBrowserPanelOpen((open) => !open)}
          onTranscript={draft.onTranscript}
          onRoutedAgent={draft.setRoutedAgent}
          onWorkpack={setWorkpack}
          onClearRoute={() => draft.patchDraft({ routedAgent: null, workpack: null })}
          onChosen={draft.focusInput}
        />
        {hint ? (
          <p
            id="native-composer-attachment-hint"
            data-testid="native-composer-attachment-hint"
            role="status"
            aria-live="polite"
            className="mt-1 text-[11px] text-ink-mute"
          >
            {hint}
          </p>
        ) : null}
      </footer>
    </div>
  );
}
