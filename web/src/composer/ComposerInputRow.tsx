// The composer's input row: the mention picker above the input, the growing input and the send button.
import { useRef, type KeyboardEvent, type RefObject } from 'react';
import type { SessionAgent } from '../api';
import { useTexts } from '../store';
import { composerTexts as T } from '../store/texts';
import { detectMention, maxInputHeightPx, minInputHeightPx } from './composerLogic';
import { useInputSettler } from './settleInput';
import type { PressView } from './useComposerSend';

interface MentionPickerProps {
  candidates: SessionAgent[];
  onChoose: (agent: SessionAgent) => void;
}

function MentionPicker({ candidates, onChoose }: MentionPickerProps) {
  const t = useTexts();
  return (
    <div
      data-testid="native-mention-picker"
      role="listbox"
      aria-label={t(T.mentionHeader)}
      className="absolute bottom-full left-0 z-30 mb-2 w-72 rounded-lg border border-line bg-surface p-1 shadow-elev"
    >
      <div className="px-2 py-1 text-[11px] font-semibold text-ink-mute">{t(T.mentionHeader)}</div>
      {candidates.map((agent) => (
        <div
          key={agent.agentId}
          role="option"
          aria-selected={false}
          data-testid="native-mention-picker-item"
          onMouseDown={(event) => {
            event.preventDefault();
            onChoose(agent);
          }}
          className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-xs hover:bg-surface-soft"
        >
          <span
            aria-hidden="true"
            className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-surface-soft text-[11px] font-bold"
          >
            {agent.avatar || agent.name.charAt(0)}
          </span>
          <span className="font-medium text-ink">{agent.name}</span>
          <span className="ml-auto truncate text-[11px] text-ink-mute">{agent.currentTaskTitle || t(T.available)}</span>
        </div>
      ))}
    </div>
  );
}

// Size and layout containment: the input's size never follows its text (its width is the row's, its height is set
// from the text by the draft hook), and without it WebKitGTK lays out and repaints the whole flex row and the
// column around it at every key, which, uncomposited, cost about twice what the key itself does.
const inputStyle = { minHeight: minInputHeightPx, maxHeight: maxInputHeightPx, contain: 'size layout' } as const;

export interface ComposerInputRowProps {
  inputRef: RefObject<HTMLTextAreaElement>;
  /** The text the input starts with; the input holds it from then on (see useComposerDraft). */
  initialText: string;
  isMobile: boolean;
  /** The attachment hint that describes the input; empty while there is none. */
  hint: string;
  /** The mention candidates to offer; null while the picker is closed. */
  picker: SessionAgent[] | null;
  sending: boolean;
  canSend: boolean;
  onChooseMention: (agent: SessionAgent) => void;
  onValue: (value: string) => void;
  onMentionQuery: (query: string | null) => void;
  onKeyDown: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
  /** What a press sees (the chat, quote, route, workpack and tray of its moment). */
  onCapture: () => PressView;
  /** Sends the input's text with what the press saw. */
  onSend: (seen: PressView) => void;
}

export function ComposerInputRow({
  inputRef,
  initialText,
  isMobile,
  hint,
  picker,
  sending,
  canSend,
  onChooseMention,
  onValue,
  onMentionQuery,
  onKeyDown,
  onCapture,
  onSend,
}: ComposerInputRowProps) {
  const t = useTexts();
  const sendLabel = t(sending ? T.sending : T.send);
  // A press sends what it saw, once the keys typed before it are in the input (see settleInput): the wait completes
  // the text, and only the text. A second press meanwhile joins the first.
  const settler = useInputSettler(inputRef);
  const latestSend = useRef(onSend);
  latestSend.current = onSend;
  const pressSend = (pressStamp: number) => {
    const seen = onCapture();
    settler.afterKeys(pressStamp, () => latestSend.current(seen));
  };
  return (
    <div data-testid="native-composer" aria-busy={sending} className="relative flex items-end gap-2">
      {picker ? <MentionPicker candidates={picker} onChoose={onChooseMention} /> : null}
      <textarea
        ref={inputRef}
        id="native-chat-input"
        data-testid="native-chat-input"
        rows={1}
        defaultValue={initialText}
        aria-label={t(T.inputLabel)}
        aria-describedby={hint ? 'native-composer-attachment-hint' : undefined}
        aria-keyshortcuts="Meta+Enter Control+Enter"
        enterKeyHint="send"
        placeholder={t(isMobile ? T.placeholderMobile : T.placeholderDesktop)}
        onChange={(event) => onValue(event.target.value)}
        onInput={(event) => onValue(event.currentTarget.value)}
        onSelect={(event) => {
          const el = event.currentTarget;
          onMentionQuery(detectMention(el.value, el.selectionStart));
        }}
        onKeyDown={onKeyDown}
        style={inputStyle}
        className="min-w-0 flex-1 resize-none bg-transparent py-2 text-sm text-ink outline-none placeholder:text-ink-mute"
      />
      <button
        type="button"
        data-testid="native-composer-send"
        disabled={sending}
        aria-disabled={!canSend}
        aria-label={sendLabel}
        aria-keyshortcuts="Meta+Enter Control+Enter"
        onMouseDown={(event) => {
          // Keys still on their way may make a send of an input that is empty as yet.
          if (!canSend && !settler.typing()) return;
          event.preventDefault();
          pressSend(event.timeStamp);
        }}
        onClick={(event) => {
          if (canSend || settler.typing()) pressSend(event.timeStamp);
        }}
        className={`shrink-0 rounded-lg px-4 py-2 text-sm font-semibold ${
          canSend ? 'bg-brand text-white hover:bg-brand-dark' : 'cursor-default bg-surface-soft text-ink-mute'
        }`}
      >
        {sendLabel}
      </button>
    </div>
  );
}
