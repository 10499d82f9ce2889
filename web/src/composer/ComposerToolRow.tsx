// The composer's tool row: voice, the browser-QA toggle, the workpack picker, and the chips of what the next
// message is routed to (an AI member, a workpack) with the button that clears both.
import { useState } from 'react';
import type { SessionAgent } from '../api';
import { useTexts } from '../store';
import { composerTexts as T } from '../store/texts';
import { VoiceButton } from './VoiceButton';
import { WorkpackChip, WorkpackPicker } from './WorkpackPicker';

export interface ComposerToolRowProps {
  routedAgent: SessionAgent | null;
  workpack: string | null;
  browserPanelOpen: boolean;
  onToggleBrowserPanel: () => void;
  onTranscript: (phrase: string, isFinal: boolean) => void;
  onRoutedAgent: (agent: SessionAgent | null) => void;
  onWorkpack: (kind: string | null) => void;
  onClearRoute: () => void;
  /** A workpack was chosen from the menu: the input takes the focus back. */
  onChosen: () => void;
}

export function ComposerToolRow({
  routedAgent,
  workpack,
  browserPanelOpen,
  onToggleBrowserPanel,
  onTranscript,
  onRoutedAgent,
  onWorkpack,
  onClearRoute,
  onChosen,
}: ComposerToolRowProps) {
  const t = useTexts();
  const [workpackMenuOpen, setWorkpackMenuOpen] = useState(false);
  return (
    <div className="mt-1 flex flex-wrap items-center gap-1.5">
      <VoiceButton onTranscript={onTranscript} />
      <button
        type="button"
        data-testid="native-browser-button"
        aria-expanded={browserPanelOpen}
        onClick={onToggleBrowserPanel}
        className="flex items-center gap-1 rounded-md px-2 py-1 text-xs text-ink-soft hover:bg-surface-soft"
      >
        <span aria-hidden="true">🖱</span>
        <span>{t(T.browser)}</span>
      </button>
      <WorkpackPicker
        chosen={workpack}
        open={workpackMenuOpen}
        onToggle={() => setWorkpackMenuOpen((open) => !open)}
        onChoose={(kind) => {
          onWorkpack(kind);
          setWorkpackMenuOpen(false);
          onChosen();
        }}
      />
      {routedAgent ? (
        <button
          type="button"
          data-testid="native-route-agent-chip"
          aria-label={`${t(T.clearRoutePrefix)}${routedAgent.name}`}
          onClick={() => onRoutedAgent(null)}
          className="flex items-center gap-1 rounded-full bg-info-tint px-2 py-0.5 text-[11px] text-info"
        >
          <span>{`@${routedAgent.name}`}</span>
          <span aria-hidden="true">×</span>
        </button>
      ) : null}
      {workpack ? <WorkpackChip kind={workpack} onClear={() => onWorkpack(null)} /> : null}
      {routedAgent || workpack ? (
        <button
          type="button"
          onClick={onClearRoute}
          className="rounded-md px-2 py-0.5 text-[11px] text-ink-mute hover:text-ink"
        >
          {t(T.clearRoute)}
        </button>
      ) : null}
    </div>
  );
}
