// A control that takes the keyboard focus is shown whole: the engine scrolls it into its scrolling box, but
// not out from under that box's sticky bars (the workflow drawer's Save/Cancel footer hid the focused
// buttons beneath it). After each focus the nearest scrolling box moves on until the control clears them.
import { useEffect } from 'react';

export interface Span {
  top: number;
  bottom: number;
}

/** Room kept between the control and a bar. */
export const focusMarginPx = 8;

/**
 * How far to scroll a box so that `target` lies inside `clear` (the box's visible span minus its sticky
 * bars): negative scrolls up, 0 when it is clear already. A control taller than the span is aligned at
 * its top.
 */
export function focusScrollDelta(target: Span, clear: Span, margin = focusMarginPx): number {
  if (target.top < clear.top) return target.top - clear.top - margin;
  if (target.bottom > clear.bottom) {
    const down = target.bottom - clear.bottom + margin;
    const most = target.top - clear.top - margin;
    return Math.min(down, Math.max(0, most));
  }
  return 0;
}

/** The span of `box` not covered by sticky bars lying at its top or bottom edge (`bars` their rects). */
export function clearSpan(box: Span, bars: readonly Span[]): Span {
  let top = box.top;
  let bottom = box.bottom;
  for (const bar of bars) {
    if (bar.bottom <= box.top || bar.top >= box.bottom) continue;
    if (bar.top <= box.top + 1) top = Math.max(top, bar.bottom);
    else if (bar.bottom >= box.bottom - 1) bottom = Math.min(bottom, bar.top);
  }
  return { top, bottom };
}

function scrollingBox(el: Element): HTMLElement | null {
  for (let node = el.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return null;
}

function stickyBars(box: HTMLElement, target: Element): Span[] {
  // Tailwind's "sticky" class marks them; the computed style confirms.
  return Array.from(box.querySelectorAll<HTMLElement>('.sticky'))
    .filter((bar) => !bar.contains(target) && getComputedStyle(bar).position === 'sticky')
    .map((bar) => bar.getBoundingClientRect());
}

/** Moves the nearest scrolling box of `target` until the control clears that box's sticky bars. */
export function revealFocused(target: Element): void {
  const box = scrollingBox(target);
  if (!box) return;
  const bars = stickyBars(box, target);
  if (bars.length === 0) return;
  const delta = focusScrollDelta(target.getBoundingClientRect(), clearSpan(box.getBoundingClientRect(), bars));
  if (delta !== 0) box.scrollTop += delta;
}

/**
 * While mounted, every keyboard focus in the document is followed by `revealFocused` (after the engine's own
 * scroll), then by `also` when given (the shell's reveal from under its fixed bars). Pass a stable `also`.
 */
export function useFocusInView(also?: (target: Element) => void): void {
  useEffect(() => {
    let frame = 0;
    const onFocus = (event: FocusEvent) => {
      const target = event.target;
      if (!(target instanceof Element)) return;
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (document.activeElement !== target) return;
        revealFocused(target);
        also?.(target);
      });
    };
    document.addEventListener('focusin', onFocus);
    return () => {
      document.removeEventListener('focusin', onFocus);
      cancelAnimationFrame(frame);
    };
  }, [also]);
}
