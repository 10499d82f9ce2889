// A focused control is always in sight, whole enough to take a click at its centre (the root layout runs this after
// every focus, with the sticky bars' reveal). The engine's own scroll on focus leaves these cases:
// - The narrow window's bottom tab bar is fixed over the lower edge of the page's scrolling box: a control that
//   Tab reaches there is inside the box's visible span, so the engine does not scroll it, and nobody can see it.
//   Every scrolling box around the control moves until the control clears the fixed bars (the stylesheet's scroll
//   padding asks the engine for the same; this is for engines and boxes that do not honour it).
// - A chip half inside a sideways strip (the in-flight tasks) counts as visible and stays cut at the window's
//   edge: the strip moves until the chip is inside it whole.
import { clearSpan, focusScrollDelta, type Span } from '../shared/ui';

/** Marks an element that is fixed over the page and covers what scrolls beneath it. */
export const fixedBarAttribute = 'data-fixed-bar';

const scrolls = (overflow: string) => overflow === 'auto' || overflow === 'scroll';

/** The boxes around `el` that scroll upright, nearest first. */
function uprightBoxes(el: Element): HTMLElement[] {
  const boxes: HTMLElement[] = [];
  for (let node = el.parentElement; node; node = node.parentElement) {
    if (scrolls(getComputedStyle(node).overflowY) && node.scrollHeight > node.clientHeight) boxes.push(node);
  }
  return boxes;
}

/** The boxes around `el` that scroll sideways: scroll bars of their own, or strips that clip and scroll by script. */
function sidewaysBoxes(el: Element): HTMLElement[] {
  const boxes: HTMLElement[] = [];
  for (let node = el.parentElement; node; node = node.parentElement) {
    const strip = node.hasAttribute('data-scroll-strip') || scrolls(getComputedStyle(node).overflowX);
    if (strip && node.scrollWidth > node.clientWidth) boxes.push(node);
  }
  return boxes;
}

/**
 * The fixed bars that really lie over `target`'s column: shown, not holding the target, and on top there (a drawer
 * or a dialog drawn over the bar is what a control of it lies under, not the bar).
 */
function coveringBars(target: Element): Span[] {
  const own = target.getBoundingClientRect();
  const x = own.left + own.width / 2;
  return Array.from(document.querySelectorAll<HTMLElement>(`[${fixedBarAttribute}]`))
    .filter((bar) => !bar.contains(target) && getComputedStyle(bar).position === 'fixed')
    .map((bar) => ({ bar, rect: bar.getBoundingClientRect() }))
    .filter(({ bar, rect }) => {
      if (rect.height === 0 || x < rect.left || x > rect.right) return false;
      const hit = document.elementFromPoint(x, rect.top + Math.min(rect.height / 2, 4));
      return hit !== null && bar.contains(hit);
    })
    .map(({ rect }) => ({ top: rect.top, bottom: rect.bottom }));
}

/** Scrolls the boxes around `target` until the control is inside its strips whole and clear of the fixed bars. */
export function revealInSight(target: Element): void {
  for (const box of sidewaysBoxes(target)) {
    const r = target.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    const delta = focusScrollDelta({ top: r.left, bottom: r.right }, { top: b.left, bottom: b.right });
    if (delta !== 0) box.scrollLeft += delta;
  }
  const bars = coveringBars(target);
  if (bars.length === 0) return;
  for (const box of uprightBoxes(target)) {
    const delta = focusScrollDelta(target.getBoundingClientRect(), clearSpan(box.getBoundingClientRect(), bars));
    if (delta !== 0) box.scrollTop += delta;
  }
}
