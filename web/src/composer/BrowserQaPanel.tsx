// The browser-QA panel: queue a check as a "/browser_qa" message, and write its result back.
import { useLayoutEffect, useRef } from 'react';
import { useTexts, type BrowserQaFields } from '../store';
import { composerTexts as T } from '../store/texts';
import type { BrowserMode } from './composerLogic';

export interface BrowserQaPanelProps {
  fields: BrowserQaFields;
  onChange: (patch: Partial<BrowserQaFields>) => void;
  writingBack: boolean;
  onClose: () => void;
  onLaunch: (mode: BrowserMode) => void;
  onWriteBack: (status: 'SUCCESS' | 'FAILED') => void;
}

/**
 * Keeps the panel at least as tall as its title, fields and launch buttons (within its 40 % of the window): in a
 * narrow window the column shrank it to its floor, and "Open visible browser", its main action, was cut in half
 * until the panel was scrolled. Followed as the panel's width (and so its wrapping) changes.
 */
function keepLaunchInSight(panel: HTMLElement | null, launch: HTMLElement | null): (() => void) | undefined {
  if (!panel || !launch) return undefined;
  const fit = () => {
    const padding = parseFloat(getComputedStyle(panel).paddingBottom) || 0;
    const needed = launch.offsetTop + launch.offsetHeight + padding + panel.clientTop * 2;
    panel.style.minHeight = `${Math.ceil(Math.min(needed, window.innerHeight * 0.4))}px`;
  };
  fit();
  if (typeof ResizeObserver !== 'function') return undefined;
  const observer = new ResizeObserver(fit);
  observer.observe(panel);
  return () => observer.disconnect();
}

const field =
  'w-full rounded-md border border-line bg-surface-bg px-2 py-1 text-xs text-ink outline-none focus:border-brand';

export function BrowserQaPanel({ fields, onChange, writingBack, onClose, onLaunch, onWriteBack }: BrowserQaPanelProps) {
  const t = useTexts();
  const failing = fields.failure.trim() !== '';
  const panelRef = useRef<HTMLElement>(null);
  const launchRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => keepLaunchInSight(panelRef.current, launchRef.current), []);
  return (
    <section
      ref={panelRef}
      data-testid="composer-browser-panel"
      aria-labelledby="composer-browser-panel-title"
      // The one part under the thread that gives way when the window is short: it scrolls inside, but never
      // shrinks past its launch buttons (see keepLaunchInSight).
      className="relative mx-3 mb-2 max-h-[40vh] min-h-[7rem] !shrink overflow-y-auto rounded-xl border border-line bg-surface p-3 text-xs"
    >
      <header className="mb-2 flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h3 id="composer-browser-panel-title" className="text-sm font-semibold text-ink">
            {t(T.browserTask)}
          </h3>
          <p className="text-ink-mute">{t(T.browserSubtitle)}</p>
        </div>
        <button
          type="button"
          data-testid="browser-launch-close"
          aria-label={t(T.close)}
          onClick={onClose}
          className="h-6 w-6 rounded-md text-ink-soft hover:bg-surface-soft"
        >
          ×
        </button>
      </header>
      <div className="grid gap-2 sm:grid-cols-2">
        <input
          data-testid="browser-launch-url"
          aria-label={t(T.urlPlaceholder)}
          placeholder={t(T.urlPlaceholder)}
          value={fields.url}
          onChange={(event) => onChange({ url: event.target.value })}
          className={field}
        />
        <input
          data-testid="browser-launch-instruction"
          aria-label={t(T.instructionPlaceholder)}
          placeholder={t(T.instructionPlaceholder)}
          value={fields.instruction}
          onChange={(event) => onChange({ instruction: event.target.value })}
          className={field}
        />
      </div>
      <div ref={launchRef} className="mt-2 flex flex-wrap gap-2">
        <button
          type="button"
          data-testid="browser-launch-open-and-assign"
          onClick={() => onLaunch('headed')}
          className="rounded-md bg-brand px-3 py-1 font-medium text-white hover:bg-brand-dark"
        >
          {t(T.openVisible)}
        </button>
        <button
          type="button"
          data-testid="browser-launch-ai-collect"
          onClick={() => onLaunch('collect')}
          className="rounded-md border border-line px-3 py-1 font-medium text-ink hover:bg-surface-soft"
        >
          {t(T.aiCollect)}
        </button>
      </div>
      <div className="mt-3 border-t border-line pt-2">
        <h4 className="mb-1 font-semibold text-ink">{t(T.writeBackTitle)}</h4>
        <textarea
          data-testid="browser-result-summary"
          aria-label={t(T.summaryPlaceholder)}
          placeholder={t(T.summaryPlaceholder)}
          rows={2}
          value={fields.summary}
          onChange={(event) => onChange({ summary: event.target.value })}
          className={`${field} resize-none`}
        />
        <div className="mt-2 grid gap-2 sm:grid-cols-3">
          <textarea
            data-testid="browser-result-sources"
            aria-label={t(T.sourcesPlaceholder)}
            placeholder={t(T.sourcesPlaceholder)}
            value={fields.sources}
            onChange={(event) => onChange({ sources: event.target.value })}
            rows={1}
            className={`${field} resize-none`}
          />
          <textarea
            data-testid="browser-result-screenshots"
            aria-label={t(T.screenshotsPlaceholder)}
            placeholder={t(T.screenshotsPlaceholder)}
            value={fields.screenshots}
            onChange={(event) => onChange({ screenshots: event.target.value })}
            rows={1}
            className={`${field} resize-none`}
          />
          <input
            data-testid="browser-result-failure"
            aria-label={t(T.failurePlaceholder)}
            placeholder={t(T.failurePlaceholder)}
            value={fields.failure}
            onChange={(event) => onChange({ failure: event.target.value })}
            className={field}
          />
        </div>
        <p
          data-testid="browser-result-status-hint"
          className={`mt-2 text-[11px] ${failing ? 'text-warn' : 'text-ink-mute'}`}
        >
          {t(failing ? T.hintFailed : T.hintSuccess)}
        </p>
        <div className="mt-2 flex flex-wrap gap-2">
          <button
            type="button"
            data-testid="browser-result-writeback"
            disabled={writingBack}
            onClick={() => onWriteBack('SUCCESS')}
            className="rounded-md bg-brand px-3 py-1 font-medium text-white hover:bg-brand-dark disabled:opacity-60"
          >
            {t(writingBack ? T.writingBack : T.writeBack)}
          </button>
          <button
            type="button"
            data-testid="browser-result-writeback-failed"
            disabled={writingBack}
            onClick={() => onWriteBack('FAILED')}
            className="rounded-md border border-danger/40 px-3 py-1 font-medium text-danger hover:bg-danger/10 disabled:opacity-60"
          >
            {t(T.writeFailure)}
          </button>
        </div>
      </div>
    </section>
  );
}
