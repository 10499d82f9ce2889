// The one clock of every pulsing dot (the class "pulse-soft": running tasks, the online status). A frame of
// this window costs the engine alike however little changes (tens of milliseconds of software compositing
// without a GPU), so an endless 60-frame fade kept a shown, untouched window at 50-90 % of a core. The pulse is
// two steps a cycle instead (bright, then dim at 0.45, every 1.6 s), flipped page-wide by one class so that all
// dots change in the same frame, and it rests while the window is hidden or has no focus, and under reduced
// motion.
import { useEffect } from 'react';

export const pulseCycleMs = 1600;
export const pulseDimClass = 'varnu-pulse-dim';
const reducedMotionQuery = '(prefers-reduced-motion: reduce)';

/** Whether the window is shown and has the focus: a person may be watching it. */
export function isWindowActive(): boolean {
  return document.visibilityState !== 'hidden' && document.hasFocus();
}

function prefersReducedMotion(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === 'function' ? window.matchMedia(reducedMotionQuery) : null;
  } catch {
    return null;
  }
}

export function usePulseClock(): void {
  useEffect(() => {
    const root = document.documentElement;
    const reduced = prefersReducedMotion();
    let timer = 0;
    const rest = () => {
      window.clearInterval(timer);
      timer = 0;
      root.classList.remove(pulseDimClass);
    };
    const update = () => {
      const run = isWindowActive() && !reduced?.matches;
      if (!run) {
        rest();
        return;
      }
      if (timer) return;
      timer = window.setInterval(() => {
        // Nothing pulsing: no flip, so no frame.
        if (document.querySelector('.pulse-soft')) root.classList.toggle(pulseDimClass);
        else root.classList.remove(pulseDimClass);
      }, pulseCycleMs / 2);
    };
    update();
    window.addEventListener('focus', update);
    window.addEventListener('blur', update);
    document.addEventListener('visibilitychange', update);
    reduced?.addEventListener?.('change', update);
    return () => {
      rest();
      window.removeEventListener('focus', update);
      window.removeEventListener('blur', update);
      document.removeEventListener('visibilitychange', update);
      reduced?.removeEventListener?.('change', update);
    };
  }, []);
}
