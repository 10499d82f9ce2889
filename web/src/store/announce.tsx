// Screen-reader announcements through one polite live region.
import { useEffect, useState } from 'react';

export const announceEvent = 'varnu:native-announce';
const announceDelayMs = 25;

export interface AnnounceDetail {
  message: string;
}

export function announce(text: string): void {
  if (typeof text !== 'string' || text.trim() === '') return;
  window.dispatchEvent(new CustomEvent<AnnounceDetail>(announceEvent, { detail: { message: text } }));
}

export function ScreenReaderAnnouncer() {
  const [message, setMessage] = useState('');

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const onAnnounce = (event: Event) => {
      const detail = (event as CustomEvent<Partial<AnnounceDetail> | undefined>).detail;
      const text = typeof detail?.message === 'string' ? detail.message.trim() : '';
      if (!text) return;
      if (timer !== null) clearTimeout(timer);
      // Emptying first makes the same message twice in a row be read twice.
      setMessage('');
      timer = setTimeout(() => {
        timer = null;
        setMessage(text);
      }, announceDelayMs);
    };
    window.addEventListener(announceEvent, onAnnounce);
    return () => {
      window.removeEventListener(announceEvent, onAnnounce);
      if (timer !== null) clearTimeout(timer);
    };
  }, []);

  return (
    <div role="status" aria-live="polite" aria-atomic="true" className="varnu-sr-only" data-testid="native-a11y-status">
      {message}
    </div>
  );
}
