// The in-page drop area of the Chats page with its attach bar: file picker, link row, screenshot.
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type DragEvent, type KeyboardEvent } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { isCompositionKey } from '../keys';
import { useTexts } from '../store';
import { addLinkOrText, captureScreenshotToTray, uploadChosenFiles } from './dropFlows';
import { dropTexts as T } from '../store/texts';

/**
 * The engine may report a desktop file drag moving over the zone and then never deliver its drop
 * or leave (the runtime takes the drop). Drag-over repeats while a drag is really over the zone,
 * so a pause this long means the drag has ended.
 */
export const dragIdleMs = 350;

/**
 * A uri-list holds one address per line and "#" comment lines; read whole, the URL parser would
 * drop the line breaks and run the addresses together into one bogus host.
 */
export function firstUri(list: string): string {
  return (
    list
      .split(/\r?\n/)
      .map((line) => line.trim())
      .find((line) => line !== '' && !line.startsWith('#')) ?? ''
  );
}

export function DropZone() {
  const t = useTexts();
  const client = useQueryClient();
  const [active, setActive] = useState(false);
  const [linkOpen, setLinkOpen] = useState(false);
  const [link, setLink] = useState('');
  const fileInput = useRef<HTMLInputElement>(null);
  const linkInput = useRef<HTMLInputElement>(null);
  const idleTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const stopTimer = useCallback(() => {
    if (idleTimer.current !== null) clearTimeout(idleTimer.current);
    idleTimer.current = null;
  }, []);
  const goIdle = useCallback(() => {
    stopTimer();
    setActive(false);
  }, [stopTimer]);

  useEffect(() => {
    // A drag that ends anywhere (or is taken by the runtime and ends in a window drop) ends the look.
    const end = () => goIdle();
    window.addEventListener('dragend', end);
    window.addEventListener('drop', end);
    return () => {
      window.removeEventListener('dragend', end);
      window.removeEventListener('drop', end);
      stopTimer();
    };
  }, [goIdle, stopTimer]);

  useEffect(() => {
    if (linkOpen && !active) linkInput.current?.focus();
  }, [linkOpen, active]);

  const onDragOver = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    setActive(true);
    stopTimer();
    idleTimer.current = setTimeout(goIdle, dragIdleMs);
  };

  const onDragLeave = (event: DragEvent<HTMLElement>) => {
    const next = event.relatedTarget as Node | null;
    if (next && event.currentTarget.contains(next)) return;
    goIdle();
  };

  const onDrop = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    goIdle();
    const files = Array.from(event.dataTransfer?.files ?? []);
    if (files.length > 0) {
      void uploadChosenFiles(files, client);
      return;
    }
    const text =
      firstUri(event.dataTransfer?.getData('text/uri-list') ?? '') || event.dataTransfer?.getData('text/plain') || '';
    if (text !== '') addLinkOrText(text);
  };

  const onChoose = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? []);
    // Cleared so that choosing the same file again still reports a change.
    event.target.value = '';
    void uploadChosenFiles(files, client);
  };

  const closeLink = () => {
    setLink('');
    setLinkOpen(false);
  };
  const submitLink = () => {
    const value = link.trim();
    if (value === '') return;
    addLinkOrText(value);
    closeLink();
  };
  const onLinkKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      if (isCompositionKey(event.nativeEvent)) return;
      event.preventDefault();
      submitLink();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeLink();
    }
  };

  return (
    <section
      aria-label={t(T.zoneLabel)}
      data-testid="native-drop-zone"
      data-active={active ? 'true' : 'false'}
      onDragOver={onDragOver}
      onDragEnter={onDragOver}
      onDragLeave={onDragLeave}
      onDrop={onDrop}
      className={`mx-3 mb-2 rounded-xl ${active ? 'drop-active flex min-h-[180px] items-center justify-center border-2 border-dashed border-brand bg-brand-tint' : ''}`}
    >
      {active ? (
        <div className="text-center">
          <div aria-hidden="true" className="text-3xl text-brand">
            ↧
          </div>
          <h2 className="text-sm font-semibold text-ink">{t(T.dropToAttach)}</h2>
        </div>
      ) : (
        <>
          <div className="flex flex-wrap items-center gap-2 text-xs">
            <button
              type="button"
              aria-label={t(T.chooseFilesName)}
              onClick={() => fileInput.current?.click()}
              className="rounded-lg border border-line bg-surface px-2 py-1 text-ink hover:bg-surface-soft"
            >
              <span aria-hidden="true">📂</span> {t(T.chooseFiles)}
            </button>
            <input
              ref={fileInput}
              type="file"
              multiple
              hidden
              aria-label={t(T.chooseFilesName)}
              data-testid="native-drop-file-input"
              onChange={onChoose}
            />
            <button
              type="button"
              aria-label={t(T.addUrl)}
              aria-expanded={linkOpen}
              onClick={() => setLinkOpen(true)}
              className="rounded-lg border border-line bg-surface px-2 py-1 text-ink hover:bg-surface-soft"
            >
              <span aria-hidden="true">🔗</span> {t(T.url)}
            </button>
            <button
              type="button"
              aria-label={t(T.captureScreenshot)}
              onClick={() => void captureScreenshotToTray(client)}
              className="rounded-lg border border-line bg-surface px-2 py-1 text-ink hover:bg-surface-soft"
            >
              <span aria-hidden="true">📸</span> {t(T.screenshot)}
            </button>
            <span className="hidden text-ink-mute sm:inline">{t(T.dragHint)}</span>
          </div>
          {linkOpen ? (
            <div className="mt-2 flex items-center gap-2 text-xs">
              <span aria-hidden="true">🔗</span>
              <input
                ref={linkInput}
                type="url"
                aria-label={t(T.urlInput)}
                placeholder={t(T.urlPlaceholder)}
                value={link}
                onChange={(event) => setLink(event.target.value)}
                onKeyDown={onLinkKey}
                className="min-w-0 flex-1 rounded-lg border border-line bg-surface px-2 py-1 text-ink"
              />
              <button
                type="button"
                aria-label={t(T.addUrl)}
                onClick={submitLink}
                className="rounded-lg bg-brand px-2 py-1 font-semibold text-white"
              >
                {t(T.add)}
              </button>
            </div>
          ) : null}
        </>
      )}
    </section>
  );
}
