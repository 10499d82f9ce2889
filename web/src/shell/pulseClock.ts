// The one clock of every pulsing dot (the class "pulse-soft": running tasks, the online status). Every change on
// screen costs the window a repaint, so an endless 60-frame fade kept a shown, untouched window at 50-90 % of a
// core. The pulse is stepped instead (bright, then dim at 0.45, every 1.6 s), flipped for all dots by
// one timer so that they change in the same frame, and it rests while the window is hidden or has no focus, and
// under reduced motion.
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

// The dots themselves carry the dim class, not the root: a class on the root element makes the engine look
// through the whole page for what it changes, at every flip.
function setDim(dim: boolean): void {
  for (const dot of Array.from(document.getElementsByClassName('pulse-soft'))) dot.classList.toggle(pulseDimClass, dim);
}

export function usePulseClock(): void {
  useEffect(() => {
    const reduced = prefersReducedMotion();
    let timer = 0;
    let dim = false;
    const rest = () => {
      window.clearInterval(timer);
      timer = 0;
      dim = false;
      setDim(false);
    };
    const update = () => {
      const run = isWindowActive() && !reduced?.matches;
      if (!run) {
        rest();
        return;
      }
      if (timer) return;
      timer = window.setInterval(() => {
        // Nothing pulsing: no change, so no frame. A dot that came since the last flip joins at this one.
        if (document.getElementsByClassName('pulse-soft').length === 0) {
          dim = false;
          return;
        }
        dim = !dim;
        setDim(dim);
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
